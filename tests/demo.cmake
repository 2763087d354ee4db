# The demo ROM set's own checks: the built images (sizes, vectors, banks, tiles,
# zoom table, sound programs) and the round trip of our ADPCM encoders.
find_package(Python3 COMPONENTS Interpreter)
if(TARGET demo_roms AND Python3_Interpreter_FOUND)
  add_test(NAME demo_rom_set
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/demo_roms_check.py ${TESSMARK_DEMO_ROMS})
  add_test(NAME demo_adpcm_encoders
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/demo_adpcm_test.py ${CMAKE_SOURCE_DIR}/demo/gen)
endif()
