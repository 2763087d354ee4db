# The 68000 interpreter: the vector runner over the reference folders, and unit tests.
add_executable(m68k-vectors ${CMAKE_CURRENT_LIST_DIR}/m68k_vectors.cpp)
target_link_libraries(m68k-vectors PRIVATE tessmark_m68k)
target_compile_definitions(m68k-vectors PRIVATE TESSMARK_TESTDATA="${TESSMARK_TESTDATA}")
add_test(NAME m68k-vectors
         COMMAND m68k-vectors ${TESSMARK_TESTDATA}/m68000 ${TESSMARK_TESTDATA}/kit68k)

# Decoder cost table, run loop, interrupts, disassembly and the hand-over over a RAM page map.
add_executable(m68k-tests ${CMAKE_CURRENT_LIST_DIR}/m68k_test.cpp)
tessmark_link_all(m68k-tests)
target_link_libraries(m68k-tests PRIVATE GTest::gtest_main)
target_compile_definitions(m68k-tests PRIVATE TESSMARK_TESTDATA="${TESSMARK_TESTDATA}")
gtest_discover_tests(m68k-tests DISCOVERY_TIMEOUT 60)
