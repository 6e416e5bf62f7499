; Test fixture (a DOS .COM program): writes SCREEN.TXT, the BIOS video mode as "mode XXh"
; and then the characters of the 80x25 text screen, a line a row, so that a test can read
; what DOS shows after a program has ended.
org 100h
    mov ah, 0Fh ; current video mode in AL
    int 10h
    mov bl, al
    shr al, 4
    call hex_digit
    mov [mode + 5], al
    mov al, bl
    and al, 0Fh
    call hex_digit
    mov [mode + 6], al
    mov ax, 0B800h ; the rows, characters only
    mov es, ax
    xor si, si
    mov di, rows
    mov dx, 25
next_row:
    mov cx, 80
next_cell:
    mov al, [es:si]
    mov [di], al
    add si, 2
    inc di
    loop next_cell
    mov word [di], 0A0Dh
    add di, 2
    dec dx
    jnz next_row
    mov ah, 3Ch ; create SCREEN.TXT and write it whole
    xor cx, cx
    mov dx, name
    int 21h
    jc failed
    mov bx, ax
    mov ah, 40h
    mov cx, di
    sub cx, mode
    mov dx, mode
    int 21h
    jc failed
    mov ah, 3Eh
    int 21h
    mov ax, 4C00h
    int 21h
failed:
    mov ax, 4C01h
    int 21h
hex_digit: ; AL 0..15 to its hexadecimal digit
    add al, '0'
    cmp al, '9'
    jbe .done
    add al, 'A' - '9' - 1
.done:
    ret
name db 'SCREEN.TXT', 0
mode db 'mode XXh', 13, 10
rows:
