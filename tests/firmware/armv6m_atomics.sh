#!/bin/sh
# The hand-off queue, in both forms, and the graph and its searches, compiled
# for a Cortex-M0+ (ARMv6-M, no compare-and-swap) with arm-none-eabi-g++ and
# with clang++ against the same newlib headers: each object must need no
# library call for its atomics (no undefined __atomic_ or __sync_ symbol),
# for newlib ships none.
# usage: tests/firmware/armv6m_atomics.sh   (needs gcc-arm-none-eabi and clang)
set -eu
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags="-std=c++20 -Os -fno-exceptions -fno-rtti -Wall -Wextra -Werror -Iinclude"
# clang reads the cross compiler's own C++ and C headers.
headers=$(arm-none-eabi-g++ -xc++ -E -v /dev/null 2>&1 |
  sed -n '/#include <...> search starts/,/End of search/p' | sed -n 's/^ \(.*\)/-isystem \1/p' | tr '\n' ' ')
failed=0
for compiler in g++ clang++; do
  for unit in "bench/mcu/spsc_unit.cpp" "-DKORVANT_MCU_ONE_CORE bench/mcu/spsc_unit.cpp" \
    "-DKORVANT_MCU_PATHS bench/mcu/inline_graph_unit.cpp"; do
    object="$work/unit.o"
    # shellcheck disable=SC2086 # the flags and the unit are words
    if [ "$compiler" = g++ ]; then
      arm-none-eabi-g++ -mcpu=cortex-m0plus -mthumb $flags -c $unit -o "$object"
    else
      clang++ --target=thumbv6m-none-eabi -mcpu=cortex-m0plus -nostdinc++ $headers $flags -c $unit -o "$object"
    fi
    calls=$(arm-none-eabi-nm -u "$object" | grep -E '__atomic_|__sync_' || true)
    if [ -n "$calls" ]; then
      echo "FAILED: $compiler, $unit calls the library for atomics: $calls"
      failed=1
    else
      echo "$compiler, $unit: no library call for atomics"
    fi
  done
done
exit $failed
