#!/bin/sh
# Installs korvant and builds the consumer project from the installed package,
# with add_subdirectory and with FetchContent, as a machine with CMake and a
# C++20 compiler alone would: the Unix Makefiles generator, and GoogleTest,
# Boost and Google Benchmark hidden from every configure.
# usage: without_test_tools.sh KORVANT_SOURCE CXX_COMPILER SCRATCH_DIR
set -eu
source=$1 compiler=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Boost=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
# The README's install route.
# shellcheck disable=SC2086 # the options are words
cmake -S "$source" -B "$scratch/korvant" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" \
  -DKORVANT_BUILD_TESTS=OFF $hidden >/dev/null
cmake --install "$scratch/korvant" --prefix "$scratch/prefix" >/dev/null
for use in package subdirectory fetch; do
  # shellcheck disable=SC2086
  cmake -S "$source/tests/consumer" -B "$scratch/$use" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$compiler" \
    -DKORVANT_USE=$use -DKORVANT_SOURCE="$source" -DCMAKE_PREFIX_PATH="$scratch/prefix" $hidden >/dev/null
  cmake --build "$scratch/$use" >/dev/null
  printf '%s, without test tools: ' "$use"
  "$scratch/$use/consumer"
done
