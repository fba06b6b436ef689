#!/bin/sh
# Builds the test firmware for a Cortex-M4 as firmware is built (for size,
# its own start-up and memory layout, newlib-nano, unused sections dropped) and runs
# it on QEMU's mps2-an386 board, counting instructions (-icount) so that a
# run repeats exactly; its checks run on the target, and its exit status is
# the test's. It also prints the stack the searches and the deepest raise
# take, measured on the target (bench/mcu_size reports them). With --plant wrap, the hand-off queue's index steps past the
# ring's end once a run ends there, in a copy of the headers: the run must
# fail.
# usage: tests/firmware/run.sh [--plant wrap]   (needs gcc-arm-none-eabi and qemu-system-arm)
set -eu
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
include=include
if [ "${1:-}" = --plant ] && [ "${2:-}" = wrap ]; then
  cp -R include "$work/include"
  include="$work/include"
  from='return step >= to_end ? step - to_end : slot + step;'
  to='return step > to_end ? step - to_end : slot + step;'
  grep -qF "$from" "$include/korvant/spsc_queue.hpp" || { echo "the line to plant the fault in is gone" >&2; exit 2; }
  sed -i "s|$from|$to|" "$include/korvant/spsc_queue.hpp"
fi
arm-none-eabi-g++ -std=c++20 -mcpu=cortex-m4 -mthumb -Os -g -fno-exceptions -fno-rtti -ffunction-sections \
  -fdata-sections -Wall -Wextra -Werror -I"$include" tests/firmware/startup.cpp tests/firmware/firmware.cpp \
  -nostartfiles -T tests/firmware/mps2_an386.ld --specs=nano.specs --specs=nosys.specs -Wl,--gc-sections \
  -o "$work/firmware.elf"
status=0
timeout 120 qemu-system-arm -M mps2-an386 -nographic -monitor none -serial none \
  -semihosting-config enable=on,target=native -icount shift=2 -kernel "$work/firmware.elf" || status=$?
if [ "${1:-}" = --plant ]; then
  if [ $status -eq 0 ]; then
    echo "FAILED: the firmware passed with the wrong wrap planted"
    exit 1
  fi
  echo "the wrong wrap was caught"
  exit 0
fi
exit $status
