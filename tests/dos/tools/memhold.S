# MEMHOLD n: stays resident holding memory, so that exactly n KB (n x 64 paragraphs) are
# left in the free block behind it: the most that a program started next can get, give or
# take the small environment block DOS makes for it. It gives its own environment back
# first, so the next environment fits into that hole instead of the free block.
        .code16
        .text
        .globl  _start
_start:
        call    TailStart
        call    NextWord
        jc      usage
        call    ParseDecimal
        jc      usage
        cmp     $1023, %ax
        ja      usage
        mov     $6, %cl
        shl     %cl, %ax                # KB to paragraphs
        mov     %ax, %bp
        mov     0x2c, %es               # PSP:002C, the environment's segment
        mov     $0x49, %ah              # 49h free memory: ES block
        int     $0x21
        push    %cs
        pop     %es
        mov     0x02, %dx               # PSP:0002, the first segment beyond the block
        mov     %cs, %ax
        sub     %ax, %dx
        sub     $1, %dx                 # the arena header of the block left free
        jc      too_little
        sub     %bp, %dx                # DX = the paragraphs to keep
        jc      too_little
        cmp     $resident_paragraphs, %dx
        jb      too_little
        mov     $0x3100, %ax            # 31h keep process: DX paragraphs from the PSP, AL code
        int     $0x21
too_little:
        mov     $TooLittle, %dx
        jmp     Fail
usage:
        mov     $Usage, %dx
        jmp     Fail

        .include "tool.inc"
Usage:
        .ascii  "usage: MEMHOLD kilobytes-to-leave-free (0 to 1023)\r\n$"
TooLittle:
        .ascii  "less memory is free than that\r\n$"
        .set    resident_paragraphs, 0x20
