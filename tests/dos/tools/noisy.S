# NOISY: an interpreter that talks. Named in COMSPEC, it writes 25 lines (NOISY 01 to
# NOISY 25) to standard output, which leaves the cursor on the screen's last row whatever
# row it started on, and then runs the interpreter named by the environment variable
# NOISYRUN= with its own command tail unchanged, so the command is still carried out. A
# test sees this way what a program does with a cursor that an interpreter left below the
# program's text window.
        .code16
        .text
        .globl  _start
_start:
        mov     $stack_top, %sp         # the stack inside the part of the block kept below
        mov     $1, %cx
1:      mov     %cl, %al                # two digits of CL into the line
        aam                             # AH = tens, AL = units
        add     $0x3030, %ax
        mov     %ah, line_number
        mov     %al, line_number+1
        mov     $Line, %dx
        mov     $0x09, %ah              # 09h write string: DS:DX up to '$'
        int     $0x21
        inc     %cx
        cmp     $25, %cx
        jbe     1b

        call    FindInterpreter
        jc      no_interpreter
        mov     $(end_of_kept + 15), %bx
        mov     $4, %cl
        shr     %cl, %bx
        mov     $0x4a, %ah              # 4Ah resize: ES block, BX paragraphs
        int     $0x21
        mov     %cs, %ax
        mov     %ax, tail_segment
        mov     %ax, fcb1_segment
        mov     %ax, fcb2_segment
        mov     %sp, saved_sp
        mov     $interpreter, %dx
        mov     $parameters, %bx
        mov     $0x4b00, %ax            # 4B00h exec: DS:DX program, ES:BX parameter block
        int     $0x21
        cli                             # DOS 2 keeps no register but CS:IP across EXEC
        mov     %cs, %ax
        mov     %ax, %ss
        mov     %cs:saved_sp, %sp
        sti
        mov     %ax, %ds
        mov     %ax, %es
        jmp     Exit
no_interpreter:
        mov     $NoInterpreter, %dx
        jmp     Fail

# FindInterpreter: copies the value of NOISYRUN= from the environment into `interpreter`.
# CF set when the variable is missing. Changes AX, CX, SI, DI.
FindInterpreter:
        push    %ds
        mov     0x2c, %ds               # PSP:002C, the environment's segment
        xor     %si, %si
        cld
1:      cmpb    $0, (%si)               # an empty string ends the environment
        je      4f
        mov     $Variable, %di          # ES:DI, our own segment
        mov     $VariableLength, %cx
        push    %si
        repe cmpsb
        pop     %ax
        je      3f
        mov     %ax, %si
2:      lodsb                           # on to the next string
        test    %al, %al
        jnz     2b
        jmp     1b
3:      mov     $interpreter, %di       # SI is past "NOISYRUN="
        mov     $127, %cx
5:      lodsb
        stosb
        test    %al, %al
        loopnz  5b
        movb    $0, %es:(%di)
        pop     %ds
        clc
        ret
4:      pop     %ds
        stc
        ret

        .include "tool.inc"
Line:   .ascii  "NOISY "
line_number:
        .ascii  "00\r\n$"
Variable:
        .ascii  "NOISYRUN="
        .set    VariableLength, . - Variable
NoInterpreter:
        .ascii  "NOISY: no NOISYRUN= in the environment\r\n$"
parameters:
        .word   0                       # the environment: a copy of ours
        .word   0x80                    # the command tail: ours, unchanged
tail_segment:
        .word   0
        .word   0x5c                    # the two FCBs DOS parsed for us
fcb1_segment:
        .word   0
        .word   0x6c
fcb2_segment:
        .word   0
saved_sp:
        .word   0
        .bss
interpreter:
        .skip   128
        .skip   512
stack_top:
end_of_kept:
