# EXITWITH n: ends at once with exit code n (0 to 255), for testing what a batch file
# learns through ERRORLEVEL.
        .code16
        .text
        .globl  _start
_start:
        call    TailStart
        call    NextWord
        jc      usage
        call    ParseDecimal
        jc      usage
        mov     $0x4c, %ah              # 4Ch terminate: AL return code
        int     $0x21
usage:
        mov     $Usage, %dx
        jmp     Fail

        .include "tool.inc"
Usage:
        .ascii  "usage: EXITWITH n\r\n$"
