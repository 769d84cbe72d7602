/* A flat .COM: DOS loads the file at offset 100h of the PSP's segment. Code and data are
   written out in that order; the zero-filled .bss follows in memory, which a .COM owns up
   to the end of its block, and is not written to the file. */
OUTPUT_FORMAT(binary)
ENTRY(_start)
SECTIONS
{
  . = 0x100;
  .text : { *(.text) *(.rodata*) *(.data) }
  .bss (NOLOAD) : { bss_start = .; *(.bss) *(COMMON) bss_end = .; }
  /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame) }
}
