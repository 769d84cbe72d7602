# VECRUN: an interpreter that shows the system state a program hands to its interpreter. Named
# in COMSPEC, it writes the interrupt vector table and the Ctrl-Break checking flag, as VECDUMP
# does, to ..\DURING.BIN (each call writes it anew, so the last call's stays), and then runs
# the interpreter named by the environment variable LISTRUN= with its own command tail
# unchanged.
        .include "frame.inc"
        ToolStart
        mov     $stack_top, %sp         # the stack inside the part of the block kept below
        mov     $During, %dx
        mov     $buffer, %di
        call    WriteVectorDump
        RunVariableInterpreterThenExit

        .include "tool.inc"
Variable:
        .ascii  "LISTRUN="
        .set    VariableLength, . - Variable
During:
        .asciz  "..\\DURING.BIN"
NoInterpreter:
        .ascii  "VECRUN: no LISTRUN= in the environment\r\n$"
parameters:
        ExecParameters 0x80             # the command tail: ours, unchanged
        .bss
buffer:                                 # the table and the flag
        .skip   1025
interpreter:
        .skip   128
        .skip   512
stack_top:
end_of_kept:
