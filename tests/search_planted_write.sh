#!/bin/sh
# Shows that the test of two threads searching one const graph can fail:
# builds it with ThreadSanitizer against a copy of the headers in which a
# search of a const graph writes the graph's marks after all, as every search
# once did, and expects ThreadSanitizer to report the race. Exits 0 when the
# planted write was caught.
# usage: tests/search_planted_write.sh
set -eu
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R include "$work/include"
header="$work/include/korvant/workspace.hpp"
from='if constexpr (!std::is_const_v<std::remove_reference_t<decltype(g)>>) {'
to='if constexpr (true) {'
writable='const_cast<std::remove_cvref_t<decltype(g)>\&>(g)'
from_clear='g.clear_all_marks();'
to_clear="$writable.clear_all_marks();"
from_mark='g.mark_at(work.order_'
to_mark="$writable.mark_at(work.order_"
for line in "$from" "$from_clear" "$from_mark"; do
  grep -qF "$line" "$header" || { echo "the line to plant the write in is gone: $line" >&2; exit 2; }
done
sed -i "s|$from|$to|; s|$from_clear|$to_clear|; s|$from_mark|$to_mark|" "$header"
g++ -std=c++20 -O1 -g -fsanitize=thread -I"$work/include" -Itests tests/concurrent_search_test.cpp \
  -lgtest -lgtest_main -pthread -o "$work/shared"
if TSAN_OPTIONS=halt_on_error=1 "$work/shared" --gtest_filter='SharedGraph/AtCreation.*' >"$work/log" 2>&1; then
  echo "FAILED: the test of searches from two threads passed with the write planted"
  exit 1
fi
grep -m1 -E 'WARNING: ThreadSanitizer|Failure' "$work/log" || true
echo "the planted write was caught"
