// The program's interrupt entry points: where the vectors it takes over lead. Each is entered
// by INT or by a processor exception with the interrupted code's registers, DS among them.

        .text
        .code16

// int 24h, critical error. DOS is in the middle of a call and allows none of its functions
// here but 01h-0Ch, 30h and 59h, so this only notes what DOS said and answers what DOS allows;
// the back-end runs the program's handler once the DOS call has returned (see interrupt21.cpp).
//   AH: error type (bit 7: not a disk; bit 0: during a write; from DOS 3 on, bit 3: Fail
//       allowed, bit 5: Ignore allowed)   DI low byte: error code
//   BP:SI: the device driver's header, whose word at offset 4 is its attribute word
//   AL on return: Fail (3) where allowed, else Ignore (0) where allowed; before DOS 3, which
//   knows no Fail and allows Ignore always, Ignore. Either way the program's handler reports
//   the error once the call has returned. Where DOS 3 or later allows neither, the answer is
//   Abort (2): DOS ends the program, giving back only vectors 22h to 24h, so every vector the
//   program changed is first written back into the interrupt table directly, as the back-end
//   recorded it before the program's first change.
        .globl  pell_critical_entry
pell_critical_entry:
        pushw   %ds
        pushw   %es
        pushw   %bx
        movw    %cs:pell_data_segment, %bx
        movw    %bx, %ds                // DS: our data, for the record
        movb    %ah, pell_critical_type
        movw    %di, %bx
        movb    %bl, pell_critical_code
        movw    %bp, %es                // ES:SI: the device header
        movw    %es:4(%si), %bx
        movw    %bx, pell_critical_attributes
        movb    $1, pell_critical_pending
        movb    pell_critical_answer, %al
        cmpb    $0xFF, %al              // FFh: DOS 3 or later, AH says what is allowed
        jne     .Lcritical_answer
        movb    $3, %al
        testb   $0x08, %ah
        jnz     .Lcritical_answer       // Fail
        movb    $0, %al
        testb   $0x20, %ah
        jnz     .Lcritical_answer       // Ignore
        call    pell_write_back_vectors
        movb    $2, %al                 // Abort
.Lcritical_answer:
        popw    %bx
        popw    %es
        popw    %ds
        iret

// The same for the compiled code, which calls with 32-bit return addresses: the runtime's last
// way out, where it cannot report, runs it (see machine.cpp). Keeps every register.
        .globl  pell_restore_changed_vectors
pell_restore_changed_vectors:
        pushw   %es
        call    pell_write_back_vectors
        popw    %es
        retl

// Writes the recorded original of every vector the program changed into the interrupt table,
// with interrupts off, and without DOS. DS: the data segment. Keeps every register but ES.
pell_write_back_vectors:
        pushf
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %si
        xorw    %bx, %bx
        movw    %bx, %es                // ES: the interrupt table
        movw    $pell_vector_numbers, %si
        movzbw  pell_vector_count, %cx
        cli
1:      jcxz    2f
        movzbw  (%si), %bx
        shlw    $2, %bx                 // BX: the vector's place in the table
        movw    pell_vector_originals - pell_vector_numbers(%si), %ax
        movw    %ax, %es:(%bx)
        movw    pell_vector_originals - pell_vector_numbers + 2(%si), %ax
        movw    %ax, %es:2(%bx)
        addw    $4, %si
        decw    %cx
        jmp     1b
2:      popw    %si
        popw    %cx
        popw    %bx
        popw    %ax
        popf
        ret

// Traps: divide error, overflow and the floating-point emulator's interrupts. DS and ES are made
// the data segment and every register is kept; the handler in the entry's slot is called as a
// near function, with interrupts enabled. A trap normally comes from the program's own
// instructions, on its own stack; one that comes while SS is another (inside DOS or a driver)
// runs the handler on a stack of its own in the data segment, since the compiled code takes
// SS to be DS.
.macro  trap_entry n
        .globl  pell_trap_entry_\n
pell_trap_entry_\n:
        pushal
        pushw   %ds
        pushw   %es
        movw    %cs:pell_data_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, %bx                // BX: the interrupted stack's segment
        cmpw    %ax, %bx
        je      1f
        movl    %esp, %ecx              // ECX: its pointer
        movw    %ax, %ss                // interrupts are off in here: no half-made stack is seen
        movl    $pell_trap_stack_top, %esp
        pushl   %ecx
        pushw   %bx
        sti
        calll   *pell_trap_handlers + 4 * \n
        cli
        popw    %bx
        popl    %ecx
        movw    %bx, %ss
        movl    %ecx, %esp
        jmp     2f
1:      movzwl  %sp, %esp               // ESP: the handler addresses its frame through it
        sti
        calll   *pell_trap_handlers + 4 * \n
        cli
2:      popw    %es
        popw    %ds
        popal
        iret
.endm
        trap_entry 0
        trap_entry 1
        trap_entry 2
        trap_entry 3

        .section .noinit, "aw", @nobits
        .balign 16
pell_trap_stack:
        .space  2048                    // the handlers' stack for a trap met on another stack
pell_trap_stack_top:

        .bss
        .balign 4
        .globl  pell_trap_handlers
pell_trap_handlers:
        .space  4 * 4                   // near addresses of the handlers of entries 0 to 3
        .globl  pell_critical_attributes
pell_critical_attributes:
        .space  2
        .globl  pell_critical_type
pell_critical_type:
        .space  1
        .globl  pell_critical_code
pell_critical_code:
        .space  1
        .globl  pell_critical_pending
pell_critical_pending:
        .space  1
        .globl  pell_critical_answer
pell_critical_answer:
        .space  1
        // The vectors the program changed, as they were before its first change (machine.cpp
        // records them): the numbers in pell_vector_numbers, one to a dword so that an entry's
        // original stands at a fixed distance from its number, the originals beside them. Only
        // the first pell_vector_count entries are ever read, each written before it counts, so
        // their room is not zeroed at the start.
        .balign 4
        .globl  pell_vector_count
pell_vector_count:
        .space  4

        .section .noinit, "aw", @nobits
        .balign 4
        .globl  pell_vector_numbers
pell_vector_numbers:
        .space  4 * 24
        .globl  pell_vector_originals
pell_vector_originals:
        .space  4 * 24
