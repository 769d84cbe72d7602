# NOISY: an interpreter that talks. Named in COMSPEC, it writes 25 lines (NOISY 01 to
# NOISY 25) to standard output, which leaves the cursor on the screen's last row whatever
# row it started on, and then runs the interpreter named by the environment variable
# NOISYRUN= with its own command tail unchanged, so the command is still carried out. A
# test sees this way what a program does with a cursor that an interpreter left below the
# program's text window.
        .include "frame.inc"
        ToolStart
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

        RunVariableInterpreterThenExit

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
        ExecParameters 0x80             # the command tail: ours, unchanged
        .bss
interpreter:
        .skip   128
        .skip   512
stack_top:
end_of_kept:
