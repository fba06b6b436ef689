# The toolchain for QEMU's mps2-an386 board, a Cortex-M4: cortex-m.cmake,
# which says what it sets, with this board.
#
#   cmake -S app -B build/app -G Ninja --toolchain korvant/cmake/mps2-an386.cmake
set(KORVANT_BOARD mps2-an386)
include(${CMAKE_CURRENT_LIST_DIR}/cortex-m.cmake)
