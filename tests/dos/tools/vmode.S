# VMODE n: sets the BIOS video mode n (int 10h, AH 00h), which also clears the screen: 1 is
# the 40-column colour text mode, 3 the usual 80-column one (DOSBox's shell has no MODE).
        .include "frame.inc"
        ToolStart
        DecimalArgument
        cmp     $0x13, %ax
        ja      usage
        xor     %ah, %ah                # 00h set video mode: AL the mode
        int     $0x10
        jmp     Exit
        ToolEnd "VMODE n"
