# The 68000 interpreter: the vector runner over the reference folders, and unit tests.
add_executable(m68k-vectors ${CMAKE_CURRENT_LIST_DIR}/m68k_vectors.cpp)
target_link_libraries(m68k-vectors PRIVATE tessmark_m68k)
target_compile_definitions(m68k-vectors PRIVATE TESSMARK_TESTDATA="${TESSMARK_TESTDATA}")
add_test(NAME m68k-vectors
         COMMAND m68k-vectors ${TESSMARK_TESTDATA}/m68000 ${TESSMARK_TESTDATA}/kit68k)
