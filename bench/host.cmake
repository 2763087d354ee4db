# Costs of the capture side: a 320x224 screenshot and one frame's samples into the WAV file.
if(TARGET benchmark::benchmark)
  add_executable(host_bench ${CMAKE_CURRENT_LIST_DIR}/host_bench.cpp)
  target_link_libraries(host_bench PRIVATE tessmark_host benchmark::benchmark_main)
endif()
