; The program loader and DPMI host: an MZ executable that carries the program's flat image,
; checks the machine, moves the image into a locked XMS block above 1 MB, switches to 32-bit
; protected mode and calls it. While the program runs it serves int 31h (0002h, 0300h,
; 0301h, 0303h, 0304h) and int 21h AH=4Ch, reflects hardware interrupts to their real-mode
; handlers, and turns a CPU exception into a report on the text screen. At the end it gives
; back the PICs' masks, the mouse handler, A20 and the XMS block.
;
; Assembled with nasm -f bin -D IMAGE="file": the image begins with the header of
; realdos/start.asm. The program runs at privilege 0 under its own code and data selectors,
; whose base is the XMS block, so its offsets are those it was linked for.

%include "realdos/image.inc"

; Selectors.
STUB_CODE32     equ 08h             ; this file's 32-bit code, base = its load segment
STUB_DATA       equ 10h             ; this file's data, for 32-bit code
STUB_CODE16     equ 18h             ; 16-bit code and data, 64 KB, for the way down to real mode
STUB_DATA16     equ 20h
FLAT            equ 28h             ; all of memory, base 0
PROGRAM_CODE    equ 30h             ; the program, base = the XMS block, 4 GB
PROGRAM_DATA    equ 38h
FIRST_SEGMENT   equ 40h             ; selectors for real-mode segments (0002h)
SEGMENT_COUNT   equ 16
GDT_ENTRIES     equ 8 + SEGMENT_COUNT

CALLBACK_COUNT  equ 16
CALLBACK_BYTES  equ 8               ; one real-mode entry a callback

MAIN_STACK_BYTES     equ 65536      ; after the image's storage, the program's stack
CALLBACK_STACK_BYTES equ 16384      ; and the stack the callbacks' procedures run on
REAL_STACK_BYTES     equ 4096

; Errorlevels of the host; a program that ran ends with its own.
EXIT_MACHINE    equ 1               ; the machine lacks what the program needs
EXIT_FAULT      equ 3               ; a CPU exception in the program

; Kinds of real-mode call.
CALL_INTERRUPT  equ 0               ; with the structure's registers, as by INT
CALL_FAR        equ 1               ; with the structure's registers, as by a far call
CALL_REFLECT    equ 2               ; a hardware interrupt: registers as they are

; The DPMI real-mode call structure.
struc regs
    .edi:   resd 1
    .esi:   resd 1
    .ebp:   resd 1
    .zero:  resd 1
    .ebx:   resd 1
    .edx:   resd 1
    .ecx:   resd 1
    .eax:   resd 1
    .flags: resw 1
    .es:    resw 1
    .ds:    resw 1
    .fs:    resw 1
    .gs:    resw 1
    .ip:    resw 1
    .cs:    resw 1
    .sp:    resw 1
    .ss:    resw 1
endstruc
; 0300h and 0301h give back every field but CS:IP and SS:SP.
REGS_RETURNED   equ regs.ip

; ---------------------------------------------------------------------------------------
; The MZ header: one load module without relocations; DOS starts it at start with SS:SP on
; the stack inside it.
section mz start=0
    db 'MZ'
    dw (FILE_BYTES) % 512
    dw ((FILE_BYTES) + 511) / 512
    dw 0                                ; relocations
    dw 2                                ; header paragraphs
    dw 0                                ; paragraphs needed past the load module
    dw 0FFFFh
    dw 0                                ; SS, relative
    dw real_stack_top
    dw 0                                ; checksum
    dw start
    dw 0                                ; CS, relative
    dw 1Ch
    dw 0
    times 32 - ($ - $$) db 0

FILE_BYTES      equ 32 + (load_end - load_start)

section load follows=mz vstart=0
load_start:

