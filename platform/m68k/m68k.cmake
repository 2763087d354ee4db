# Our own 68000 interpreter: the shared decoder table, the interpreter and its disassembler.
target_sources(tessmark_m68k PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disassembler.cpp)

# Built for speed with the options the top-level CMakeLists.txt explains.
target_compile_options(tessmark_m68k PRIVATE ${TESSMARK_M68K_SPEED_OPTIONS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_link_options(tessmark_m68k INTERFACE -flto=auto)
endif()
