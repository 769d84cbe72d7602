# MEMFREE file: writes, as decimal text and a line end, how many paragraphs (16 bytes) of
# memory a program started in its place gets. DOS gives a .COM the largest free block,
# the same one a program started next would get, so that is this tool's own block: from
# its PSP to the segment in PSP:0002.
        .include "frame.inc"
        ToolStart
        FirstWord
        mov     %si, %bp
        mov     0x02, %ax               # PSP:0002, the first segment beyond the block
        mov     %cs, %bx
        sub     %bx, %ax
        movzwl  %ax, %eax
        mov     $text_end, %di
        call    FormatDecimal
        mov     %bp, %dx
        mov     $text_end, %cx
        sub     %di, %cx
        add     $2, %cx
        mov     %di, %si
        call    WriteNewFile
        jmp     Exit

        ToolEnd "MEMFREE file"
        .ascii  "00000"
text_end:
        .ascii  "\r\n"
