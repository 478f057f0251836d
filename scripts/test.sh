#!/usr/bin/env bash
# Builds both configurations and runs every test headless: the development
# configuration under AddressSanitizer and UBSan, then the final one, then the
# fuzz targets for a bounded time when clang is available.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 VANTORIN_ASSERT=continue
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)
fuzz_seconds=${VANTORIN_FUZZ_SECONDS:-60}
# A fixed seed and a cap on the runs keep a fuzz stage repeatable: a slower
# machine runs a prefix of the same inputs.
fuzz_runs=${VANTORIN_FUZZ_RUNS:-500000}

status=0
passed=0
failed=0
mkdir -p build
for preset in dev final; do
    echo "=== $preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
    echo "=== $preset: test"
    ctest --preset "$preset" -j"$jobs" 2>&1 | tee "build/ctest-$preset.log" || true
    summary=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "build/ctest-$preset.log" | tail -1)
    if [ -z "$summary" ]; then
        echo "$preset: no test summary"
        status=1
        continue
    fi
    f=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    t=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/')
    passed=$((passed + t - f))
    failed=$((failed + f))
    [ "$f" -eq 0 ] || status=1
done

if command -v clang++ >/dev/null && [ "$fuzz_seconds" -gt 0 ] && ls Fuzz/*.cpp >/dev/null 2>&1; then
    echo "=== fuzz: build"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j"$jobs"
    for target in build/fuzz/fuzz_*; do
        [ -x "$target" ] || continue
        name=$(basename "$target")
        # Absolute: a target may change its working directory.
        corpus=$PWD/build/fuzz/corpus/$name
        mkdir -p "$corpus"
        echo "=== fuzz: $name for ${fuzz_seconds}s"
        if ! "$target" -seed=1 -runs="$fuzz_runs" -max_total_time="$fuzz_seconds" -print_final_stats=1 "$corpus" > "$PWD/build/fuzz/$name.log" 2>&1; then
            tail -40 "build/fuzz/$name.log"
            echo "$name: FAILED"
            status=1
        else
            grep -E "stat::number_of_executed_units" "build/fuzz/$name.log" || true
            echo "$name: passed"
        fi
    done
fi
echo "Total: $passed passed, $failed failed"
exit $status
