// The start of every DOS executable of the build. DOS enters here with CS:IP and SS:SP from the
// MZ header (SS is already the data segment), DS and ES holding the PSP's segment.
//
// The compiled code needs a 386 (it is 16-bit code using 32-bit registers) and a math
// coprocessor (the number text is computed in floating point). Until both are known to be there
// only 8086 instructions run, so that an older machine gets a message instead of a hang.

        .section .text.pell_start, "ax", @progbits
        .code16
        .globl  pell_start
pell_start:
        mov     %ds, %bx                // BX: the PSP's segment, until the data segment is set up

        // An 8086 or 80186 keeps FLAGS bits 12-15 set; a 286 in real mode keeps them clear.
        pushf
        pop     %ax
        mov     %ax, %cx                // CX: FLAGS as DOS gave them
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        jne     .Lnot_8086              // a short jump around a near one: the 386's near
        jmp     .Lno_386                // conditional jumps (0Fh 8xh) are no 8086 instructions
.Lnot_8086:
        mov     %cx, %ax
        or      $0xF000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0xF000, %ax
        jnz     .Lnot_286
        jmp     .Lno_386
.Lnot_286:
        push    %cx
        popf
        .globl  pell_start_386          // the end of the 8086 instructions (see
pell_start_386:                         // tests/dos_services/check_start_code.sh)

        // A coprocessor answers FNINIT with a clear status word and a control word of 037Fh;
        // without one, the stores leave the word as it was. A 287 cannot tell +inf from -inf.
        mov     %sp, %bp
        sub     $2, %sp                 // [BP-2]: the word the coprocessor stores into
        fninit
        movw    $0x5A5A, -2(%bp)
        fnstsw  -2(%bp)
        cmpb    $0, -2(%bp)
        jne     .Lno_387
        fnstcw  -2(%bp)
        mov     -2(%bp), %ax
        and     $0x103F, %ax
        cmp     $0x003F, %ax
        jne     .Lno_387
        fld1
        fldz
        fdivrp  %st, %st(1)             // +inf
        fld     %st(0)
        fchs                            // -inf
        fcompp
        fnstsw  -2(%bp)
        fninit
        mov     -2(%bp), %ax
        test    $0x4000, %ax            // C3 set: the two compared equal, a 287
        jnz     .Lno_387
        add     $2, %sp

        // From here on the 386's registers may be used.
        mov     %ss, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %cs:pell_data_segment
        cld
        mov     $__bss_start, %di       // ES:DI: the zeroed data
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        mov     %bx, pell_psp_segment
        movzwl  %sp, %esp               // the compiled code addresses the stack through ESP
        xor     %ebp, %ebp

        // Static constructors, in the order of the table.
        mov     $__init_array_start, %si
.Lnext_constructor:
        cmp     $__init_array_end, %si
        jae     .Lconstructed
        calll   *(%si)                  // SI survives: the compiled code preserves ESI
        add     $4, %si
        jmp     .Lnext_constructor
.Lconstructed:
        xorl    %eax, %eax              // argc, in EAX (-mregparm=3): DOS has no argument
        xorl    %edx, %edx              // vector, the PSP holds the command tail; argv in EDX
        calll   main
        mov     $0x4C, %ah              // 4Ch terminate: AL return code
        int     $0x21

        // The refusal, reached from before the 386 is known: 8086 instructions again.
        .globl  pell_start_refusal
pell_start_refusal:
.Lno_387:
        mov     $.Lneeds_387, %dx
        jmp     .Lrefuse
.Lno_386:
        mov     $.Lneeds_386, %dx
.Lrefuse:
        push    %cs
        pop     %ds
        mov     $0x09, %ah              // 09h write string: DS:DX, ended by '$'
        int     $0x21
        mov     $0x4C01, %ax            // 4Ch terminate, return code 1
        int     $0x21
        .globl  pell_start_refusal_end
pell_start_refusal_end:

.Lneeds_386:
        .ascii  "This program needs an 80386 processor or later.\r\n$"
.Lneeds_387:
        .ascii  "This program needs a math coprocessor (an 80387, or a 486DX or later).\r\n$"

        // The data segment, kept in the code segment for interrupt entries, which find DS
        // holding whatever the interrupted code had.
        .balign 2
        .globl  pell_data_segment
pell_data_segment:
        .word   0

        .bss
        .balign 2
        .globl  pell_psp_segment
pell_psp_segment:
        .space  2
