# The register record and the clock values that every subsystem shares.
target_sources(tessmark_runtime PRIVATE ${CMAKE_CURRENT_LIST_DIR}/cpu.cpp)
