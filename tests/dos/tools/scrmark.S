# SCRMARK text: writes the text (the rest of the command tail after one blank, at most 80
# characters) into the last row of the 80x25 text screen, attribute 07h, straight into
# display memory: the cursor does not move and nothing scrolls. A test marks the row that
# a program must leave alone this way.
        .code16
        .text
        .globl  _start
_start:
        mov     $0x0f, %ah              # 0Fh video mode: AL mode
        int     $0x10
        mov     $0xb800, %dx
        cmp     $7, %al
        jne     1f
        mov     $0xb000, %dx
1:      mov     %dx, %es
        mov     $(24 * 160), %di
        mov     $0x82, %si              # the tail's first character after its blank
        mov     $80, %cx
        mov     $0x07, %ah
        cld
2:      lodsb
        cmp     $0x0d, %al
        je      3f
        stosw
        loop    2b
3:      jmp     Exit

        .include "tool.inc"
