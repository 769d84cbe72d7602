# SETBRK 0|1: sets DOS's Ctrl-Break checking flag off or on (33h), the way BREAK OFF and
# BREAK ON do in a DOS whose shell has that command (DOSBox's has not).
        .code16
        .text
        .globl  _start
_start:
        call    TailStart
        call    NextWord
        jc      usage
        call    ParseDecimal
        jc      usage
        cmp     $1, %ax
        ja      usage
        mov     %al, %dl
        mov     $0x3301, %ax            # 33h/01h set Ctrl-Break flag: DL 0 off, 1 on
        int     $0x21
        jmp     Exit
usage:
        mov     $Usage, %dx
        jmp     Fail

        .include "tool.inc"
Usage:
        .ascii  "usage: SETBRK 0|1\r\n$"
