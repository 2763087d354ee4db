# Frame rendering speed of the video's line renderer.
if(TARGET benchmark::benchmark)
  add_executable(video_bench ${CMAKE_CURRENT_LIST_DIR}/video_bench.cpp)
  target_link_libraries(video_bench PRIVATE tessmark_video benchmark::benchmark)
endif()
