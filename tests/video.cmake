# Tests of the video chip, linked with stand-ins for the clocks and the interpreter calls.
add_executable(video_tests
  ${CMAKE_CURRENT_LIST_DIR}/video_doubles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_registers_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_palette_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_tiles_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/video_render_test.cpp)
target_link_libraries(video_tests PRIVATE tessmark_video GTest::gtest_main)
# The allocation-failure test asks for an impossible block; the sanitizer must return null.
gtest_discover_tests(video_tests PROPERTIES ENVIRONMENT "ASAN_OPTIONS=allocator_may_return_null=1")
