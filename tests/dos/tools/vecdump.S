# VECDUMP file: writes the interrupt vector table (the 1,024 bytes at 0000:0000) and then
# DOS's Ctrl-Break checking flag (one byte, 0 or 1, from 33h) to the file, so that a test
# can compare the system state before and after a program run.
        .code16
        .text
        .globl  _start
_start:
        call    TailStart
        call    NextWord
        jc      usage
        mov     %si, %bp                # the file name
        push    %ds
        xor     %si, %si
        mov     %si, %ds                # DS:SI = 0000:0000
        mov     $buffer, %di            # ES:DI = our buffer
        mov     $512, %cx
        cld
        cli                             # one consistent copy, not torn by a handler's change
        rep movsw
        sti
        pop     %ds
        mov     $0x3300, %ax            # 33h/00h get Ctrl-Break flag: DL = 0 off, 1 on
        int     $0x21
        mov     %dl, buffer+1024
        mov     %bp, %dx
        mov     $buffer, %si
        mov     $1025, %cx
        call    WriteNewFile
        jmp     Exit
usage:
        mov     $Usage, %dx
        jmp     Fail

        .include "tool.inc"
Usage:
        .ascii  "usage: VECDUMP file\r\n$"
        .bss
buffer: .skip   1025
