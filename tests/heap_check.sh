#!/bin/sh
# Checks that a program makes no heap allocation of its own: under valgrind it
# must allocate no more often than an empty main linked with the same runtime,
# and it must show no memory error.
# usage: heap_check.sh PROGRAM EMPTY_MAIN
set -eu
allocations() {
  report=$(valgrind --error-exitcode=3 "$1" 2>&1 >/dev/null) || {
    echo "valgrind found errors in $1:"; echo "$report"; exit 1
  }
  echo "$report" | sed -n 's/.*total heap usage: \([0-9,]*\) allocs.*/\1/p' | tr -d ,
}
program=$(allocations "$1")
floor=$(allocations "$2")
echo "heap allocations: $1: $program, empty main: $floor"
[ -n "$program" ] && [ "$program" -le "$floor" ]