; ---------------------------------------------------------------------------------------
; Start-up, in real mode.
bits 16
start:
    mov ax, cs
    mov ds, ax
    mov [psp_segment], es
    mov [stub_segment], ax

    ; A 386: an 8086 keeps flags bits 12-15 set, a 286 in real mode keeps 12-14 clear.
    pushf
    pop ax
    mov cx, ax
    and ax, 0FFFh
    push ax
    popf
    pushf
    pop ax
    and ax, 0F000h
    cmp ax, 0F000h
    je .no_386
    mov ax, cx
    or ax, 7000h
    push ax
    popf
    pushf
    pop ax
    push cx
    popf
    test ax, 7000h
    jz .no_386

    ; Real mode, not virtual-8086 mode under a memory manager.
    smsw ax
    test al, 1
    jnz .v86

    ; Give DOS back what lies past the load module, for the program's DOS buffers.
    mov es, [psp_segment]
    mov bx, 10h + (load_end - load_start + 15) / 16
    mov ah, 4Ah
    int 21h
    jc .no_conventional

    ; XMS: the driver, a block for image, storage and stacks, locked, and A20.
    mov ax, 4300h
    int 2Fh
    cmp al, 80h
    jne .no_xms
    mov ax, 4310h
    int 2Fh
    mov [xms_entry], bx
    mov [xms_entry + 2], es
    mov eax, [image + IMAGE_MEMORY_BYTES]
    add eax, MAIN_STACK_BYTES + CALLBACK_STACK_BYTES + 1023
    shr eax, 10
    mov dx, ax
    mov ah, 09h
    call far [xms_entry]
    test ax, ax
    jz .no_extended
    mov [xms_handle], dx
    mov ah, 0Ch
    call far [xms_entry]
    test ax, ax
    jz .no_lock
    mov [block_base], bx
    mov [block_base + 2], dx
    mov byte [xms_state], 2
    mov ah, 05h
    call far [xms_entry]
    test ax, ax
    jz .no_a20
    mov byte [xms_state], 3

    in al, 21h
    mov [master_mask], al
    in al, 0A1h
    mov [slave_mask], al

    call build_tables
    cli
    o32 lgdt [gdtr]
    o32 lidt [protected_idtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword STUB_CODE32:enter_program

.no_386:
    mov dx, text_no_386
    jmp fail_early
.v86:
    mov dx, text_v86
    jmp fail_early
.no_conventional:
    mov dx, text_no_conventional
    jmp fail_early
.no_xms:
    mov dx, text_no_xms
    jmp fail_early
.no_extended:
    mov dx, text_no_extended
    jmp fail_early
.no_lock:
    mov byte [xms_state], 1
    mov dx, text_no_lock
    jmp fail_early
.no_a20:
    mov dx, text_no_a20
    jmp fail_early

; One line on the console, XMS given back, errorlevel EXIT_MACHINE.
fail_early:
    mov ah, 09h
    int 21h
    call release_xms
    mov ax, 4C00h + EXIT_MACHINE
    int 21h

; Gives back what XMS holds for the program: A20, the lock, the block, as far as taken.
release_xms:
    cmp byte [xms_state], 3
    jb .unlock
    mov ah, 06h
    call far [xms_entry]
.unlock:
    cmp byte [xms_state], 2
    jb .free
    mov ah, 0Dh
    mov dx, [xms_handle]
    call far [xms_entry]
.free:
    cmp byte [xms_state], 1
    jb .done
    mov ah, 0Ah
    mov dx, [xms_handle]
    call far [xms_entry]
.done:
    mov byte [xms_state], 0
    ret

; The bases of the descriptors, the gates of the IDT and the tables' registers.
build_tables:
    movzx eax, word [stub_segment]
    shl eax, 4
    mov [stub_base], eax
    mov di, gdt + STUB_CODE32
    call set_base
    mov di, gdt + STUB_DATA
    call set_base
    mov di, gdt + STUB_CODE16
    call set_base
    mov di, gdt + STUB_DATA16
    call set_base
    mov eax, [stub_base]
    add eax, gdt
    mov [gdtr + 2], eax
    mov eax, [stub_base]
    add eax, idt
    mov [protected_idtr + 2], eax
    mov eax, [block_base]
    mov di, gdt + PROGRAM_CODE
    call set_base
    mov di, gdt + PROGRAM_DATA
    call set_base

    ; Every vector to its stub, but DOS's exit and DPMI to their services.
    mov di, idt
    mov eax, interrupt_stubs
    mov cx, 256
.gate:
    call set_gate
    add eax, STUB_BYTES
    add di, 8
    loop .gate
    mov di, idt + 21h * 8
    mov eax, dos_service
    call set_gate
    mov di, idt + 31h * 8
    mov eax, dpmi_service
    call set_gate

    ; The program's entry and its stacks past its storage.
    mov eax, [image + IMAGE_ENTRY]
    mov [program_entry], eax
    mov eax, [image + IMAGE_CALLBACK_ENTRY]
    mov [callback_entry], eax
    mov eax, [image + IMAGE_MEMORY_BYTES]
    add eax, 15
    and eax, ~15
    add eax, MAIN_STACK_BYTES
    mov [main_stack_top], eax
    add eax, CALLBACK_STACK_BYTES
    mov [callback_stack_top], eax
    ret

; DI -> descriptor, EAX = base.
set_base:
    push eax
    mov [di + 2], ax
    shr eax, 16
    mov [di + 4], al
    mov [di + 7], ah
    pop eax
    ret

; DI -> gate, EAX = offset in this file's 32-bit code: a 32-bit interrupt gate.
set_gate:
    push eax
    mov [di], ax
    mov word [di + 2], STUB_CODE32
    mov word [di + 4], 8E00h
    shr eax, 16
    mov [di + 6], ax
    pop eax
    ret

; ---------------------------------------------------------------------------------------
; The program, in protected mode.
bits 32
enter_program:
    mov ax, STUB_DATA
    mov ds, ax
    mov ax, FLAT
    mov es, ax
    mov esi, [stub_base]
    add esi, image
    mov edi, [block_base]
    mov ecx, [image + IMAGE_FILE_BYTES]
    mov ebx, [main_stack_top]
    movzx edx, word [psp_segment]
    mov ax, FLAT
    mov ds, ax
    cld
    rep movsb
    mov ax, PROGRAM_DATA
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, ebx
    mov eax, edx                        ; the PSP's segment, for the command line
    sti
    call far [cs:program_entry]
    cli
    mov bx, STUB_DATA
    mov ds, bx
    mov [exit_code], al
    jmp leave_to_dos

; ---------------------------------------------------------------------------------------
; Calls into real mode from protected mode: call_real runs the call that call_kind,
; call_target and call_registers describe on the real-mode stack and comes back with every
; register and flag as it was. DS = STUB_DATA. Only the program's own flow comes here (host
; code runs with interrupts off), so one saved stack pointer is enough; a callback that
; real mode makes meanwhile has a stack of its own.
call_real:
    pushad
    push ds
    push es
    push fs
    push gs
    pushfd
    cli
    mov [protected_esp], esp
    mov [protected_ss], ss
    jmp STUB_CODE16:.down
