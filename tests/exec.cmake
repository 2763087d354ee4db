# Tests of the execution core against hand-written routines and tiny 68000 programs.
# Each test runs in its own process (gtest_discover_tests), so the core's run-long
# state (miss list, statistics) starts empty in every test.
add_executable(exec-tests ${CMAKE_CURRENT_LIST_DIR}/exec_test.cpp)
target_link_libraries(exec-tests PRIVATE GTest::gtest_main)
tessmark_link_all(exec-tests)
gtest_discover_tests(exec-tests DISCOVERY_TIMEOUT 60)
