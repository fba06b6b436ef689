#!/bin/sh
# An unoptimised object file of korvant's containers and searches, built with
# the include directory given by its absolute path as a build system gives
# it, holds no path to korvant's headers and no name of a korvant function:
# the places of raises name their header by its base name alone.
# usage: image_strings_check.sh CXX SOURCE_DIR
set -eu
cxx=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$cxx" -std=c++20 -O0 -fno-exceptions -fno-rtti -c -I"$source/include" "$source/tests/image_unit.cpp" \
  -o "$scratch/image.o"
strings -a "$scratch/image.o" >"$scratch/strings"
if grep -n -e '/include/korvant' -e 'korvant::' "$scratch/strings"; then
  echo "FAILED: the object file keeps a build path or a korvant function's name"
  exit 1
fi
grep -q 'queue.hpp' "$scratch/strings" || { echo "FAILED: no place names its header"; exit 1; }
echo "no build path and no function name among $(wc -l <"$scratch/strings") strings"
