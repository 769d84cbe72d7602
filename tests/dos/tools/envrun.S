# ENVRUN program tail: runs the program (a full name, with its extension) with the rest of
# the command tail, in an environment of some 20 KB: the entries of ENVRUN's own environment,
# then PAD= with 20,000 characters. DOSBox's shell keeps an environment of about 1 KB; a test
# gets this way the large environment that a real DOS can hand a program. Ends with the
# program's exit code.
        .include "frame.inc"
        ToolStart
        mov     $stack_top, %sp         # the stack inside the part of the block kept below
        FirstWord                       # SI: the program's name; DI: past its end
        mov     %si, program
        mov     %di, rest
        mov     $(end_of_kept + 15), %bx
        mov     $4, %cl
        shr     %cl, %bx
        mov     $0x4a, %ah              # 4Ah resize: ES block, BX paragraphs
        int     $0x21
        mov     $EnvironmentParagraphs, %bx
        mov     $0x48, %ah              # 48h allocate: BX paragraphs; AX the segment
        int     $0x21
        jc      no_memory
        mov     %ax, environment

        # The entries of our own environment, each with its NUL, then PAD=.
        push    %ds
        mov     %ax, %es
        xor     %di, %di
        mov     0x2c, %ds               # PSP:002C, the environment's segment
        xor     %si, %si
        cld
1:      cmpb    $0, (%si)               # an empty string ends the environment
        je      3f
2:      lodsb
        stosb
        test    %al, %al
        jnz     2b
        jmp     1b
3:      pop     %ds
        mov     $Pad, %si
        mov     $PadLength, %cx
        rep movsb
        mov     $PadCharacters, %cx
        mov     $'X', %al
        rep stosb
        xor     %al, %al
        stosb                           # PAD='s NUL
        stosb                           # and the empty entry that ends the block
        push    %cs
        pop     %es

        # The child's tail: a blank and the rest of ours, with its count.
        mov     rest, %si
        mov     $child_tail + 1, %di
        movb    $' ', (%di)
        inc     %di
        mov     $1, %cx
4:      lodsb
        cmp     $0x0d, %al
        je      5f
        stosb
        inc     %cx
        jmp     4b
5:      stosb                           # the carriage return, uncounted
        mov     %cl, child_tail

        mov     program, %dx
        mov     $parameters, %bx
        RunChild
        jc      no_program
        mov     $0x4d, %ah              # 4Dh the child's return code: AL
        int     $0x21
        mov     $0x4c, %ah
        int     $0x21
no_memory:
        mov     $NoMemory, %dx
        jmp     Fail
no_program:
        mov     $NoProgram, %dx
        jmp     Fail

        ToolEnd "ENVRUN program tail"
        .set    PadCharacters, 20000
        .set    EnvironmentParagraphs, (PadCharacters + 2048) / 16
Pad:    .ascii  "PAD="
        .set    PadLength, . - Pad
NoMemory:
        .ascii  "ENVRUN: no memory for the environment\r\n$"
NoProgram:
        .ascii  "ENVRUN: the program did not start\r\n$"
parameters:
environment:
        ExecParameters child_tail
program:
        .word   0
rest:
        .word   0
        .bss
child_tail:
        .skip   130
        .skip   512
stack_top:
end_of_kept:
