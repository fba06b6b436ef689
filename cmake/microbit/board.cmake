# QEMU's microbit board: the BBC micro:bit's nRF51, a Cortex-M0 (ARMv6-M),
# 256 KB of flash at 0 and 16 KB of RAM at 0x20000000 (memory.ld). Code for
# the Cortex-M0+ runs on it: the two cores have one instruction set.
set(korvant_board_core cortex-m0plus)
set(korvant_qemu_machine microbit)