bits 16
.down:
    call real_mode_from_16
    mov sp, real_stack_top
    call real_call
    o32 lidt [protected_idtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword STUB_CODE32:.up
bits 32
.up:
    mov ax, STUB_DATA
    mov ds, ax
    lss esp, [protected_esp]
    popfd
    pop gs
    pop fs
    pop es
    pop ds
    popad
    ret

bits 16
; From 16-bit protected mode to real mode with interrupts off: 64 KB segments loaded first,
; as real mode needs them. Comes back with DS = ES = SS = CS on a few bytes of stack of its
; own, so that a callback, which comes down while the real-mode stack is in use, spoils
; nothing on it; the caller then takes the stack it runs on.
real_mode_from_16:
    pop bx                              ; the return address; the stack is left behind
    mov ax, STUB_DATA16
    mov ds, ax
    mov es, ax
    mov fs, ax
    mov gs, ax
    mov ss, ax
    mov esp, switch_stack_top
    mov eax, cr0
    and al, 0FEh
    mov cr0, eax
    push word [cs:stub_segment]
    push word .real
    retf
.real:
    mov ax, cs
    mov ds, ax
    mov es, ax
    mov ss, ax
    mov esp, switch_stack_top
    o32 lidt [real_idtr]
    jmp bx

; The call itself, in real mode with DS = CS.
real_call:
    cmp byte [call_kind], CALL_REFLECT
    jne .with_registers
    pushf
    call far [call_target]
    ret
.with_registers:
    mov es, [call_registers + regs.es]
    mov fs, [call_registers + regs.fs]
    mov gs, [call_registers + regs.gs]
    mov edi, [call_registers + regs.edi]
    mov esi, [call_registers + regs.esi]
    mov ebp, [call_registers + regs.ebp]
    mov ebx, [call_registers + regs.ebx]
    mov edx, [call_registers + regs.edx]
    mov ecx, [call_registers + regs.ecx]
    mov eax, [call_registers + regs.flags]
    or ax, 0200h                        ; the clock and the mouse go on during the call
    cmp byte [cs:call_kind], CALL_FAR
    je .far
    push ax                             ; the frame an INT pushes
.far:
    mov eax, [call_registers + regs.eax]
    mov ds, [cs:call_registers + regs.ds]
    call far [cs:call_target]
    pushf
    mov [cs:call_registers + regs.ds], ds
    push cs
    pop ds
    pop word [call_registers + regs.flags]
    mov [call_registers + regs.eax], eax
    mov [call_registers + regs.ecx], ecx
    mov [call_registers + regs.edx], edx
    mov [call_registers + regs.ebx], ebx
    mov [call_registers + regs.ebp], ebp
    mov [call_registers + regs.esi], esi
    mov [call_registers + regs.edi], edi
    mov [call_registers + regs.es], es
    mov [call_registers + regs.fs], fs
    mov [call_registers + regs.gs], gs
    mov ax, cs
    mov es, ax
    cli
    ret

; ---------------------------------------------------------------------------------------
; Real-mode callbacks. Each entry pushes its number; the common part keeps the caller's
; registers, runs the procedure in protected mode on the callback stack with the registers
; in its structure, then returns to the caller as a far return would: CS:IP from the
; structure's SS:SP, which goes up by 4.
callback_entries:
%assign i 0
%rep CALLBACK_COUNT
    push strict word i
    jmp strict near callback_common
    times CALLBACK_BYTES - 6 nop
%assign i i + 1
%endrep

callback_common:
    cli
    pop word [cs:callback_number]
    mov [cs:callback_registers + regs.edi], edi
    mov [cs:callback_registers + regs.esi], esi
    mov [cs:callback_registers + regs.ebp], ebp
    mov [cs:callback_registers + regs.ebx], ebx
    mov [cs:callback_registers + regs.edx], edx
    mov [cs:callback_registers + regs.ecx], ecx
    mov [cs:callback_registers + regs.eax], eax
    pushf
    pop word [cs:callback_registers + regs.flags]
    mov [cs:callback_registers + regs.es], es
    mov [cs:callback_registers + regs.ds], ds
    mov [cs:callback_registers + regs.fs], fs
    mov [cs:callback_registers + regs.gs], gs
    mov [cs:callback_registers + regs.ss], ss
    mov [cs:callback_registers + regs.sp], sp
    mov ax, cs
    mov ds, ax
    o32 lidt [protected_idtr]
    mov eax, cr0
    or al, 1
    mov cr0, eax
    jmp dword STUB_CODE32:.protected
bits 32
.protected:
    mov ax, STUB_DATA
    mov ds, ax
    movzx ebx, word [callback_number]
    shl ebx, 4
    add ebx, callback_slots
    mov es, [ebx + slot.registers_selector]
    mov edi, [ebx + slot.registers]
    mov esi, callback_registers
    mov ecx, regs_size
    cld
    rep movsb
    mov eax, [ebx + slot.procedure]
    mov edx, [ebx + slot.registers]
    mov cx, PROGRAM_DATA
    mov ss, cx
    mov esp, [callback_stack_top]
    mov es, cx
    mov fs, cx
    mov gs, cx
    mov ds, cx
    call far [cs:callback_entry]
    mov ax, STUB_DATA
    mov es, ax
    mov edi, callback_registers
    movzx ebx, word [es:callback_number]
    shl ebx, 4
    add ebx, callback_slots
    mov ds, [es:ebx + slot.registers_selector]
    mov esi, [es:ebx + slot.registers]
    mov ecx, regs_size
    rep movsb
    mov ax, STUB_DATA
    mov ds, ax
    jmp STUB_CODE16:.down
bits 16
.down:
    call real_mode_from_16
    mov ss, [callback_registers + regs.ss]
    mov sp, [callback_registers + regs.sp]
    pop word [callback_registers + regs.ip]
    pop word [callback_registers + regs.cs]
    push word [callback_registers + regs.flags]
    push word [callback_registers + regs.cs]
    push word [callback_registers + regs.ip]
    mov es, [callback_registers + regs.es]
    mov fs, [callback_registers + regs.fs]
    mov gs, [callback_registers + regs.gs]
    mov edi, [callback_registers + regs.edi]
    mov esi, [callback_registers + regs.esi]
    mov ebp, [callback_registers + regs.ebp]
    mov ebx, [callback_registers + regs.ebx]
    mov edx, [callback_registers + regs.edx]
    mov ecx, [callback_registers + regs.ecx]
    mov eax, [callback_registers + regs.eax]
    mov ds, [callback_registers + regs.ds]
    iret

; ---------------------------------------------------------------------------------------
; Interrupts and exceptions in protected mode. Every vector has a stub that pushes its
; number. IRQs 0-7 come on vectors 08h-0Fh, which they share with CPU exceptions: the
; master PIC's in-service register tells an IRQ. IRQs 8-15 come on 70h-77h. Both are
; reflected to their real-mode handlers; anything else is a fault.
bits 32
STUB_BYTES      equ 7
interrupt_stubs:
%assign i 0
%rep 256
    db 6Ah, i                           ; push byte i
    jmp strict near interrupt_common
%assign i i + 1
%endrep

interrupt_common:
    push eax
    push ds
    mov ax, STUB_DATA
    mov ds, ax
    movzx eax, byte [esp + 8]
    cmp al, 70h
    jb .low
    cmp al, 77h
    jbe .reflect
    jmp .fault
.low:
    cmp al, 08h
    jb .fault
    cmp al, 0Fh
    ja .fault
    mov al, 0Bh                         ; OCW3: read the in-service register
    out 20h, al
    in al, 20h
    movzx eax, al
    push ecx
    movzx ecx, byte [esp + 12]
    sub ecx, 8
    bt eax, ecx
    pop ecx
    jnc .fault_low
    movzx eax, byte [esp + 8]
.reflect:
    push es
    push dword FLAT
    pop es
    mov eax, [es:eax * 4]
    pop es
    mov [call_target], eax
    mov byte [call_kind], CALL_REFLECT
    call call_real
    pop ds
    pop eax
    add esp, 4
    iretd
.fault_low:
    movzx eax, byte [esp + 8]
.fault:
    ; The exceptions that push an error code: 08h, 0Ah-0Eh, 11h.
    mov [fault_vector], al
    lea eax, [esp + 12]
    cmp byte [fault_vector], 08h
    je .error_code
    cmp byte [fault_vector], 11h
    je .error_code
    cmp byte [fault_vector], 0Ah
    jb .no_error_code
    cmp byte [fault_vector], 0Eh
    ja .no_error_code
.error_code:
    push ecx
    mov ecx, [ss:eax]
    mov [fault_error], ecx
    pop ecx
    add eax, 4
.no_error_code:
    push ecx
    mov ecx, [ss:eax]
    mov [fault_eip], ecx
    mov ecx, [ss:eax + 4]
    mov [fault_cs], cx
    pop ecx
    mov byte [faulted], 1
    mov byte [exit_code], EXIT_FAULT
    jmp leave_to_dos

; int 21h AH=4Ch from the program: its end with errorlevel AL.
dos_service:
    mov bx, STUB_DATA
    mov ds, bx
    mov [exit_code], al
    jmp leave_to_dos

; ---------------------------------------------------------------------------------------
; DPMI services, with interrupts off, on the caller's stack. CF clear on success; on
; failure CF set and AX the error.
dpmi_service:
    push ds
    push dword STUB_DATA
    pop ds
    cmp ax, 0002h
    je segment_to_selector
    cmp ax, 0300h
    je simulate_interrupt
    cmp ax, 0301h
    je call_far_procedure
    cmp ax, 0303h
    je allocate_callback
    cmp ax, 0304h
    je free_callback
    mov ax, 8001h                       ; unsupported function
dpmi_fail:
    pop ds
    or byte [esp + 8], 1
    iretd
dpmi_done:
    pop ds
    and byte [esp + 8], 0FEh
    iretd

; 0002h: BX = real-mode segment; AX = a selector for its 64 KB, the same for the same
; segment every time.
segment_to_selector:
    push ebx
    push ecx
    push esi
    xor ecx, ecx
    mov esi, -1
.find:
    cmp byte [segment_used + ecx], 0
    je .free
    cmp [segment_values + ecx * 2], bx
    je .found
    jmp .next
.free:
    cmp esi, -1
    jne .next
    mov esi, ecx
.next:
    inc ecx
    cmp ecx, SEGMENT_COUNT
    jb .find
    cmp esi, -1
    je .none
    mov ecx, esi
    mov byte [segment_used + ecx], 1
    mov [segment_values + ecx * 2], bx
    movzx eax, bx
    shl eax, 4
    lea esi, [gdt + FIRST_SEGMENT + ecx * 8]
    mov word [esi], 0FFFFh
    mov [esi + 2], ax
    shr eax, 16
    mov [esi + 4], al
    mov byte [esi + 5], 92h
    mov byte [esi + 6], 0
    mov [esi + 7], ah
.found:
    lea eax, [FIRST_SEGMENT + ecx * 8]
    pop esi
    pop ecx
    pop ebx
    jmp dpmi_done
.none:
    pop esi
    pop ecx
    pop ebx
    mov ax, 8011h
    jmp dpmi_fail

; ES:EDI -> the caller's structure, to and from call_registers.
registers_in:
    push esi
    push ecx
    xor ecx, ecx
.copy:
    mov al, [es:edi + ecx]
    mov [call_registers + ecx], al
    inc ecx
    cmp ecx, regs_size
    jb .copy
    pop ecx
    pop esi
    ret

registers_out:
    push ecx
    xor ecx, ecx
.copy:
    mov al, [call_registers + ecx]
    mov [es:edi + ecx], al
    inc ecx
    cmp ecx, REGS_RETURNED
    jb .copy
    pop ecx
    ret

; 0300h: BL = interrupt number, ES:EDI -> structure.
simulate_interrupt:
    push eax
    call registers_in
    push es
    push dword FLAT
    pop es
    movzx eax, bl
    mov eax, [es:eax * 4]
    pop es
    mov [call_target], eax
    mov byte [call_kind], CALL_INTERRUPT
    call call_real
    call registers_out
    pop eax
    jmp dpmi_done

; 0301h: ES:EDI -> structure, whose CS:IP is called with a far call.
call_far_procedure:
    push eax
    call registers_in
    mov eax, [call_registers + regs.ip]
    mov [call_target], eax
    mov byte [call_kind], CALL_FAR
    call call_real
    call registers_out
    pop eax
    jmp dpmi_done

; 0303h, as the programs' runtime takes it: DS:ESI (DS on the caller's stack) the procedure,
; a function of the program that takes a pointer to the structure; ES:EDI the structure.
; CX:DX = the real-mode address.
struc slot
    .procedure:          resd 1
    .registers:          resd 1
    .registers_selector: resd 1
    .used:               resd 1
