# The sound system: board, timing, ring and the YM2610 adapter.
target_sources(tessmark_sound PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ym_adapter.cpp)
