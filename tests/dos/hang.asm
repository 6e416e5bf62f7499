; Test fixture (a DOS .COM program): never ends, as a program that hangs.
org 100h
    jmp $
