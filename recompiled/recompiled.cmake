# The recompiled routines: the recompiler runs at build time over the ROM set and
# writes 16 units of routines and the entry table, which make up tessmark_recompiled.
#
#   -DTESSMARK_ROM_DIR=DIR   the ROM set to translate (default: the demo ROM set that
#                            the build writes into <build>/roms)
#   -DTESSMARK_MISSES=FILE   extra entry points, as --dump-misses writes them (default:
#                            demo/misses.txt when it exists)
#   -DTESSMARK_SEEDS=FILE    further entry points, one hexadecimal address a line
#   -DTESSMARK_BIOS=NAME     the system ROM's file name in the ROM set (default kr-a2.sp1)
# With no ROM set the table is empty and every run is interpreter-only.
set(TESSMARK_ROM_DIR "" CACHE PATH "ROM set whose 68000 code is recompiled")
set(TESSMARK_MISSES "" CACHE FILEPATH "Miss list whose addresses become entry points")
set(TESSMARK_SEEDS "" CACHE FILEPATH "Further entry points for the recompiler")
set(TESSMARK_BIOS "kr-a2.sp1" CACHE STRING "System ROM file name in the ROM set")

set(recompiled_rom_dir "${TESSMARK_ROM_DIR}")
if(NOT recompiled_rom_dir)
  set(recompiled_rom_dir "${CMAKE_BINARY_DIR}/roms")
endif()
set(recompiled_misses "${TESSMARK_MISSES}")
if(NOT recompiled_misses AND EXISTS "${CMAKE_SOURCE_DIR}/demo/misses.txt")
  set(recompiled_misses "${CMAKE_SOURCE_DIR}/demo/misses.txt")
endif()

set(recompiled_dir "${CMAKE_BINARY_DIR}/recompiled")
file(MAKE_DIRECTORY "${recompiled_dir}")
set(recompiled_sources "${recompiled_dir}/entry_table.cpp")
foreach(unit RANGE 0 15)
  string(LENGTH "${unit}" digits)
  if(digits EQUAL 1)
    set(unit "0${unit}")
  endif()
  list(APPEND recompiled_sources "${recompiled_dir}/unit_${unit}.cpp")
endforeach()

set(recompiler_args --out "${recompiled_dir}" --rom-dir "${recompiled_rom_dir}"
    --bios "${TESSMARK_BIOS}")
if(recompiled_misses)
  list(APPEND recompiler_args --misses "${recompiled_misses}")
endif()
if(TESSMARK_SEEDS)
  list(APPEND recompiler_args --seeds "${TESSMARK_SEEDS}")
endif()

# Runs on every build; the recompiler rewrites only the units whose text changed, so
# an unchanged ROM set costs no recompilation.
add_custom_target(recompiled_sources_generate
  COMMAND recompiler ${recompiler_args}
  BYPRODUCTS ${recompiled_sources}
  COMMENT "Recompiling the 68000 code of ${recompiled_rom_dir}"
  VERBATIM)
add_dependencies(tessmark_recompiled recompiled_sources_generate)
target_sources(tessmark_recompiled PRIVATE ${recompiled_sources})

# The demo ROM set is made by the build: translate it only after it is written.
function(recompiled_after_demo_roms)
  if(NOT TESSMARK_ROM_DIR AND TARGET demo_roms)
    add_dependencies(recompiled_sources_generate demo_roms)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL recompiled_after_demo_roms)