endstruc

allocate_callback:
    cmp word [esp], PROGRAM_CODE
    jne .refused
    push ebx
    mov ebx, callback_slots
    xor ecx, ecx
.find:
    cmp dword [ebx + slot.used], 0
    je .take
    add ebx, slot_size
    inc ecx
    cmp ecx, CALLBACK_COUNT
    jb .find
    pop ebx
.refused:
    mov ax, 8015h
    jmp dpmi_fail
.take:
    mov [ebx + slot.procedure], esi
    mov [ebx + slot.registers], edi
    mov [ebx + slot.registers_selector], es
    mov dword [ebx + slot.used], 1
    inc byte [callbacks_used]
    lea edx, [callback_entries + ecx * CALLBACK_BYTES]
    mov cx, [stub_segment]
    pop ebx
    jmp dpmi_done

; 0304h: CX:DX = the callback's real-mode address.
free_callback:
    push ebx
    cmp cx, [stub_segment]
    jne .invalid
    movzx ebx, dx
    sub ebx, callback_entries
    jb .invalid
    test ebx, CALLBACK_BYTES - 1
    jnz .invalid
    shr ebx, 3
    cmp ebx, CALLBACK_COUNT
    jae .invalid
    shl ebx, 4
    cmp dword [callback_slots + ebx + slot.used], 0
    je .invalid
    mov dword [callback_slots + ebx + slot.used], 0
    dec byte [callbacks_used]
    pop ebx
    jmp dpmi_done
