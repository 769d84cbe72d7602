# SCRDUMP file: writes the text screen as a test reads it: the 4,000 bytes of the first
# 80x25 text page (character and attribute of each cell, row by row; B000h on a monochrome
# mode, B800h otherwise), then eight bytes of state: cursor start and end scan lines and
# cursor row and column (int 10h AH=03h), the video mode and its columns (AH=0Fh), the
# BIOS's row count less one (0040:0084) and a zero.
        .code16
        .text
        .globl  _start
_start:
        call    TailStart
        call    NextWord
        jc      usage
        push    %si
        mov     $buffer, %di
        call    CaptureScreen
        pop     %dx
        mov     $buffer, %si
        mov     $ScreenDumpSize, %cx
        call    WriteNewFile
        jmp     Exit
usage:
        mov     $Usage, %dx
        jmp     Fail

        .include "tool.inc"
        .include "screen.inc"
Usage:
        .ascii  "usage: SCRDUMP file\r\n$"
        .bss
buffer: .skip   ScreenDumpSize
