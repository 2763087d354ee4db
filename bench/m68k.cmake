# Interpreter throughput on a realistic 68000 instruction mix.
if(TARGET benchmark::benchmark)
  add_executable(m68k-bench ${CMAKE_CURRENT_LIST_DIR}/m68k_bench.cpp)
  tessmark_link_all(m68k-bench)
  target_link_libraries(m68k-bench PRIVATE benchmark::benchmark)
endif()