.invalid:
    pop ebx
    mov ax, 8024h
    jmp dpmi_fail

; ---------------------------------------------------------------------------------------
; The way out, from protected mode with DS = STUB_DATA: real mode on the host's stack, the
; PICs as they were, the mouse handler gone if a callback is still out, then text mode and
; the report after a fault, XMS given back, and the errorlevel.
leave_to_dos:
    cli
    jmp STUB_CODE16:.down
bits 16
.down:
    call real_mode_from_16
    mov sp, real_stack_top
    ; Acknowledge every IRQ in service, slave first, so that none stays blocked.
    mov cx, 8
.slave:
    mov al, 0Bh
    out 0A0h, al
    in al, 0A0h
    test al, al
    jz .master
    mov al, 20h
    out 0A0h, al
    loop .slave
.master:
    mov cx, 8
.master_loop:
    mov al, 0Bh
    out 20h, al
    in al, 20h
    test al, al
    jz .masks
    mov al, 20h
    out 20h, al
    loop .master_loop
.masks:
    mov al, [master_mask]
    out 21h, al
    mov al, [slave_mask]
    out 0A1h, al
    sti
    cmp byte [callbacks_used], 0
    je .screen
    xor ax, ax
    mov es, ax
    cmp dword [es:33h * 4], 0
    je .screen
    mov ax, 000Ch
    xor cx, cx
    xor dx, dx
    int 33h
