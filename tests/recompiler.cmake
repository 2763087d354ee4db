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
