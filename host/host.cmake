# The host shell: facade, encoder pipe, PNG and WAV writers, SDL window, input and audio.
find_package(SDL2 REQUIRED)
target_sources(tessmark_host PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wav.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl_audio.cpp)
target_link_libraries(tessmark_host PUBLIC SDL2::SDL2)
