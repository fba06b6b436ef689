# The toolchain for QEMU's microbit board (the BBC micro:bit, an nRF51 with
# a Cortex-M0: ARMv6-M, no compare-and-swap), code for the Cortex-M0+, which
# runs there: cortex-m.cmake, which says what it sets, with this board.
#
#   cmake -S app -B build/app -G Ninja --toolchain korvant/cmake/microbit.cmake
set(KORVANT_BOARD microbit)
include(${CMAKE_CURRENT_LIST_DIR}/cortex-m.cmake)