.screen:
    cmp byte [faulted], 0
    je .release
    mov ax, 0003h
    int 10h
    call report_fault
.release:
    call release_xms
    mov ah, 4Ch
    mov al, [exit_code]
    int 21h

; "CPU exception 0Dh at 0030:00001234, error code 00000000."
report_fault:
    mov dx, text_fault
    mov ah, 09h
    int 21h
    mov al, [fault_vector]
    mov cx, 2
    call print_hex
    mov dx, text_fault_at
    mov ah, 09h
    int 21h
    movzx eax, word [fault_cs]
    mov cx, 4
    call print_hex
    mov dl, ':'
    mov ah, 02h
    int 21h
    mov eax, [fault_eip]
    mov cx, 8
    call print_hex
    mov dx, text_fault_error
    mov ah, 09h
    int 21h
    mov eax, [fault_error]
    mov cx, 8
    call print_hex
    mov dx, text_fault_end
    mov ah, 09h
    int 21h
    ret

; The low CX hex digits of EAX.
print_hex:
    mov ebx, eax
    mov si, cx
    shl si, 2
.digit:
    sub si, 4
    push cx
    mov cx, si
    mov eax, ebx
    shr eax, cl
    pop cx
    and al, 0Fh
    add al, '0'
    cmp al, '9'
    jbe .put
    add al, 'A' - '9' - 1
