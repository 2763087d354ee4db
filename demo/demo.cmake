# The demo ROM set: our own system ROM, game, graphics, music and samples, built
# from the sources in demo/ with the cross tools and written to build/roms.

find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(DEMO_M68K_GCC m68k-linux-gnu-gcc REQUIRED)
find_program(DEMO_M68K_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)
find_program(DEMO_Z80ASM z80asm REQUIRED)

set(DEMO_SOURCE ${CMAKE_CURRENT_SOURCE_DIR})
set(DEMO_WORK ${CMAKE_BINARY_DIR}/demo)
set(DEMO_ROMS ${CMAKE_BINARY_DIR}/roms)
set(TESSMARK_DEMO_ROMS ${DEMO_ROMS} CACHE INTERNAL "Folder of the built demo ROM set")
file(MAKE_DIRECTORY ${DEMO_WORK} ${DEMO_ROMS})

set(DEMO_SPRITE_FILES 233-c1.c1 233-c2.c2 233-c3.c3 233-c4.c4 417-c5.c5 417-c6.c6 417-c7.c7 417-c8.c8)
set(DEMO_SAMPLE_FILES 233-v1.v1 233-v2.v2 417-v3.v3)
set(DEMO_PROGRAM_FILES kr-a2.sp1 417-p1.p1 417-p2.sp2 qm1.qm1 417-m1.m1)
set(DEMO_GRAPHICS_FILES ${DEMO_SPRITE_FILES} qfix.qfix 417-s1.s1 900-lz.lz)
list(TRANSFORM DEMO_SPRITE_FILES PREPEND ${DEMO_ROMS}/)
list(TRANSFORM DEMO_SAMPLE_FILES PREPEND ${DEMO_ROMS}/ OUTPUT_VARIABLE DEMO_SAMPLE_PATHS)
list(TRANSFORM DEMO_PROGRAM_FILES PREPEND ${DEMO_ROMS}/ OUTPUT_VARIABLE DEMO_PROGRAM_PATHS)
list(TRANSFORM DEMO_GRAPHICS_FILES PREPEND ${DEMO_ROMS}/ OUTPUT_VARIABLE DEMO_GRAPHICS_PATHS)

# Graphics: fix tiles, sprite files, zoom table, and the palettes header for the 68000 code.
add_custom_command(
  OUTPUT ${DEMO_GRAPHICS_PATHS} ${DEMO_WORK}/palettes.h
  COMMAND ${Python3_EXECUTABLE} ${DEMO_SOURCE}/gen/graphics.py ${DEMO_ROMS} ${DEMO_WORK}/palettes.h
  DEPENDS ${DEMO_SOURCE}/gen/graphics.py ${DEMO_SOURCE}/gen/font.py
  COMMENT "Drawing the demo's tiles, font and zoom table")

# Samples: synthesised and ADPCM-encoded, with their addresses for the sound program.
add_custom_command(
  OUTPUT ${DEMO_SAMPLE_PATHS} ${DEMO_WORK}/samples.inc
  COMMAND ${Python3_EXECUTABLE} ${DEMO_SOURCE}/gen/samples.py ${DEMO_ROMS} ${DEMO_WORK}/samples.inc
  DEPENDS ${DEMO_SOURCE}/gen/samples.py
  COMMENT "Synthesising and encoding the demo's samples")

# The 68000 programs: C for the plain 68000, our own multiply and divide helpers
# in place of libgcc, no C library.
set(DEMO_M68K_FLAGS -m68000 -O2 -std=c11 -Wall -Wextra -ffreestanding -nostdlib -fno-pic
    -fomit-frame-pointer -fno-common -Wl,-z,noexecstack -Wl,--build-id=none -I${DEMO_SOURCE}/common -I${DEMO_WORK})
set(DEMO_COMMON_SOURCES ${DEMO_SOURCE}/common/fix.c ${DEMO_SOURCE}/common/calendar.c
    ${DEMO_SOURCE}/common/sound.c ${DEMO_SOURCE}/common/libc.c ${DEMO_SOURCE}/common/arith.S)
set(DEMO_COMMON_DEPENDS ${DEMO_COMMON_SOURCES} ${DEMO_SOURCE}/common/hw.h ${DEMO_WORK}/palettes.h)

set(DEMO_BIOS_SOURCES ${DEMO_SOURCE}/bios/crt0.S ${DEMO_SOURCE}/bios/bios.c)
add_custom_command(
  OUTPUT ${DEMO_WORK}/bios.elf ${DEMO_WORK}/bios.bin
  COMMAND ${DEMO_M68K_GCC} ${DEMO_M68K_FLAGS} -T ${DEMO_SOURCE}/bios/bios.ld
          -Wl,-Map=${DEMO_WORK}/bios.map -o ${DEMO_WORK}/bios.elf ${DEMO_BIOS_SOURCES} ${DEMO_COMMON_SOURCES}
  COMMAND ${DEMO_M68K_OBJCOPY} -O binary -j .rom ${DEMO_WORK}/bios.elf ${DEMO_WORK}/bios.bin
  DEPENDS ${DEMO_BIOS_SOURCES} ${DEMO_SOURCE}/bios/bios.ld ${DEMO_COMMON_DEPENDS}
  COMMENT "Building the demo system ROM")

set(DEMO_GAME_SOURCES ${DEMO_SOURCE}/game/crt0.S ${DEMO_SOURCE}/game/main.c
    ${DEMO_SOURCE}/game/bank0.c ${DEMO_SOURCE}/game/bank1.c)
add_custom_command(
  OUTPUT ${DEMO_WORK}/game.elf ${DEMO_WORK}/game_fixed.bin ${DEMO_WORK}/game_bank0.bin ${DEMO_WORK}/game_bank1.bin
  COMMAND ${DEMO_M68K_GCC} ${DEMO_M68K_FLAGS} -T ${DEMO_SOURCE}/game/game.ld
          -Wl,-Map=${DEMO_WORK}/game.map -o ${DEMO_WORK}/game.elf ${DEMO_GAME_SOURCES} ${DEMO_COMMON_SOURCES}
  COMMAND ${DEMO_M68K_OBJCOPY} -O binary -j .fixed -j .data ${DEMO_WORK}/game.elf ${DEMO_WORK}/game_fixed.bin
  COMMAND ${DEMO_M68K_OBJCOPY} -O binary -j .bank0 ${DEMO_WORK}/game.elf ${DEMO_WORK}/game_bank0.bin
  COMMAND ${DEMO_M68K_OBJCOPY} -O binary -j .bank1 ${DEMO_WORK}/game.elf ${DEMO_WORK}/game_bank1.bin
  DEPENDS ${DEMO_GAME_SOURCES} ${DEMO_SOURCE}/game/game.h ${DEMO_SOURCE}/game/game.ld ${DEMO_COMMON_DEPENDS}
  COMMENT "Building the demo game's 68000 program")

# The Z80 programs.
add_custom_command(
  OUTPUT ${DEMO_WORK}/qm1.bin
  COMMAND ${DEMO_Z80ASM} -I ${DEMO_SOURCE}/sound -o ${DEMO_WORK}/qm1.bin ${DEMO_SOURCE}/sound/system.asm
  DEPENDS ${DEMO_SOURCE}/sound/system.asm ${DEMO_SOURCE}/sound/ports.inc
  COMMENT "Assembling the system sound program")
add_custom_command(
  OUTPUT ${DEMO_WORK}/m1.bin
  COMMAND ${DEMO_Z80ASM} -I ${DEMO_SOURCE}/sound -I ${DEMO_WORK} -o ${DEMO_WORK}/m1.bin ${DEMO_SOURCE}/sound/game.asm
  DEPENDS ${DEMO_SOURCE}/sound/game.asm ${DEMO_SOURCE}/sound/ports.inc ${DEMO_WORK}/samples.inc
  COMMENT "Assembling the game's sound program")

add_custom_command(
  OUTPUT ${DEMO_PROGRAM_PATHS}
  COMMAND ${Python3_EXECUTABLE} ${DEMO_SOURCE}/gen/pack.py ${DEMO_ROMS} ${DEMO_WORK}/bios.bin
          ${DEMO_WORK}/game_fixed.bin ${DEMO_WORK}/game_bank0.bin ${DEMO_WORK}/game_bank1.bin
          ${DEMO_WORK}/qm1.bin ${DEMO_WORK}/m1.bin
  DEPENDS ${DEMO_SOURCE}/gen/pack.py ${DEMO_SOURCE}/gen/music.py ${DEMO_WORK}/bios.bin
          ${DEMO_WORK}/game_fixed.bin ${DEMO_WORK}/game_bank0.bin ${DEMO_WORK}/game_bank1.bin
          ${DEMO_WORK}/qm1.bin ${DEMO_WORK}/m1.bin
  COMMENT "Packing the demo ROM set into ${DEMO_ROMS}")

add_custom_target(demo_roms ALL DEPENDS ${DEMO_PROGRAM_PATHS} ${DEMO_GRAPHICS_PATHS} ${DEMO_SAMPLE_PATHS})
