#!/bin/sh
# Shows that the hand-off queue's stress test can fail: builds it with
# ThreadSanitizer against a copy of the headers with one bug planted, and
# expects a failure. BUG is "publish" (the producer publishes an item with a
# relaxed store, not a release), "observe" (the consumer reads the
# producer's index without acquire), "run" (the producer publishes a run of
# items with a relaxed store) or "in_place" (the producer publishes a run it
# filled in place with a relaxed store). Exits 0 when the planted bug was
# caught.
# usage: tests/spsc_planted_bug.sh [publish|observe|run|in_place]
set -eu
cd "$(dirname "$0")/.."
bug=${1:-publish}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R include "$work/include"
header="$work/include/korvant/spsc_queue.hpp"
case $bug in
publish) from='producer_.tail.store(next(tail), std::memory_order_release)'
         to='producer_.tail.store(next(tail), std::memory_order_relaxed)' ;;
observe) from='consumer_.tail_seen = producer_.tail.load(std::memory_order_acquire)'
         to='consumer_.tail_seen = producer_.tail.load(std::memory_order_relaxed)' ;;
run) from='producer_.tail.store(forward(tail, count), std::memory_order_release)'
     to='producer_.tail.store(forward(tail, count), std::memory_order_relaxed)' ;;
in_place) from='producer_.tail.store(forward(tail, taken), std::memory_order_release)'
          to='producer_.tail.store(forward(tail, taken), std::memory_order_relaxed)' ;;
*) echo "unknown bug: $bug" >&2; exit 2 ;;
esac
test='HandOff/AtCreation.NumbersArriveInOrder*'
[ "$bug" = run ] && test='HandOff/AtCreation.RunsArriveInOrder*'
[ "$bug" = in_place ] && test='HandOff/AtCreation.RunsInPlaceArriveInOrder*'
grep -qF "$from" "$header" || { echo "the line to plant the bug in is gone: $from" >&2; exit 2; }
sed -i "s|$from|$to|" "$header"
g++ -std=c++20 -O1 -g -fsanitize=thread -I"$work/include" tests/spsc_stress_test.cpp \
  -lgtest -lgtest_main -pthread -o "$work/stress"
if KORVANT_STRESS_ITEMS=20000 TSAN_OPTIONS=halt_on_error=1 "$work/stress" \
  --gtest_filter="$test" >"$work/log" 2>&1; then
  echo "FAILED: the stress test passed with the $bug bug planted"
  exit 1
fi
grep -m1 -E 'WARNING: ThreadSanitizer|Failure' "$work/log" || true
echo "the $bug bug was caught"
