# Our own 68000 interpreter: the shared decoder table, the interpreter and its disassembler.
target_sources(tessmark_m68k PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disassembler.cpp)

# Speed of the interpreter:
# - link-time optimisation inlines the memory functions that the program defines (for the
#   game, runtime/interp.cpp over the page map) into the instruction handlers; the objects
#   keep their ordinary code too, so a link without it still works;
# - no partial inlining, so that every handler keeps its own dispatch of the next
#   instruction instead of sharing one outlined copy.
# These are g++ options; a clang build (the fuzz targets) builds the interpreter plainly.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(TESSMARK_M68K_SPEED_OPTIONS -O3 -flto=auto -ffat-lto-objects -fno-partial-inlining -fno-tree-vectorize -fno-tree-slp-vectorize)
  target_compile_options(tessmark_m68k PRIVATE ${TESSMARK_M68K_SPEED_OPTIONS})
  target_link_options(tessmark_m68k INTERFACE -flto=auto)
endif()
