# Tests of the machine bus, the I/O unit, the calendar and the runtime driver.
set(runtime_test_dir ${CMAKE_CURRENT_LIST_DIR})

# Bus, I/O, calendar, ROM loading, options and the input script, with recording
# stand-ins for the devices; plus the program itself run as a user would.
add_executable(runtime-tests
  ${runtime_test_dir}/runtime_doubles.cpp
  ${runtime_test_dir}/runtime_fixtures.cpp
  ${runtime_test_dir}/runtime_bus_test.cpp
  ${runtime_test_dir}/runtime_io_test.cpp
  ${runtime_test_dir}/runtime_romload_test.cpp
  ${runtime_test_dir}/runtime_options_test.cpp
  ${runtime_test_dir}/runtime_cli_test.cpp)
target_link_libraries(runtime-tests PRIVATE "$<LINK_GROUP:RESCAN,tessmark_runtime,tessmark_recompiled,tessmark_m68k>" GTest::gtest_main)
target_compile_definitions(runtime-tests PRIVATE TESSMARK_BINARY="$<TARGET_FILE:tessmark>")
add_dependencies(runtime-tests tessmark)
gtest_discover_tests(runtime-tests DISCOVERY_TIMEOUT 60)

# The start-up order and the frame loop against recording stand-ins. runtime_main is
# called again and again in one process, and the driver keeps each run's ROM buffers
# for the whole run, so the earlier runs' buffers are not leaks worth reporting.
add_executable(runtime-driver-tests
  ${runtime_test_dir}/runtime_doubles.cpp
  ${runtime_test_dir}/runtime_fixtures.cpp
  ${runtime_test_dir}/runtime_driver_test.cpp)
target_link_libraries(runtime-driver-tests PRIVATE "$<LINK_GROUP:RESCAN,tessmark_runtime,tessmark_recompiled,tessmark_m68k>" GTest::gtest_main)
gtest_discover_tests(runtime-driver-tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
