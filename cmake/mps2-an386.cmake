# The toolchain for QEMU's mps2-an386 board, a Cortex-M4 (what korvant's test
# firmware is built with): Arm's GNU compiler (arm-none-eabi), code for the
# Cortex-M4 in Thumb, without exceptions or RTTI, each function and datum in a
# section of its own and the unused ones dropped at the link, against
# newlib-nano with no system calls, laid out by the board's memory map.
#
#   cmake -S app -B build/app -G Ninja --toolchain korvant/cmake/mps2-an386.cmake
#
# An executable takes the board's start-up, which lays out memory and runs
# main, from KORVANT_BOARD_SOURCES, and its interface (board::write through
# semihosting, board::exit, the SysTick timer) from board.hpp in
# KORVANT_BOARD_INCLUDE_DIR:
#
#   add_executable(app main.cpp ${KORVANT_BOARD_SOURCES})
#   target_include_directories(app PRIVATE ${KORVANT_BOARD_INCLUDE_DIR})
#
# Where qemu-system-arm is found, CTest runs such a program on the emulated
# board (CMAKE_CROSSCOMPILING_EMULATOR): main's return is the exit status.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR cortex-m4)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
# The compilers' own checks compile, but do not link: a program needs the
# board's start-up.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(korvant_cortex_m4 "-mcpu=cortex-m4 -mthumb -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${korvant_cortex_m4}")
set(CMAKE_CXX_FLAGS_INIT "${korvant_cortex_m4} -fno-exceptions -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "--specs=nano.specs --specs=nosys.specs -nostartfiles -Wl,--gc-sections -T ${CMAKE_CURRENT_LIST_DIR}/mps2-an386/memory.ld")

set(KORVANT_BOARD_SOURCES ${CMAKE_CURRENT_LIST_DIR}/mps2-an386/startup.cpp)
set(KORVANT_BOARD_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/mps2-an386)

find_program(KORVANT_QEMU_ARM qemu-system-arm)
if(KORVANT_QEMU_ARM)
  # Instructions counted (-icount), so that a run repeats exactly.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${KORVANT_QEMU_ARM} -M mps2-an386 -nographic -monitor none -serial none
      -semihosting-config enable=on,target=native -icount shift=2 -kernel)
endif()
