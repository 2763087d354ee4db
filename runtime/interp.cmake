# The interpreter hand-over and the interpreter's memory functions, built like the
# interpreter (platform/m68k/m68k.cmake) so that they inline into its handlers.
target_sources(tessmark_runtime PRIVATE ${CMAKE_CURRENT_LIST_DIR}/interp.cpp)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")  # g++ options, as for the interpreter
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/interp.cpp PROPERTIES
    COMPILE_OPTIONS "-O3;-flto=auto;-ffat-lto-objects;-fno-partial-inlining;-fno-tree-vectorize;-fno-tree-slp-vectorize")
endif()
