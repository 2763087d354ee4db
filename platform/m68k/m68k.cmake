# Our own 68000 interpreter: the shared decoder table, the interpreter and its disassembler.
target_sources(tessmark_m68k PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disassembler.cpp)
