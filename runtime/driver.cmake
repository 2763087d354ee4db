# The machine bus, the I/O unit with the calendar, and the runtime driver; the
# tessmark program itself, written to the root of the build tree.
target_sources(tessmark_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calendar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/romload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/driver.cpp)

add_executable(tessmark ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
tessmark_link_all(tessmark)
set_target_properties(tessmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
