#!/bin/sh
# The object of tests/startup_objects.cpp has no start-up code: no
# .init_array (or .ctors) section, so no constructor and no atexit
# registration of a destructor; and each container lies in .bss, zeroed
# memory that costs no flash for its first value.
# usage: startup_check.sh OBJDUMP NM OBJECT
objdump=$1 nm=$2 object=$3
status=0
if "$objdump" -h "$object" | grep -E '\.(init_array|ctors)' ; then
  echo "FAILED: start-up code in $object"
  status=1
fi
for name in pending linear_graph indexed_graph sparse_graph work checked_graph; do
  kind=$("$nm" -C "$object" | awk -v n="startup::$name" '$3 == n { print $2 }')
  if [ "$kind" != B ] && [ "$kind" != b ]; then
    echo "FAILED: startup::$name is '${kind:-absent}', not in .bss"
    status=1
  else
    echo "startup::$name in .bss"
  fi
done
exit $status
