# The video chip: registers and timer, palette, tile set-up and the line renderer.
target_sources(tessmark_video PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/registers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/palette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp)
