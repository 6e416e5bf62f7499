; The start of the program's image: the header the loader reads, and the two ways the loader
; comes in, by far calls under the program's code selector with its data in DS, ES and SS.
%include "realdos/image.inc"

bits 32
extern realdos_start, __image_file_end, __image_end


section .header progbits alloc noexec nowrite align=4
    dd program_entry
    dd callback_entry
    dd __image_file_end
    dd __image_end

section .text
; The program: realdos_start(psp_segment) gives the errorlevel.
program_entry:
    push eax
    call realdos_start
    add esp, 4
    retf

; A real-mode callback's procedure, called with its structure as a C function.
callback_entry:
    push edx
    call eax
    add esp, 4
    retf
