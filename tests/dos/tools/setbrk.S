# SETBRK 0|1: sets DOS's Ctrl-Break checking flag off or on (33h), the way BREAK OFF and
# BREAK ON do in a DOS whose shell has that command (DOSBox's has not).
        .include "frame.inc"
        ToolStart
        DecimalArgument
        cmp     $1, %ax
        ja      usage
        mov     %al, %dl
        mov     $0x3301, %ax            # 33h/01h set Ctrl-Break flag: DL 0 off, 1 on
        int     $0x21
        jmp     Exit
        ToolEnd "SETBRK 0|1"
