#!/usr/bin/env bash
# Starts COPIES copies of a test program at once and waits for all of them.
# Each copy loads the machine for the others and reads the same data files
# while they run, so a test whose outcome depends on its process's timing
# fails in some copy. Passes only when every copy passed; shows what each
# failed copy reported.
#
# usage: many-at-once.sh COPIES PROGRAM [ARGUMENT...]
set -u
if [ $# -lt 2 ] || ! [ "$1" -gt 0 ] 2>/dev/null; then
    echo "usage: $0 COPIES PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
copies=$1
shift
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

pids=()
for i in $(seq "$copies"); do
    "$@" >"$logs/$i.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in $(seq "$copies"); do
    if ! wait "${pids[$((i - 1))]}"; then
        failed=$((failed + 1))
        echo "--- copy $i of $copies failed:"
        grep -E -A8 ': Failure$' "$logs/$i.log" | head -n 60
        grep -E '^\[  FAILED  \] [^ ]+\.' "$logs/$i.log" | sort -u
    fi
done
echo "$((copies - failed)) of $copies copies passed"
[ "$failed" -eq 0 ]
