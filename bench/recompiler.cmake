# Native against interpreted on the recompiled ROM set's CPU-heavy code:
#   recompiler-bench <build>/roms   (the demo's plasma at 0x200012 by default)
add_executable(recompiler-bench ${CMAKE_CURRENT_LIST_DIR}/recompiler_bench.cpp)
tessmark_link_all(recompiler-bench)
set_target_properties(recompiler-bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
