# The toolchain for a Cortex-M board under QEMU (what korvant's test firmware
# is built with): Arm's GNU compiler (arm-none-eabi), code for the core in
# Thumb, without exceptions or RTTI, each function and datum in a section of
# its own and the unused ones dropped at the link, against newlib-nano with
# no system calls, laid out by the board's memory map. Two settings:
#
#   KORVANT_BOARD  the board, a folder beside this file with its memory map
#                  (memory.ld) and board.cmake (its QEMU machine and core):
#                  mps2-an386 (a Cortex-M4, the default) or microbit (QEMU's
#                  BBC micro:bit, a Cortex-M0: ARMv6-M)
#   KORVANT_CORE   the core to build for: cortex-m0plus, cortex-m3,
#                  cortex-m4, cortex-m7 or cortex-m33; by default the board's
#
#   cmake -S app -B build/app -G Ninja --toolchain korvant/cmake/cortex-m.cmake -DKORVANT_BOARD=microbit
#
# mps2-an386.cmake and microbit.cmake name their board and include this file.
# An executable takes the start-up, which lays out memory and runs main, from
# KORVANT_BOARD_SOURCES, and its interface (board::write through
# semihosting, board::exit, the SysTick timer) from board.hpp in
# KORVANT_BOARD_INCLUDE_DIR:
#
#   add_executable(app main.cpp ${KORVANT_BOARD_SOURCES})
#   target_include_directories(app PRIVATE ${KORVANT_BOARD_INCLUDE_DIR})
#
# Where qemu-system-arm is found, CTest runs such a program on the emulated
# board (CMAKE_CROSSCOMPILING_EMULATOR): main's return is the exit status.
# Another board is another folder: its memory.ld, and a board.cmake that
# sets korvant_board_core and korvant_qemu_machine.
set(KORVANT_BOARD mps2-an386 CACHE STRING "the board: a folder of cmake/ with memory.ld and board.cmake")
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/${KORVANT_BOARD}/board.cmake)
  message(FATAL_ERROR "no board ${KORVANT_BOARD}: cmake/${KORVANT_BOARD}/board.cmake is missing")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/${KORVANT_BOARD}/board.cmake)
set(korvant_cores cortex-m0plus cortex-m3 cortex-m4 cortex-m7 cortex-m33)
set(KORVANT_CORE ${korvant_board_core} CACHE STRING "the core: one of ${korvant_cores}")
if(NOT KORVANT_CORE IN_LIST korvant_cores)
  message(FATAL_ERROR "KORVANT_CORE is ${KORVANT_CORE}: one of ${korvant_cores}")
endif()
# The compilers' checks read this file again, in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANT_BOARD KORVANT_CORE)

set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR ${KORVANT_CORE})
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
# The compilers' own checks compile, but do not link: a program needs the
# board's start-up.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(korvant_cortex_m "-mcpu=${KORVANT_CORE} -mthumb -ffunction-sections -fdata-sections")
set(CMAKE_C_FLAGS_INIT "${korvant_cortex_m}")
set(CMAKE_CXX_FLAGS_INIT "${korvant_cortex_m} -fno-exceptions -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "--specs=nano.specs --specs=nosys.specs -nostartfiles -Wl,--gc-sections -T ${CMAKE_CURRENT_LIST_DIR}/${KORVANT_BOARD}/memory.ld")

set(KORVANT_BOARD_SOURCES ${CMAKE_CURRENT_LIST_DIR}/cortex-m/startup.cpp)
set(KORVANT_BOARD_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/cortex-m)

find_program(KORVANT_QEMU_ARM qemu-system-arm)
if(KORVANT_QEMU_ARM)
  # Instructions counted (-icount), so that a run repeats exactly.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${KORVANT_QEMU_ARM} -M ${korvant_qemu_machine} -nographic -monitor none -serial none
      -semihosting-config enable=on,target=native -icount shift=2 -kernel)
endif()
