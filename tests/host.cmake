# The host shell: capture files, the encoder pipe, and the SDL window and audio queue.
add_executable(host_files_test ${CMAKE_CURRENT_LIST_DIR}/host_files_test.cpp)
target_link_libraries(host_files_test PRIVATE tessmark_host GTest::gtest_main)
gtest_discover_tests(host_files_test)
