# ym2610-render: renders a register script through the YM2610 model.
add_executable(ym2610-render ${CMAKE_CURRENT_LIST_DIR}/ym2610_render.cpp)
target_link_libraries(ym2610-render PRIVATE tessmark_sound tessmark_ym2610)
