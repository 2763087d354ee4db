# ym2610-bench: one second of chip output with every channel active.
if(TARGET benchmark::benchmark)
  add_executable(ym2610-bench ${CMAKE_CURRENT_LIST_DIR}/ym2610_bench.cpp)
  target_link_libraries(ym2610-bench PRIVATE tessmark_sound tessmark_ym2610 benchmark::benchmark)
endif()