.put:
    mov dl, al
    mov ah, 02h
    int 21h
    loop .digit
    ret

; ---------------------------------------------------------------------------------------
; Data.
align 4
text_no_386:          db "This program needs a 386 or better.", 13, 10, "$"
text_v86:             db "The CPU is in virtual-8086 mode: a memory manager is loaded. "
                      db "Start DOS without it.", 13, 10, "$"
text_no_conventional: db "Cannot resize the program's DOS memory.", 13, 10, "$"
text_no_xms:          db "This program needs an XMS driver for extended memory.", 13, 10, "$"
text_no_extended:     db "Not enough free extended memory for this program.", 13, 10, "$"
text_no_lock:         db "The XMS driver cannot lock the program's memory.", 13, 10, "$"
text_no_a20:          db "The XMS driver cannot enable the A20 line.", 13, 10, "$"
text_fault:           db 13, 10, "CPU exception $"
text_fault_at:        db "h at $"
text_fault_error:     db ", error code $"
text_fault_end:       db "h. The program was stopped.", 13, 10, "$"

align 4
xms_entry:          dd 0
block_base:         dd 0
stub_base:          dd 0
program_entry:      dd 0
                    dw PROGRAM_CODE
callback_entry:     dd 0
                    dw PROGRAM_CODE
