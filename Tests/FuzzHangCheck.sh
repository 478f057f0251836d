#!/usr/bin/env bash
# A fuzz target that meets an input that never ends must fail, and soon: the
# fuzz stage's time budget holds only between inputs. Builds a target that
# hangs on any input starting with 'H', gives it such a seed, runs it as the
# fuzz stage does (scripts/fuzz-target.sh, two seconds) and passes when the
# run ends by itself with a failure before the guard's LIMIT seconds, and the
# input is kept beside the run's log (the stage keeps its logs in the build
# folder), its path named in the log, and not in the working folder (for CI,
# the clone).
# Skipped (77) without clang's libFuzzer.
#
# usage: FuzzHangCheck.sh LIMIT
set -u
limit=${1:-60}
command -v clang++ >/dev/null || exit 77
runner=$(cd "$(dirname "$0")/.." && pwd)/scripts/fuzz-target.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The stage runs from the clone's root; its build folder is elsewhere.
mkdir -p "$work/clone" "$work/build"
cd "$work/clone"
cat >"$work/hang.cpp" <<'CPP'
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    volatile int spin = 0;
    if (size >= 1 && data[0] == 'H')
        for (;;) spin = spin + 1;
    return 0;
}
CPP
clang++ -fsanitize=fuzzer -O1 "$work/hang.cpp" -o "$work/fuzz_Hang" 2>"$work/build.log" || {
    cat "$work/build.log"
    exit 77
}
mkdir -p "$work/corpus"
printf 'Hang' >"$work/corpus/seed"
start=$SECONDS
timeout -k 5 "$limit" "$runner" "$work/fuzz_Hang" 2 100000 "$work/corpus" \
    "$work/build/run.log"
status=$?
took=$((SECONDS - start))
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "The hanging target was still running after ${limit}s (it had 2s)."
    exit 1
fi
if [ "$status" -eq 0 ]; then
    echo "The hanging target passed."
    tail -5 "$work/build/run.log"
    exit 1
fi
echo "The hanging target failed after ${took}s (status $status):"
grep -a "timeout" "$work/build/run.log" | head -2
left=$(find "$work/clone" -type f)
if [ -n "$left" ]; then
    echo "Left in the working folder:"
    echo "$left"
    exit 1
fi
kept=$(find "$work/build" -type f -name 'fuzz_Hang-timeout-*' | head -1)
if [ -z "$kept" ]; then
    echo "No fuzz_Hang-timeout- input in $work/build."
    exit 1
fi
if ! grep -aqF "Test unit written to $kept" "$work/build/run.log"; then
    echo "The log does not name $kept:"
    grep -a "Test unit written" "$work/build/run.log"
    exit 1
fi
echo "The input is kept in $kept."
exit 0
