target_sources(tessmark_ym2610 PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ym2610.cpp)
