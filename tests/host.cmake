# The host shell: capture files, the encoder pipe, and the SDL window and audio queue.
add_executable(host_files_test ${CMAKE_CURRENT_LIST_DIR}/host_files_test.cpp)
target_link_libraries(host_files_test PRIVATE tessmark_host GTest::gtest_main)
gtest_discover_tests(host_files_test)

add_executable(host_encoder_test ${CMAKE_CURRENT_LIST_DIR}/host_encoder_test.cpp)
target_link_libraries(host_encoder_test PRIVATE tessmark_host GTest::gtest_main)
gtest_discover_tests(host_encoder_test)

add_executable(host_record ${CMAKE_CURRENT_LIST_DIR}/host_record_main.cpp)
target_link_libraries(host_record PRIVATE tessmark_host)
add_test(NAME host_record_ffprobe
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/host_record.sh $<TARGET_FILE:host_record>)
set_tests_properties(host_record_ffprobe PROPERTIES SKIP_RETURN_CODE 77)

add_executable(host_sdl_test ${CMAKE_CURRENT_LIST_DIR}/host_sdl_test.cpp)
target_link_libraries(host_sdl_test PRIVATE tessmark_host GTest::gtest_main)
gtest_discover_tests(host_sdl_test PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

find_package(X11)
if(X11_FOUND)
  add_executable(host_window_test ${CMAKE_CURRENT_LIST_DIR}/host_window_test.cpp)
  target_link_libraries(host_window_test PRIVATE tessmark_host GTest::gtest_main X11::X11)
  add_test(NAME host_window_xvfb
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/host_window.sh $<TARGET_FILE:host_window_test>)
  # Under the sanitizers the system's GL driver and D-Bus library, which the X11 video
  # driver loads, leave allocations behind at exit; leak checks stay on for our own code
  # in the tests on the dummy drivers.
  set_tests_properties(host_window_xvfb PROPERTIES SKIP_RETURN_CODE 77
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
else()
  message(STATUS "X11 headers not found: the window test under Xvfb is not built")
endif()
