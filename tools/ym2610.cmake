# ym2610-render: renders a register script through the YM2610 model. The script
# runner is shared with the reference test.
add_library(tessmark_ym2610_script STATIC ${CMAKE_CURRENT_LIST_DIR}/ym2610_script.cpp)
target_link_libraries(tessmark_ym2610_script PUBLIC tessmark_sound tessmark_ym2610)
add_executable(ym2610-render ${CMAKE_CURRENT_LIST_DIR}/ym2610_render.cpp)
target_link_libraries(ym2610-render PRIVATE tessmark_ym2610_script)
