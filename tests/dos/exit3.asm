; Test fixture (a DOS .COM program): writes OUT.TXT in the current folder and ends with
; errorlevel 3, so that a run shows both the files and the errorlevel coming back.
org 100h
    mov ah, 3Ch ; create the file
    xor cx, cx
    mov dx, name
    int 21h
    jc failed
    mov bx, ax
    mov ah, 40h ; write
    mov cx, text_bytes
    mov dx, text
    int 21h
    mov ah, 3Eh ; close
    int 21h
    mov ax, 4C03h
    int 21h
failed:
    mov ax, 4C01h
    int 21h
name db 'OUT.TXT', 0
text db 'written in DOS', 13, 10
text_bytes equ $ - text
