# cmake --build build --target demo-bench: the demo's frame rates, native and
# interpreted, side by side (bench/demo_bench.py).
find_package(Python3 COMPONENTS Interpreter)
if(TARGET tessmark AND TARGET demo_roms AND Python3_Interpreter_FOUND)
  add_custom_target(demo-bench
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/demo_bench.py
            --tessmark $<TARGET_FILE:tessmark> --roms ${TESSMARK_DEMO_ROMS}
            --input ${CMAKE_SOURCE_DIR}/demo/attract.input
    DEPENDS tessmark demo_roms
    USES_TERMINAL)
endif()
