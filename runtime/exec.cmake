# The execution core: slot tables, dispatcher, verification, miss list and statistics.
target_sources(tessmark_runtime PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/bad_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crc32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fingerprint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/misses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slots.cpp
  ${CMAKE_CURRENT_LIST_DIR}/verify.cpp)
