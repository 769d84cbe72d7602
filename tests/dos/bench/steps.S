# STEPS program [tail]: runs the program (the whole path, with its extension) with the given
# tail and writes how many instructions ran while the trap flag was set, as a decimal number
# and a line end, to standard output. The programs of a counting build (PELL_DOS_STEP_COUNT)
# set the trap flag at their start; each instruction then enters int 01h, which STEPS holds
# while the program runs, its children included. A rep-prefixed instruction counts once for
# each step of its loop, as an emulator's cycles do. For tests/dos/bench/instructions.sh.
        .include "frame.inc"
        .include "trapped.inc"
        ToolStart
        mov     $stack_top, %sp
        FirstWord                       # SI: the program, DI: past its end
        mov     %si, program
        RunTrapped
        # The count in decimal, from the last digit down.
        movl    count, %eax
        mov     $digits_end, %di
        call    FormatDecimal
        mov     %di, %dx
        mov     $0x09, %ah              # 09h write string: DS:DX, ended by '$'
        int     $0x21
        jmp     Exit

on_step:
        addl    $1, %cs:count
        iret

        ToolEnd "STEPS program [tail]"
count:  .long   0
old_step:
        .word   0, 0
program:
        .word   0
digits: .skip   12
digits_end:
        .ascii  "\r\n$"
parameters:
        ExecParameters child_tail
child_tail:
        .skip   130
        .bss
        .skip   512
stack_top:
end_of_kept:
