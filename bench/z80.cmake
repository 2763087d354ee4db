# Z80 interpreter speed on the exerciser's instruction mix.
if(TARGET benchmark::benchmark)
  add_executable(z80_bench ${CMAKE_CURRENT_LIST_DIR}/z80_bench.cpp)
  target_link_libraries(z80_bench PRIVATE tessmark_z80 benchmark::benchmark)
  target_compile_definitions(z80_bench PRIVATE TESSMARK_TESTDATA="${TESSMARK_TESTDATA}")
endif()
