// The start of every DOS executable of the build. DOS enters here with CS:IP and SS:SP from the
// MZ header (SS is already the data segment), DS and ES holding the PSP's segment.
//
// The compiled code needs a 386 (it is 16-bit code using 32-bit registers), and no coprocessor:
// it has no floating-point instruction (tests/dos_services/check_no_x87.sh). Until the 386 is
// known to be there only 8086 instructions run, so that an older machine gets a message
// instead of a hang.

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

        // From here on the 386's registers may be used.
#ifdef PELL_STEP_COUNT
        pushf                           // the counting build (PELL_DOS_STEP_COUNT): the trap
        pop     %ax                     // flag on, every instruction from here enters int 01h
        or      $0x100, %ax
        push    %ax
        popf
#endif
        mov     %ss, %ax
        mov     %ax, %ds
        mov     %ax, %es
        mov     %ax, %cs:pell_data_segment
        cld
        mov     $__bss_start, %di       // ES:DI: the zeroed data, a dword at a time (the
        mov     $__bss_end, %cx         // linker script aligns both ends to 16): under an
        sub     %di, %cx                // emulator each step of the loop costs a moment on
        shr     $2, %cx                 // every program start
        xor     %eax, %eax
        rep stosl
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

        // The refusal, reached from before the 386 is known: 8086 instructions again. The
        // machine may run DOS 1, which has neither 4Ch nor return codes: there the program ends
        // by int 20h, which needs CS to be the PSP's segment, so by a far return to PSP:0000,
        // where DOS keeps an int 20h instruction.
        .globl  pell_start_refusal
pell_start_refusal:
.Lno_386:
        push    %cs
        pop     %ds
        mov     $.Lneeds_386, %dx
        mov     $0x09, %ah              // 09h write string (DOS 1.0+): DS:DX, ended by '$'
        int     $0x21
        push    %bx                     // the PSP's segment, for DOS 1's way out
        mov     $0x3000, %ax            // 30h version (DOS 2.0+; DOS 1 leaves AL 0)
        int     $0x21
        cmp     $0, %al
        jne     .Lterminate_with_code
        xor     %ax, %ax
        push    %ax
        lret                            // to PSP:0000, int 20h terminate (DOS 1.0+)
.Lterminate_with_code:
        mov     $0x4C01, %ax            // 4Ch terminate (DOS 2.0+), return code 1
        int     $0x21
        .globl  pell_start_refusal_end
pell_start_refusal_end:

.Lneeds_386:
        .ascii  "This program needs an 80386 processor or later.\r\n$"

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
