/* The system ROM: 128 KB at 0xC00000; its variables sit at the top of work RAM. */
OUTPUT_ARCH(m68k)
ENTRY(bios_start)
SECTIONS
{
    .rom 0xC00000 : {
        KEEP(*(.vectors))
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(2);
    }
    .bss 0x10FC00 (NOLOAD) : {
        _bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(2);
        _bss_end = .;
    }
    /DISCARD/ : { *(.comment) *(.note*) *(.data .data.*) }
}
