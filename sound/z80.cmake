# The Z80 interpreter of the sound CPU.
target_sources(tessmark_z80 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/z80.cpp)
