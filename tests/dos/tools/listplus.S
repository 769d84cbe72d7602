# LISTPLUS: an interpreter that lengthens the listing. Named in COMSPEC, it runs the
# interpreter named by the environment variable LISTRUN= with its own command tail unchanged,
# and then, when DIR1.LST stands in the current directory, appends the bytes of C:\EXTRA.LST to
# it. A test gets this way a listing with lines no DIR writes (a line of 17,000 characters),
# after the interpreter's own.
        .include "frame.inc"
        ToolStart
        mov     $stack_top, %sp         # the stack inside the part of the block kept below
        RunVariableInterpreter

        mov     $Listing, %dx
        mov     $0x3d01, %ax            # 3D01h open for writing: DS:DX name; AX handle
        int     $0x21
        jc      done                    # no listing: nothing to add
        mov     %ax, %di                # DI: the listing
        mov     %ax, %bx
        xor     %cx, %cx
        xor     %dx, %dx
        mov     $0x4202, %ax            # 4202h seek from the end: BX handle, CX:DX distance
        int     $0x21
        mov     $Extra, %dx
        mov     $0x3d00, %ax            # 3D00h open for reading
        int     $0x21
        jc      no_extra
        mov     %ax, %si                # SI: the extra lines
1:      mov     %si, %bx
        mov     $buffer, %dx
        mov     $512, %cx
        mov     $0x3f, %ah              # 3Fh read: BX handle, CX count, DS:DX bytes; AX read
        int     $0x21
        jc      no_extra
        test    %ax, %ax
        jz      2f
        mov     %ax, %cx
        mov     %di, %bx
        mov     $0x40, %ah              # 40h write: BX handle, CX count, DS:DX bytes
        int     $0x21
        jc      no_extra
        jmp     1b
2:      mov     %si, %bx
        mov     $0x3e, %ah              # 3Eh close
        int     $0x21
        mov     %di, %bx
        mov     $0x3e, %ah
        int     $0x21
done:
        jmp     Exit
no_interpreter:
        mov     $NoInterpreter, %dx
        jmp     Fail
no_extra:
        mov     $NoExtra, %dx
        jmp     Fail

        .include "tool.inc"
Variable:
        .ascii  "LISTRUN="
        .set    VariableLength, . - Variable
Listing:
        .asciz  "DIR1.LST"
Extra:
        .asciz  "C:\\EXTRA.LST"
NoInterpreter:
        .ascii  "LISTPLUS: no LISTRUN= in the environment\r\n$"
NoExtra:
        .ascii  "LISTPLUS: cannot add C:\\EXTRA.LST to DIR1.LST\r\n$"
parameters:
        ExecParameters 0x80             # the command tail: ours, unchanged
        .bss
interpreter:
        .skip   128
buffer:
        .skip   512
        .skip   512
stack_top:
end_of_kept:
