# End-to-end runs of the demo ROM set: 1,800 frames headless with the attract
# script, plain, under --verify and under --interp, and a short run through a
# watchdog reset; screenshots against the golden PNGs, the WAV file and the
# exit lines (tests/e2e_demo.py).
find_package(Python3 COMPONENTS Interpreter)
if(TARGET tessmark AND TARGET demo_roms AND Python3_Interpreter_FOUND)
  foreach(mode plain verify interp watchdog)
    add_test(NAME e2e_demo_${mode}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e_demo.py
              --tessmark $<TARGET_FILE:tessmark> --roms ${TESSMARK_DEMO_ROMS}
              --input ${CMAKE_SOURCE_DIR}/demo/attract.input
              --golden ${CMAKE_SOURCE_DIR}/tests/golden
              --work ${CMAKE_BINARY_DIR}/e2e --mode ${mode})
    set_tests_properties(e2e_demo_${mode} PROPERTIES LABELS "slow;e2e" SKIP_RETURN_CODE 77 TIMEOUT 1800)
  endforeach()
endif()


# A run without a frame limit stopped by SIGINT and by SIGTERM: status 0, the exit
# lines, the miss list, a WAV header that matches its data and an MP4 with every frame
# (tests/e2e_stop_signals.py).
if(TARGET tessmark AND TARGET demo_roms AND Python3_Interpreter_FOUND)
  add_test(NAME e2e_demo_stop_signals
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e_stop_signals.py
            --tessmark $<TARGET_FILE:tessmark> --roms ${TESSMARK_DEMO_ROMS}
            --work ${CMAKE_BINARY_DIR}/e2e/stop)
  set_tests_properties(e2e_demo_stop_signals PROPERTIES LABELS "slow;e2e" SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
