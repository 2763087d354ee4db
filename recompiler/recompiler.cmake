# The recompiler: a build-time tool that translates the 68000 code of a ROM set into
# the C++ routines of tessmark_recompiled. Its pieces form a library, so the tests can
# translate their own 68000 code with the same code.
add_library(recompiler_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rom_code.cpp
  ${CMAKE_SOURCE_DIR}/runtime/romload.cpp
  ${CMAKE_SOURCE_DIR}/runtime/crc32.cpp)
target_link_libraries(recompiler_core PUBLIC tessmark_m68k)

add_executable(recompiler ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(recompiler PRIVATE recompiler_core)
