# QEMU's mps2-an386 board: a Cortex-M4, 4 MB of code at 0 and 4 MB of data at
# 0x20000000 (memory.ld).
set(korvant_board_core cortex-m4)
set(korvant_qemu_machine mps2-an386)
