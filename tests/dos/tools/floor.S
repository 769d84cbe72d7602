# FLOOR n [k]: DOSBox's own floor for a move of n zero-byte files, the least a mover that asks
# an interpreter for each delete can cost: for each of ..\SRC\Z00001.TXT to Z<n>.TXT it creates
# the empty copy in the current directory (3Ch, 3Eh), runs D:\EXITWITH.COM (a program that
# ends at once) by EXEC, and deletes the source (41h). With k, each file also costs k thousand
# instructions of a loop of its own after the delete: what the emulator charges for work that
# is no DOS call. For tests/dos/bench/per-file.sh.
        .include "frame.inc"
        ToolStart
        mov     $stack_top, %sp         # the stack inside the part of the block kept below
        call    TailStart               # the tail's carriage return, found before the words are
7:      cmpb    $0x0d, (%si)            # ended in place: when the first word ends there, DI is
        je      8f                      # past it and there is no second word
        inc     %si
        jmp     7b
8:      mov     %si, tail_end
        DecimalArgument
        mov     %ax, remaining
        cmp     tail_end, %di
        ja      1f
        mov     %di, %si
        call    NextWord
        jc      1f
        call    ParseDecimal
        jc      usage
        mov     %ax, thousands
1:      cmpw    $0, remaining
        je      done
        # The next number, in both names: five digits counted up in place.
        mov     $4, %bx
2:      incb    source_digits(%bx)
        cmpb    $'9', source_digits(%bx)
        jbe     3f
        movb    $'0', source_digits(%bx)
        dec     %bx
        jns     2b
3:      mov     $source_digits, %si
        mov     $copy_digits, %di
        mov     $5, %cx
        cld
        rep movsb
        mov     $Copy, %dx
        xor     %cx, %cx
        mov     $0x3c, %ah              # 3Ch create: DS:DX name, CX attributes; AX handle
        int     $0x21
        jc      failed
        mov     %ax, %bx
        mov     $0x3e, %ah              # 3Eh close
        int     $0x21
        mov     $NoOp, %dx
        mov     $parameters, %bx
        RunChild
        jc      failed
        mov     $Source, %dx
        mov     $0x41, %ah              # 41h delete: DS:DX name
        int     $0x21
        jc      failed
        mov     thousands, %dx
4:      test    %dx, %dx
        jz      6f
        mov     $500, %cx               # a thousand instructions: 500 times dec, jnz
5:      dec     %cx
        jnz     5b
        dec     %dx
        jmp     4b
6:      decw    remaining
        jmp     1b
done:
        jmp     Exit
failed:
        mov     $Failed, %dx
        jmp     Fail

        ToolEnd "FLOOR n [k]"
NoOp:   .asciz  "D:\\EXITWITH.COM"
Source: .ascii  "..\\SRC\\Z"
source_digits:
        .asciz  "00000.TXT"
Copy:   .ascii  "Z"
copy_digits:
        .asciz  "00000.TXT"
Failed: .ascii  "FLOOR: a create, EXEC or delete was refused\r\n$"
NoOpTail:
        .byte   2
        .ascii  " 0\r"
parameters:
        ExecParameters NoOpTail
remaining:
        .word   0
thousands:
        .word   0
tail_end:
        .word   0
        .bss
        .skip   512
stack_top:
end_of_kept:
