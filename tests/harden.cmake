# Replays of the fuzz targets in the normal build: each target's harness is built with
# a plain main and run over its seed corpus and over the inputs that once made it fail
# (fuzz/regressions/<target>/, one test per kept input).
include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
foreach(name IN LISTS tessmark_fuzz_targets)
  add_executable(harden-replay-${name} ${CMAKE_SOURCE_DIR}/fuzz/fuzz_${name}.cpp
                 ${CMAKE_SOURCE_DIR}/fuzz/fuzz_common.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  tessmark_fuzz_link(harden-replay-${name} ${name})
  add_test(NAME harden-corpus-${name}
           COMMAND harden-replay-${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  file(GLOB kept CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/regressions/${name}/*")
  foreach(input IN LISTS kept)
    get_filename_component(input_name ${input} NAME)
    add_test(NAME harden-regression-${name}-${input_name} COMMAND harden-replay-${name} ${input})
  endforeach()
endforeach()

# The recompiler's output on its seed corpus must compile.
add_test(NAME harden-recompiler-compile
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fuzz-compile.sh $<TARGET_FILE:harden-replay-recompiler>
                 ${CMAKE_CXX_COMPILER} ${CMAKE_SOURCE_DIR}/fuzz/corpus/recompiler/demo_program
                 ${CMAKE_SOURCE_DIR}/fuzz/corpus/recompiler/random_programs
                 ${CMAKE_SOURCE_DIR}/fuzz/corpus/recompiler/tiny)

# The demo under the sanitizers and the long run; both need the demo ROM set.
if(TARGET tessmark AND TESSMARK_DEMO_ROMS)
  # ROM sets whose 68000 and Z80 code is random bytes, through the whole machine.
  add_test(NAME harden-random-roms
           COMMAND bash ${CMAKE_SOURCE_DIR}/tools/random-roms.sh $<TARGET_FILE:tessmark>
                   ${TESSMARK_DEMO_ROMS} 6)
  set_tests_properties(harden-random-roms PROPERTIES TIMEOUT 1800)
  if(TESSMARK_SANITIZE)
    # The whole attract run with --verify under ASan and UBSan.
    add_test(NAME harden-demo-sanitized
             COMMAND bash ${CMAKE_SOURCE_DIR}/tools/verify-demo.sh $<TARGET_FILE:tessmark>
                     ${TESSMARK_DEMO_ROMS} ${CMAKE_SOURCE_DIR}/demo/attract.input)
    set_tests_properties(harden-demo-sanitized PROPERTIES TIMEOUT 1800)
  else()
    # 100,000 frames with flat memory and watchdog resets on purpose; about two
    # minutes in a Release build.
    add_test(NAME harden-longrun
             COMMAND bash ${CMAKE_SOURCE_DIR}/tools/longrun.sh $<TARGET_FILE:tessmark>
                     ${TESSMARK_DEMO_ROMS} 100000)
    set_tests_properties(harden-longrun PROPERTIES LABELS long TIMEOUT 3600)
  endif()
endif()

# Bad input that the fuzz targets cannot produce (folders in place of files).
add_executable(harden-tests ${CMAKE_CURRENT_LIST_DIR}/harden_test.cpp)
target_link_libraries(harden-tests PRIVATE tessmark_runtime tessmark_z80 GTest::gtest_main)
target_compile_definitions(harden-tests PRIVATE TESSMARK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
gtest_discover_tests(harden-tests PROPERTIES TIMEOUT 60)
