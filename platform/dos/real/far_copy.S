// Copies bytes between any two far addresses: the data segment and memory beyond it (the name
// storage in the program's block, low memory).
//
//   void pell_far_copy(uint16_t to_segment, uint16_t to_offset,
//                      uint16_t from_segment, uint16_t from_offset, uint16_t count)
        .text
        .code16gcc
        .globl  pell_far_copy
pell_far_copy:
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es                     // EDX and ECX are the caller's to lose
        movw    16(%esp), %es           // ES:DI: where to
        movzwl  20(%esp), %edi
        movzwl  28(%esp), %esi          // DS:SI: from where; DS last, the arguments are in it
        movzwl  32(%esp), %ecx          // ECX: how many bytes
        movw    24(%esp), %ds
        cld
        movl    %ecx, %edx              // EDX: the bytes left after the double words
        andl    $3, %edx
        shrl    $2, %ecx
        rep movsl                       // four bytes a step: an emulator pays per step
        movl    %edx, %ecx
        rep movsb
        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        retl
