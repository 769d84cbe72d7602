# TAILDUMP: writes the command tail exactly as DOS stored it in the PSP (the length byte
# at 80h and then the bytes up to and including the carriage return) to TAIL.BIN in the
# current directory, so that a test sees what the shell hands a program, blanks and all.
        .code16
        .text
        .globl  _start
_start:
        mov     $0x80, %si
        xor     %cx, %cx
1:      inc     %cx
        cmp     $128, %cx
        je      2f
        mov     %cx, %bx
        cmpb    $0x0d, 0x80(%bx)
        jne     1b
        inc     %cx
2:      mov     $TailFile, %dx
        call    WriteNewFile
        jmp     Exit

        .include "tool.inc"
TailFile:
        .asciz  "TAIL.BIN"
