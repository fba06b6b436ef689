#!/bin/sh
# Builds and runs the consumer project against korvant in each way an outside
# project can take it: installed package, add_subdirectory, FetchContent, and
# a plain compiler call with pkg-config's flags.
# usage: check.sh KORVANT_SOURCE KORVANT_BUILD_DIR CXX_COMPILER SCRATCH_DIR
set -eu
source=$1 build=$2 compiler=$3 scratch=$4
rm -rf "$scratch"
mkdir -p "$scratch"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for use in package subdirectory fetch; do
  cmake -S "$source/tests/consumer" -B "$scratch/$use" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DKORVANT_USE=$use -DKORVANT_SOURCE="$source" -DCMAKE_PREFIX_PATH="$scratch/prefix" >/dev/null
  cmake --build "$scratch/$use" >/dev/null
  printf '%s: ' "$use"
  "$scratch/$use/consumer"
done
if command -v pkg-config >/dev/null; then
  flags=$(PKG_CONFIG_PATH="$scratch/prefix/share/pkgconfig" pkg-config --cflags korvant)
  # shellcheck disable=SC2086 # the flags are words
  "$compiler" -std=c++20 -Wall -Wextra -Wpedantic -Werror $flags "$source/tests/consumer/consumer.cpp" \
    -o "$scratch/pkg-config-consumer"
  printf 'pkg-config (%s): ' "$flags"
  "$scratch/pkg-config-consumer"
fi
[ -f "$scratch/prefix/share/doc/korvant/LICENSE" ] || { echo "the licence is not installed"; exit 1; }
