// EXEC, 4B00h load and execute (DOS 2.0+). DOS 2 returns from it with every register changed,
// SS:SP included, so SS:SP are kept in the code segment and the rest on the stack.
//
//   uint32_t pell_exec(const char* program, void* parameter_block)
//   program: ASCIIZ name in the data segment (DS:DX)
//   parameter_block: the 4B00h block in the data segment (ES:BX)
//   returns AX, with bit 16 set when DOS set the carry flag
        .text
        .code16gcc
        .globl  pell_exec
pell_exec:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es
        movl    24(%esp), %edx          // DX: the program's name
        movl    28(%esp), %ebx          // BX: the parameter block
        movw    %ss, %cs:.Lsaved_ss
        movw    %sp, %cs:.Lsaved_sp
        movw    $0x4B00, %ax
        int     $0x21
        cli                             // no interrupt on a half-restored stack
        movw    %cs:.Lsaved_ss, %ss
        movw    %cs:.Lsaved_sp, %sp
        sti
        movzwl  %sp, %esp               // the child may have left the upper half changed
        popw    %es
        popw    %ds
        movzwl  %ax, %eax
        jnc     1f
        orl     $0x10000, %eax
1:
#ifdef PELL_STEP_COUNT
        pushfw                          // the counting build: DOS gives the flags back without
        orw     $0x100, (%esp)          // the trap flag, which is set again so that the count
        popfw                           // goes on past the child
#endif
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

.Lsaved_ss:
        .word   0
.Lsaved_sp:
        .word   0