main_stack_top:     dd 0
callback_stack_top: dd 0
protected_esp:      dd 0
protected_ss:       dw 0
psp_segment:        dw 0
stub_segment:       dw 0
xms_handle:         dw 0
xms_state:          db 0                ; 1 allocated, 2 locked, 3 A20 on
exit_code:          db 0
master_mask:        db 0
slave_mask:         db 0
faulted:            db 0
fault_vector:       db 0
fault_cs:           dw 0
fault_eip:          dd 0
fault_error:        dd 0
callbacks_used:     db 0
call_kind:          db 0
callback_number:    dw 0
call_target:        dd 0
call_registers:     times regs_size db 0
callback_registers: times regs_size db 0
segment_used:       times SEGMENT_COUNT db 0
segment_values:     times SEGMENT_COUNT dw 0
align 4
callback_slots:     times CALLBACK_COUNT * slot_size db 0

align 8
gdtr:               dw GDT_ENTRIES * 8 - 1
                    dd 0
align 8
protected_idtr:     dw 256 * 8 - 1
                    dd 0
align 8
real_idtr:          dw 3FFh
                    dd 0

; Descriptors: limit 0-15, base 0-15, base 16-23, access, flags and limit 16-19, base 24-31.
align 8
gdt:
    dq 0
    db 0FFh, 0FFh, 0, 0, 0, 9Ah, 40h, 0     ; STUB_CODE32
    db 0FFh, 0FFh, 0, 0, 0, 92h, 40h, 0     ; STUB_DATA
    db 0FFh, 0FFh, 0, 0, 0, 9Ah, 00h, 0     ; STUB_CODE16
    db 0FFh, 0FFh, 0, 0, 0, 92h, 00h, 0     ; STUB_DATA16
    db 0FFh, 0FFh, 0, 0, 0, 92h, 0CFh, 0    ; FLAT
    db 0FFh, 0FFh, 0, 0, 0, 9Ah, 0CFh, 0    ; PROGRAM_CODE
    db 0FFh, 0FFh, 0, 0, 0, 92h, 0CFh, 0    ; PROGRAM_DATA
    times SEGMENT_COUNT dq 0

align 8
idt:                times 256 * 8 db 0

align 16
real_stack:         times REAL_STACK_BYTES db 0
real_stack_top:
switch_stack:       times 16 db 0
switch_stack_top:

align 16
image:
    incbin IMAGE
align 16
load_end:
