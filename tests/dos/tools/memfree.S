# MEMFREE file: writes, as decimal text and a line end, how many paragraphs (16 bytes) of
# memory a program started in its place gets. DOS gives a .COM the largest free block,
# the same one a program started next would get, so that is this tool's own block: from
# its PSP to the segment in PSP:0002.
        .code16
        .text
        .globl  _start
_start:
        call    TailStart
        call    NextWord
        jc      usage
        mov     %si, %bp
        mov     0x02, %ax               # PSP:0002, the first segment beyond the block
        mov     %cs, %bx
        sub     %bx, %ax
        mov     $text_end, %di
        call    FormatDecimal
        mov     %bp, %dx
        mov     $text_end, %cx
        sub     %di, %cx
        add     $2, %cx
        mov     %di, %si
        call    WriteNewFile
        jmp     Exit
usage:
        mov     $Usage, %dx
        jmp     Fail

# FormatDecimal: AX = a number, DI = where its text is to end. Writes the digits before DI
# and returns DI = the first of them. Changes AX, BX, DX.
FormatDecimal:
        mov     $10, %bx
1:      xor     %dx, %dx
        div     %bx
        add     $'0', %dl
        dec     %di
        mov     %dl, (%di)
        test    %ax, %ax
        jnz     1b
        ret

        .include "tool.inc"
Usage:
        .ascii  "usage: MEMFREE file\r\n$"
        .ascii  "00000"
text_end:
        .ascii  "\r\n"
