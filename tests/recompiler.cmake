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
find_program(RECOMPILER_M68K_LD m68k-linux-gnu-ld)
find_program(RECOMPILER_M68K_OBJCOPY m68k-linux-gnu-objcopy)
# Assembled code is linked at address 0 so that absolute references resolve.
set(recompiler_link_at_zero ${RECOMPILER_M68K_LD} -Ttext=0 -e 0 --no-warn-rwx-segments)
if(RECOMPILER_M68K_AS AND RECOMPILER_M68K_LD AND RECOMPILER_M68K_OBJCOPY)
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
    COMMAND ${recompiler_link_at_zero} -o "${random_dir}/random.elf" "${random_dir}/random.o"
    COMMAND ${RECOMPILER_M68K_OBJCOPY} -O binary "${random_dir}/random.elf" "${random_dir}/random.bin"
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
if(RECOMPILER_M68K_AS AND RECOMPILER_M68K_LD AND RECOMPILER_M68K_OBJCOPY)
  set(fixture_dir "${CMAKE_BINARY_DIR}/tests/recompiler_fixtures")
  file(MAKE_DIRECTORY "${fixture_dir}")
  set(fixture_sources "${fixture_dir}/entry_table.cpp")
  foreach(unit 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15)
    list(APPEND fixture_sources "${fixture_dir}/unit_${unit}.cpp")
  endforeach()
  add_custom_command(OUTPUT ${fixture_sources}
    COMMAND ${RECOMPILER_M68K_AS} -m68000 -o "${fixture_dir}/fixtures.o"
            "${CMAKE_CURRENT_LIST_DIR}/recompiler_fixtures.s"
    COMMAND ${recompiler_link_at_zero} -o "${fixture_dir}/fixtures.elf" "${fixture_dir}/fixtures.o"
    COMMAND ${RECOMPILER_M68K_OBJCOPY} -O binary "${fixture_dir}/fixtures.elf" "${fixture_dir}/fixtures.bin"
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

# The same kind of random programs through the execution core's verifier, on the
# machine's bus (once the execution core with its verifier is in the tree).
if(RECOMPILER_M68K_AS AND RECOMPILER_M68K_LD AND RECOMPILER_M68K_OBJCOPY AND EXISTS "${CMAKE_SOURCE_DIR}/runtime/verify.cpp")
  set(chained_dir "${CMAKE_BINARY_DIR}/tests/recompiler_verify")
  file(MAKE_DIRECTORY "${chained_dir}")
  set(chained_sources "${chained_dir}/entry_table.cpp")
  foreach(unit 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15)
    list(APPEND chained_sources "${chained_dir}/unit_${unit}.cpp")
  endforeach()
  add_custom_command(OUTPUT ${chained_sources} "${chained_dir}/chained.bin"
    COMMAND recompiler-random-gen 20261218 300 "${chained_dir}/chained.s" "${chained_dir}/chained.seeds" chained
    COMMAND ${RECOMPILER_M68K_AS} -m68000 -o "${chained_dir}/chained.o" "${chained_dir}/chained.s"
    COMMAND ${recompiler_link_at_zero} -o "${chained_dir}/chained.elf" "${chained_dir}/chained.o"
    COMMAND ${RECOMPILER_M68K_OBJCOPY} -O binary "${chained_dir}/chained.elf" "${chained_dir}/chained.bin"
    COMMAND recompiler --out "${chained_dir}" --program-image "${chained_dir}/chained.bin"
            --seeds "${chained_dir}/chained.seeds" --prefix verify_
    DEPENDS recompiler recompiler-random-gen
    COMMENT "Writing, assembling and recompiling chained random 68000 programs"
    VERBATIM)
  add_executable(recompiler-verify ${CMAKE_CURRENT_LIST_DIR}/recompiler_verify.cpp ${chained_sources})
  tessmark_link_all(recompiler-verify)
  set_target_properties(recompiler-verify PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME recompiler_verify COMMAND recompiler-verify "${chained_dir}/chained.bin")
endif()

# The fingerprint guard: tessmark started on an altered copy of the recompiled ROM set.
if(TARGET tessmark)
  set(guard_roms "${TESSMARK_ROM_DIR}")
  if(NOT guard_roms)
    set(guard_roms "${CMAKE_BINARY_DIR}/roms")
  endif()
  add_test(NAME recompiler_guard
    COMMAND sh "${CMAKE_CURRENT_LIST_DIR}/recompiler_guard.sh" $<TARGET_FILE:tessmark> "${guard_roms}"
            "${CMAKE_BINARY_DIR}/tests/recompiler_guard")
endif()

# The comment above each generated block, against the shared disassembler.
add_executable(recompiler-comments ${CMAKE_CURRENT_LIST_DIR}/recompiler_comments_test.cpp)
target_link_libraries(recompiler-comments PRIVATE recompiler_core GTest::gtest_main)
set_target_properties(recompiler-comments PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
gtest_discover_tests(recompiler-comments)
