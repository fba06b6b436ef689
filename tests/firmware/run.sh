#!/bin/sh
# Builds the test firmware as an application for a board is built (the
# board's toolchain file: for size, the board's start-up and memory layout,
# newlib-nano, unused sections dropped) and runs it on the board under QEMU,
# counting instructions (-icount) so that a run repeats exactly; its checks
# run on the target, and its exit status is the test's. The board is
# mps2-an386 (a Cortex-M4), or with --board microbit QEMU's micro:bit (a
# Cortex-M0, the code built for the Cortex-M0+).
# It also prints the stack the searches and the deepest raise take, measured
# on the target (bench/mcu_size reports them). With --plant wrap, the
# hand-off queue's index steps past the ring's end once a run ends there, in
# a copy of the sources: the run must fail.
# usage: tests/firmware/run.sh [--board microbit] [--plant wrap]   (needs gcc-arm-none-eabi, qemu-system-arm, CMake and Ninja)
set -eu
cd "$(dirname "$0")/../.."
board=mps2-an386
if [ "${1:-}" = --board ]; then
  board=$2
  shift 2
fi
[ -f "cmake/$board/board.cmake" ] || { echo "no board $board" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source=$PWD
if [ "${1:-}" = --plant ] && [ "${2:-}" = wrap ]; then
  mkdir "$work/source"
  cp -R CMakeLists.txt cmake include "$work/source/"
  source="$work/source"
  from='return step >= to_end ? step - to_end : slot + step;'
  to='return step > to_end ? step - to_end : slot + step;'
  grep -qF "$from" "$source/include/korvant/spsc_queue.hpp" || { echo "the line to plant the fault in is gone" >&2; exit 2; }
  sed -i "s|$from|$to|" "$source/include/korvant/spsc_queue.hpp"
fi
if ! { cmake -S tests/firmware -B "$work/build" -G Ninja --toolchain "$PWD/cmake/$board.cmake" \
  -DKORVANT_SOURCE_DIR="$source" && cmake --build "$work/build"; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  exit 1
fi
status=0
timeout 120 qemu-system-arm -M "$board" -nographic -monitor none -serial none \
  -semihosting-config enable=on,target=native -icount shift=2 -kernel "$work/build/firmware" || status=$?
if [ "${1:-}" = --plant ]; then
  if [ $status -eq 0 ]; then
    echo "FAILED: the firmware passed with the wrong wrap planted"
    exit 1
  fi
  echo "the wrong wrap was caught"
  exit 0
fi
exit $status
