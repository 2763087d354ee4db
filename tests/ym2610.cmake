# YM2610 model: every reference script sample-exact (with its flag reads), and the
# acceptance figures of the comparison tool beside the references (slow: its FFTs
# run in pure Python).
add_executable(ym2610-reference ${CMAKE_CURRENT_LIST_DIR}/ym2610_reference.cpp)
target_link_libraries(ym2610-reference PRIVATE tessmark_ym2610_script)
add_test(NAME ym2610-reference COMMAND ym2610-reference ${TESSMARK_TESTDATA}/ym2610)

find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_FOUND)
  add_test(NAME ym2610-compare
           COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/ym2610_compare.sh $<TARGET_FILE:ym2610-render>
                   ${Python3_EXECUTABLE} ${TESSMARK_TESTDATA}/ym2610 ${CMAKE_CURRENT_BINARY_DIR}/ym2610-renders)
  set_tests_properties(ym2610-compare PROPERTIES LABELS slow)
endif()

add_executable(ym2610-tests ${CMAKE_CURRENT_LIST_DIR}/ym2610_tests.cpp)
target_link_libraries(ym2610-tests PRIVATE tessmark_sound tessmark_ym2610 GTest::gtest_main)
gtest_discover_tests(ym2610-tests)
