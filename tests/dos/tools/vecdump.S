# VECDUMP file: writes the interrupt vector table (the 1,024 bytes at 0000:0000) and then
# DOS's Ctrl-Break checking flag (one byte, 0 or 1, from 33h) to the file, so that a test
# can compare the system state before and after a program run.
        .include "frame.inc"
        ToolStart
        FirstWord
        mov     %si, %dx                # the file name
        mov     $buffer, %di
        call    WriteVectorDump
        jmp     Exit
        ToolEnd "VECDUMP file"
        .bss
buffer: .skip   1025
