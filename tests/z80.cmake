# Z80 interpreter: the vector runner, the CP/M exerciser runner and the unit tests.
add_executable(z80-vectors ${CMAKE_CURRENT_LIST_DIR}/z80_vectors.cpp)
target_link_libraries(z80-vectors PRIVATE tessmark_z80)
add_test(NAME z80-vectors COMMAND z80-vectors ${TESSMARK_TESTDATA}/z80)
