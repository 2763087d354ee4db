target_sources(tessmark_sound PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ym_adapter.cpp)
