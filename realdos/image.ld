/* The program's flat image, linked at offset 0 of its segments: the header first, then code,
   read-only data, data and the static constructors; the zero-initialised storage after the
   part the loader copies. */
OUTPUT_FORMAT("binary")
OUTPUT_ARCH(i386)
ENTRY(realdos_start)

SECTIONS {
    . = 0;
    .header : { KEEP(*(.header)) }
    .text : { *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : ALIGN(4) {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
        __init_array_end = .;
    }
    .data : { *(.data .data.*) }
    . = ALIGN(16);
    __image_file_end = .;
    .bss : ALIGN(16) {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    __image_end = .;
    /DISCARD/ : { *(.comment .note* .eh_frame* .gnu* .ctors .dtors .fini_array*) }
}
