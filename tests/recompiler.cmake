# The recompiler's tests: sampled CPU vectors turned into routines at build time and
# compared with their expected results.
add_executable(recompiler-vectors-gen ${CMAKE_CURRENT_LIST_DIR}/recompiler_vectors_gen.cpp)
target_link_libraries(recompiler-vectors-gen PRIVATE recompiler_core)

set(vector_dir "${CMAKE_BINARY_DIR}/tests/recompiler_vectors")
file(MAKE_DIRECTORY "${vector_dir}")
set(vector_sources "${vector_dir}/vector_cases.cpp")
foreach(unit RANGE 0 7)
  list(APPEND vector_sources "${vector_dir}/vector_unit_${unit}.cpp")
endforeach()
file(GLOB vector_files CONFIGURE_DEPENDS "${TESSMARK_TESTDATA}/kit68k/*.jsonl"
     "${TESSMARK_TESTDATA}/m68000/*.jsonl")
add_custom_command(OUTPUT ${vector_sources}
  COMMAND recompiler-vectors-gen "${vector_dir}" "${TESSMARK_TESTDATA}" kit68k m68000
  DEPENDS recompiler-vectors-gen ${vector_files}
  COMMENT "Recompiling the sampled 68000 vectors"
  VERBATIM)

add_executable(recompiler-vectors ${CMAKE_CURRENT_LIST_DIR}/recompiler_vectors.cpp
  ${vector_sources} ${CMAKE_SOURCE_DIR}/runtime/cpu.cpp)
set_target_properties(recompiler-vectors PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME recompiler_vectors COMMAND recompiler-vectors "${TESSMARK_TESTDATA}")

# The differential test: random 68000 programs, assembled with the cross assembler,
# recompiled, and run block by block against the interpreter.
find_program(RECOMPILER_M68K_AS m68k-linux-gnu-as)
find_program(RECOMPILER_M68K_OBJCOPY m68k-linux-gnu-objcopy)
if(RECOMPILER_M68K_AS AND RECOMPILER_M68K_OBJCOPY)
  add_executable(recompiler-random-gen ${CMAKE_CURRENT_LIST_DIR}/recompiler_random_gen.cpp)
  set(random_dir "${CMAKE_BINARY_DIR}/tests/recompiler_random")
  file(MAKE_DIRECTORY "${random_dir}")
  set(random_sources "${random_dir}/entry_table.cpp")
  foreach(unit 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15)
    list(APPEND random_sources "${random_dir}/unit_${unit}.cpp")
  endforeach()
  add_custom_command(OUTPUT "${random_dir}/random.s" "${random_dir}/random.seeds"
    COMMAND recompiler-random-gen 20261217 400 "${random_dir}/random.s" "${random_dir}/random.seeds"
    DEPENDS recompiler-random-gen
    COMMENT "Writing random 68000 programs"
    VERBATIM)
  add_custom_command(OUTPUT "${random_dir}/random.bin"
    COMMAND ${RECOMPILER_M68K_AS} -m68000 -o "${random_dir}/random.o" "${random_dir}/random.s"
    COMMAND ${RECOMPILER_M68K_OBJCOPY} -O binary "${random_dir}/random.o" "${random_dir}/random.bin"
    DEPENDS "${random_dir}/random.s"
    COMMENT "Assembling the random 68000 programs"
    VERBATIM)
  add_custom_command(OUTPUT ${random_sources}
    COMMAND recompiler --out "${random_dir}" --program-image "${random_dir}/random.bin"
            --seeds "${random_dir}/random.seeds"
    DEPENDS recompiler "${random_dir}/random.bin" "${random_dir}/random.seeds"
    COMMENT "Recompiling the random 68000 programs"
    VERBATIM)
  add_executable(recompiler-random ${CMAKE_CURRENT_LIST_DIR}/recompiler_random.cpp ${random_sources}
    ${CMAKE_SOURCE_DIR}/runtime/cpu.cpp)
  target_link_libraries(recompiler-random PRIVATE recompiler_core tessmark_m68k)
  set_target_properties(recompiler-random PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME recompiler_random
    COMMAND recompiler-random "${random_dir}/random.bin" "${random_dir}/random.seeds")
endif()

# The routine contract on small fixtures, assembled and recompiled by the build.
if(RECOMPILER_M68K_AS AND RECOMPILER_M68K_OBJCOPY)
  set(fixture_dir "${CMAKE_BINARY_DIR}/tests/recompiler_fixtures")
  file(MAKE_DIRECTORY "${fixture_dir}")
  set(fixture_sources "${fixture_dir}/entry_table.cpp")
  foreach(unit 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15)
    list(APPEND fixture_sources "${fixture_dir}/unit_${unit}.cpp")
  endforeach()
  add_custom_command(OUTPUT ${fixture_sources}
    COMMAND ${RECOMPILER_M68K_AS} -m68000 -o "${fixture_dir}/fixtures.o"
            "${CMAKE_CURRENT_LIST_DIR}/recompiler_fixtures.s"
    COMMAND ${RECOMPILER_M68K_OBJCOPY} -O binary "${fixture_dir}/fixtures.o" "${fixture_dir}/fixtures.bin"
    COMMAND recompiler --out "${fixture_dir}" --program-image "${fixture_dir}/fixtures.bin"
            --seeds "${CMAKE_CURRENT_LIST_DIR}/recompiler_fixtures.seeds"
    DEPENDS recompiler "${CMAKE_CURRENT_LIST_DIR}/recompiler_fixtures.s"
            "${CMAKE_CURRENT_LIST_DIR}/recompiler_fixtures.seeds"
    COMMENT "Recompiling the routine fixtures"
    VERBATIM)
  add_executable(recompiler-routines ${CMAKE_CURRENT_LIST_DIR}/recompiler_routines.cpp ${fixture_sources}
    ${CMAKE_SOURCE_DIR}/runtime/cpu.cpp)
  target_link_libraries(recompiler-routines PRIVATE GTest::gtest_main)
  set_target_properties(recompiler-routines PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(recompiler-routines)
endif()
