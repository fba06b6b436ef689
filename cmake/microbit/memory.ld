/* The memory of QEMU's microbit board (an nRF51, a Cortex-M0): 256 KB of
   flash at 0, 16 KB of RAM at 0x20000000. A program's image as firmware lays one
   out: the vector table first, code and constants, the initial values of
   data copied out at reset, zero-initialised data cleared. */
ENTRY(reset_handler)

MEMORY
{
  FLASH (rx) : ORIGIN = 0x00000000, LENGTH = 256K
  RAM (rwx) : ORIGIN = 0x20000000, LENGTH = 16K
}

SECTIONS
{
  .text :
  {
    KEEP(*(.vectors))
    *(.text*)
    KEEP(*(.init))
    KEEP(*(.fini))
    *(.rodata*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
  } > FLASH

  .ARM.exidx : { *(.ARM.exidx*) } > FLASH

  . = ALIGN(4);
  __data_load = .;
  .data : AT(__data_load)
  {
    __data_start = .;
    *(.data*)
    . = ALIGN(4);
    __data_end = .;
  } > RAM

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  } > RAM

  /* The heap that newlib's allocator may ask for, which the firmware never
     uses, and the stack at the top of RAM. */
  end = .;
  __stack_top = ORIGIN(RAM) + LENGTH(RAM);
  /* Where RAM begins: what lies below it is in flash. */
  __ram_start = ORIGIN(RAM);
}
