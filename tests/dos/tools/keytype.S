# KEYTYPE: stays resident and types one key (a blank) whenever a program waits for a key
# (int 16h function 00h or 10h) while the BIOS keyboard buffer is empty, so that a key
# prompt ends without anyone at the keyboard. DOS's console reads, and its "discard typed
# keys" only looks at the buffer, so a key typed ahead would be thrown away: the key is
# therefore put into the buffer at the moment of the wait, never before.
# At that moment it also copies the screen (as SCRDUMP writes it), so that a test can see
# the screen as it stood while the program waited.
# KEYTYPE /P: puts one blank into the keyboard buffer at once, as a key typed ahead.
# KEYTYPE /D file: writes that copy and then the number of keys typed (two bytes) to the
# file, and sets the count back to zero.
        .code16
        .text
        .globl  _start
_start:
        jmp     main

old16:  .long   0
typed:  .word   0
        .set    QueryAx, 0xe5e5         # int 16h AX: "is KEYTYPE resident?"
        .set    AnswerAx, 0x4b54        # its answer, with ES = the resident copy's segment
        .set    TypedKey, 0x3920        # scan code and character of the blank

int16:
        cmp     $QueryAx, %ax
        je      query
        cmp     $0x00, %ah
        je      wait
        cmp     $0x10, %ah
        je      wait
        ljmp    *%cs:old16
query:
        mov     $AnswerAx, %ax
        push    %cs
        pop     %es
        iret
wait:
        push    %ds
        push    %es
        push    %ax
        push    %bx
        push    %cx
        push    %dx
        push    %si
        push    %di
        mov     $0x40, %bx
        mov     %bx, %ds
        mov     0x1a, %bx               # 0040:001A head, 001C tail of the key buffer
        cmp     0x1c, %bx
        jne     chain                   # a key is there already
        push    %cs
        pop     %es
        mov     $snapshot, %di
        call    CaptureScreen
        call    StuffKey
        incw    %cs:typed
chain:
        pop     %di
        pop     %si
        pop     %dx
        pop     %cx
        pop     %bx
        pop     %ax
        pop     %es
        pop     %ds
        ljmp    *%cs:old16

# StuffKey: puts the blank into the BIOS keyboard buffer behind the keys already there, as
# the keyboard interrupt would. Changes AX, BX, DS.
StuffKey:
        mov     $0x40, %bx
        mov     %bx, %ds
        mov     0x1c, %bx
        movw    $TypedKey, (%bx)
        add     $2, %bx
        mov     0x82, %ax               # 0040:0082 end, 0080 start of the buffer
        test    %ax, %ax
        jnz     1f
        mov     $0x3e, %ax              # a BIOS that does not say: the usual place
1:      cmp     %ax, %bx
        jb      2f
        mov     0x80, %bx
        test    %bx, %bx
        jnz     2f
        mov     $0x1e, %bx
2:      mov     %bx, 0x1c
        ret

        .include "screen.inc"

main:
        call    TailStart
        call    NextWord
        jc      install
        cmpw    $0x442f, (%si)          # "/D"
        je      dump
        cmpw    $0x642f, (%si)          # "/d"
        je      dump
        cmpw    $0x502f, (%si)          # "/P"
        je      put
        cmpw    $0x702f, (%si)          # "/p"
        je      put
        mov     $Usage, %dx
        jmp     Fail

install:
        mov     $snapshot, %di          # nothing captured yet
        mov     $ScreenDumpSize, %cx
        xor     %al, %al
        cld
        rep stosb
        mov     $QueryAx, %ax
        int     $0x16
        cmp     $AnswerAx, %ax
        je      already
        mov     $0x3516, %ax            # 35h get vector: AL number; ES:BX vector
        int     $0x21
        mov     %bx, old16
        mov     %es, old16+2
        mov     $0x2516, %ax            # 25h set vector: AL number, DS:DX handler
        mov     $int16, %dx
        int     $0x21
        mov     0x2c, %es               # give the environment back: nothing reads it
        mov     $0x49, %ah              # 49h free memory: ES block
        int     $0x21
        mov     $(bss_end + 15), %dx
        mov     $4, %cl
        shr     %cl, %dx
        mov     $0x3100, %ax            # 31h keep process: DX paragraphs, AL code
        int     $0x21
already:
        jmp     Exit

dump:
        mov     %di, %si
        call    NextWord
        jc      usage
        mov     %si, %bp
        mov     $QueryAx, %ax
        int     $0x16
        cmp     $AnswerAx, %ax
        jne     absent
        push    %ds
        push    %es
        pop     %ds                     # DS = the resident copy
        push    %cs
        pop     %es
        mov     $snapshot, %si
        mov     $dump_buffer, %di
        mov     $ScreenDumpSize, %cx
        cld
        rep movsb
        xor     %ax, %ax
        xchg    %ax, typed              # take the count and set it back to zero
        stosw
        mov     $snapshot, %di
        push    %ds
        pop     %es
        mov     $ScreenDumpSize, %cx
        xor     %al, %al
        rep stosb
        pop     %ds
        push    %ds
        pop     %es
        mov     %bp, %dx
        mov     $dump_buffer, %si
        mov     $(ScreenDumpSize + 2), %cx
        call    WriteNewFile
        jmp     Exit
put:
        push    %ds
        call    StuffKey
        pop     %ds
        jmp     Exit
absent:
        mov     $Absent, %dx
        jmp     Fail
usage:
        mov     $Usage, %dx
        jmp     Fail

        .include "tool.inc"
Usage:
        .ascii  "usage: KEYTYPE [/P | /D file]\r\n$"
Absent:
        .ascii  "KEYTYPE is not resident\r\n$"
        .bss
snapshot:
        .skip   ScreenDumpSize
dump_buffer:
        .skip   ScreenDumpSize + 2
