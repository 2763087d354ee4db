# Z80 interpreter: the vector runner, the CP/M exerciser runner and the unit tests.
add_executable(z80-vectors ${CMAKE_CURRENT_LIST_DIR}/z80_vectors.cpp)
target_link_libraries(z80-vectors PRIVATE tessmark_z80)
add_test(NAME z80-vectors COMMAND z80-vectors ${TESSMARK_TESTDATA}/z80)

add_executable(z80-zex ${CMAKE_CURRENT_LIST_DIR}/z80_zex.cpp)
target_link_libraries(z80-zex PRIVATE tessmark_z80)
foreach(exerciser zexdoc zexall)
  add_test(NAME z80-${exerciser} COMMAND z80-zex ${TESSMARK_TESTDATA}/zex/${exerciser}.com)
  set_tests_properties(z80-${exerciser} PROPERTIES LABELS slow TIMEOUT 1800)
endforeach()

add_executable(z80_test ${CMAKE_CURRENT_LIST_DIR}/z80_test.cpp)
target_link_libraries(z80_test PRIVATE tessmark_z80 GTest::gtest_main)
gtest_discover_tests(z80_test)
