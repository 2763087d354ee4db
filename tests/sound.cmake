# Sound system: board, latches, timing, ring and traces.
add_executable(sound-tests ${CMAKE_CURRENT_LIST_DIR}/sound_tests.cpp)
tessmark_link_all(sound-tests)
target_link_libraries(sound-tests PRIVATE GTest::gtest_main)
gtest_discover_tests(sound-tests)
