# HISTO file program [tail]: runs the program (the whole path, with its extension) with the
# given tail, as STEPS does, and writes to the file how many of the instructions that ran with
# the trap flag set were at each 16 bytes of the code segment where the first of them ran (the
# program's own: its children run in segments of their own): 4,096 little-endian 32-bit counts,
# the first for offsets 0-15. For tests/dos/bench/instructions.sh -p, which names the functions.
        .include "frame.inc"
        .include "trapped.inc"
        ToolStart
        mov     $stack_top, %sp
        mov     $counts, %di            # DOS leaves what follows a .COM's image as it was
        mov     $4096 * 2, %cx
        xor     %ax, %ax
        cld
        rep stosw
        FirstWord                       # SI: the file, DI: past its end
        mov     %si, histogram_file
        mov     %di, %si
        call    NextWord                # SI: the program, DI: past its end
        jc      usage
        mov     %si, program
        RunTrapped
        mov     histogram_file, %dx
        mov     $counts, %si
        mov     $4096 * 4, %cx
        call    WriteNewFile
        jmp     Exit

on_step:                                # the stack: BP, IP, CS, flags of the trapped program
        push    %bp
        mov     %sp, %bp
        push    %bx
        mov     4(%bp), %bx             # its CS: the first one seen is the one counted
        cmpw    $0, %cs:code_segment
        jne     1f
        mov     %bx, %cs:code_segment
1:      cmp     %cs:code_segment, %bx
        jne     2f
        mov     2(%bp), %bx
        shr     $4, %bx
        shl     $2, %bx
        addl    $1, %cs:counts(%bx)
2:      pop     %bx
        pop     %bp
        iret

        ToolEnd "HISTO file program [tail]"
code_segment:
        .word   0
old_step:
        .word   0, 0
histogram_file:
        .word   0
program:
        .word   0
parameters:
        ExecParameters child_tail
child_tail:
        .skip   130
        .bss
counts: .skip   4096 * 4
        .skip   512
stack_top:
end_of_kept:
