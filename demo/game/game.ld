/* The game's program ROM: the fixed first megabyte at 0x000000 and two
 * one-megabyte banks that share the window at 0x200000. */
OUTPUT_ARCH(m68k)
ENTRY(game_start)
SECTIONS
{
    .fixed 0x000000 : {
        KEEP(*(.vectors))
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(2);
    }
    .data 0x100000 : AT(LOADADDR(.fixed) + SIZEOF(.fixed)) {
        _data_start = .;
        *(.data .data.*)
        . = ALIGN(2);
        _data_end = .;
    }
    _data_load = LOADADDR(.data);
    .bss (NOLOAD) : {
        *(.bss .bss.* COMMON)
        . = ALIGN(2);
        _bss_end = .;
    }
    OVERLAY 0x200000 : AT(0x1000000) {
        .bank0 { *(.bank0 .bank0.*) }
        .bank1 { *(.bank1 .bank1.*) }
    }
    /DISCARD/ : { *(.comment) *(.note*) }
}
