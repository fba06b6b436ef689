#!/bin/sh
# The Windows program under wine: the 38 lines with CR LF line ends and status
# 0; with standard output a file opened for reading only, the device error's
# report (its line ends CR LF too) and status 1.
# usage: windows_program_check.sh WINE PROGRAM EXPECTED_OUTPUT
set -u
wine=$1
program=$2
expected=$3
export WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
# A first run may set up wine's prefix, and say so on standard error.
"$wine" "$program" >/dev/null 2>&1

sed 's/$/\r/' "$expected" >"$scratch/expected"
"$wine" "$program" >"$scratch/out" 2>"$scratch/err"
status=$?
[ "$status" -eq 0 ] || fail "status $status after a normal run"
cmp -s "$scratch/out" "$scratch/expected" || fail "output differs from the expected lines with CR LF ends"
[ "$(wc -c <"$scratch/out")" -eq 1011 ] || fail "$(wc -c <"$scratch/out") bytes, not 1,011"
[ -s "$scratch/err" ] && fail "standard error: $(cat "$scratch/err")"

: >"$scratch/read-only"
"$wine" "$program" 1<"$scratch/read-only" 2>"$scratch/err"
status=$?
[ "$status" -eq 1 ] || fail "status $status after a failed write"
printf '\r\nraised KORVANT.TEXT_IO.DEVICE_ERROR : korvant.cpp:N write failed: REASON\r\n' >"$scratch/report-form"
sed -e 's/korvant\.cpp:[0-9]*/korvant.cpp:N/' -e 's/write failed: [^\r]*/write failed: REASON/' \
  "$scratch/err" >"$scratch/report"
cmp -s "$scratch/report" "$scratch/report-form" || fail "report: $(od -c "$scratch/err" | head -5)"

[ $failed -eq 0 ] && echo "the program under wine: 1,011 bytes with CR LF, and the report with CR LF"
exit $failed
