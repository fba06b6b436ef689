#!/bin/sh
# Builds the application of tests/firmware/app with the board's toolchain
# file, as the README shows, and runs it on QEMU's mps2-an386 board through
# CTest.
# usage: tests/firmware/app_check.sh   (needs gcc-arm-none-eabi, qemu-system-arm, CMake and Ninja)
set -eu
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S tests/firmware/app -B "$work" -G Ninja --toolchain "$PWD/cmake/mps2-an386.cmake" -DKORVANT_SOURCE_DIR="$PWD"
cmake --build "$work"
ctest --test-dir "$work" --output-on-failure
