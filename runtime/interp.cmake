# The interpreter hand-over and the interpreter's memory functions.
target_sources(tessmark_runtime PRIVATE ${CMAKE_CURRENT_LIST_DIR}/interp.cpp)
