# EXITWITH n: ends at once with exit code n (0 to 255), for testing what a batch file
# learns through ERRORLEVEL.
        .include "frame.inc"
        ToolStart
        DecimalArgument
        mov     $0x4c, %ah              # 4Ch terminate: AL return code
        int     $0x21
        ToolEnd "EXITWITH n"
