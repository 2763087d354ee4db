# Our own 68000 interpreter: the shared decoder table, the interpreter and its disassembler.
target_sources(tessmark_m68k PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disassembler.cpp)
# Link-time optimisation lets the memory functions that the program defines (for the game,
# runtime/interp.cpp over the page map) be inlined into the instruction handlers. The objects
# keep their ordinary code too, so a link without it still works.
target_compile_options(tessmark_m68k PRIVATE -flto=auto -ffat-lto-objects -fno-partial-inlining -O3)
target_link_options(tessmark_m68k INTERFACE -flto=auto)
