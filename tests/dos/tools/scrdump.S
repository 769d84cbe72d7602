# SCRDUMP file: writes the text screen as a test reads it: the 4,000 bytes of the first
# 80x25 text page (character and attribute of each cell, row by row; B000h on a monochrome
# mode, B800h otherwise), then eight bytes of state: cursor start and end scan lines and
# cursor row and column (int 10h AH=03h), the video mode and its columns (AH=0Fh), the
# BIOS's row count less one (0040:0084) and a zero.
        .include "frame.inc"
        ToolStart
        FirstWord
        push    %si
        mov     $buffer, %di
        call    CaptureScreen
        pop     %dx
        mov     $buffer, %si
        mov     $ScreenDumpSize, %cx
        call    WriteNewFile
        jmp     Exit

        .include "screen.inc"
        ToolEnd "SCRDUMP file"
        .bss
buffer: .skip   ScreenDumpSize
