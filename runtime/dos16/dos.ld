/* A small-model DOS executable: the MZ header, one code segment, one 64 KiB data segment.
 *
 * Code and data each begin at offset 0 of their own segment: the code at the load segment,
 * the data (read-only data, data, static constructors, zeroed data, the near heap and the
 * stack) right after the code, paragraph-aligned. The start code sets DS = ES = SS to the data
 * segment, so every near pointer of the compiled code is an offset in it. Nothing needs
 * relocating: the header's CS and SS are relative to the load segment, which DOS adds.
 *
 * The link writes an ELF file, which objcopy turns into the image (by load addresses). ld's own
 * flat-binary output is not used: it resolves a C++ inline variable (an STB_GNU_UNIQUE symbol)
 * to 0 in every object whose own copy it dropped, and it collects no unused sections. */
OUTPUT_FORMAT(elf32-i386)

__header_size = 32;              /* two paragraphs; no relocation table */
__data_segment_size = 0x10000;   /* the data segment is all of its 64 KiB */
__stack_size = 0x3000;           /* 12 KiB at the top of the data segment */

SECTIONS
{
  .mz 0 : AT(0)
  {
    SHORT(0x5A4D)                                        /* "MZ" */
    SHORT(__file_size % 512)                             /* bytes in the last page (0: full) */
    SHORT((__file_size + 511) / 512)                     /* 512-byte pages in the file */
    SHORT(0)                                             /* relocation entries */
    SHORT(__header_size / 16)                            /* header paragraphs */
    SHORT((__data_segment_size - __data_image_size) / 16) /* least memory beyond the image */
    SHORT(0xFFFF)                                        /* most: all there is */
    SHORT(__code_paragraphs)                             /* SS, from the load segment */
    SHORT(__initial_stack)                               /* SP */
    SHORT(0)                                             /* checksum, unused */
    SHORT(pell_start)                                    /* IP */
    SHORT(0)                                             /* CS, from the load segment */
    SHORT(0x1C)                                          /* relocation table offset */
    SHORT(0)                                             /* overlay number */
    . = __header_size;
  }

  .text 0 : AT(__header_size)
  {
    KEEP(*(.text.pell_start))
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_size = SIZEOF(.text);
  __code_paragraphs = __code_size / 16;

  .data 0 : AT(__header_size + __code_size)
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __data_image_size = SIZEOF(.data);
  __file_size = __header_size + __code_size + __data_image_size;

  .bss __data_image_size (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  /* Memory that needs no zeroing at the start (stacks of interrupt entries): under an emulator
     every byte the start code clears costs a moment on every program start. */
  .noinit __bss_end (NOLOAD) :
  {
    *(.noinit .noinit.*)
    . = ALIGN(16);
    __noinit_end = .;
  }
  __heap_start = __noinit_end;
  __heap_end = __data_segment_size - __stack_size;
  __initial_stack = __data_segment_size - 16;

  /DISCARD/ : { *(.eh_frame*) *(.comment) *(.note*) *(.gnu*) *(.debug*) }
}

ASSERT(__code_size <= 0x10000, "the code does not fit its 64 KiB segment")
ASSERT(__heap_start + 0x1000 <= __heap_end, "data leaves less than 4 KiB of near heap")
