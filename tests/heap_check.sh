#!/bin/sh
# Checks that a program makes no heap allocation of its own: it must call the
# allocator (malloc and its kin, which operator new calls too) no more often
# than an empty main built and linked the same way. Calls are counted under
# callgrind, which sees them in static programs too. With --memcheck,
# valgrind must also find no memory error in a run (a static C library gives
# it false alarms, so static programs are checked by their dynamic builds).
# usage: heap_check.sh [--memcheck] PROGRAM EMPTY_MAIN
set -eu
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

allocator_calls() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$1" >/dev/null 2>&1
  awk '
    /^c?fn=\(/ {
      id = $1; sub(/^c?fn=/, "", id)
      if (NF > 1) { name = $2; names[id] = name }
      if ($0 ~ /^cfn=/) callee = id
    }
    /^calls=/ {
      split($1, count, "=")
      if (names[callee] ~ /^(malloc|calloc|realloc|aligned_alloc|posix_memalign|memalign|valloc)$/) total += count[2]
    }
    END { print total + 0 }' "$scratch/out"
}

if [ "$1" = --memcheck ]; then
  shift
  if ! report=$(valgrind --error-exitcode=3 "$1" 2>&1 >/dev/null); then
    echo "valgrind found errors in $1:"
    echo "$report"
    exit 1
  fi
fi
program=$(allocator_calls "$1")
floor=$(allocator_calls "$2")
echo "allocator calls: $1: $program, empty main built the same way: $floor"
[ "$program" -le "$floor" ]
