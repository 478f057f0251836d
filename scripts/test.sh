#!/usr/bin/env bash
# Builds the configurations and runs every test headless: the development
# configuration under AddressSanitizer and UBSan, then the final one, then the
# network tests under ThreadSanitizer, then every folder as one file (syntax
# only), then the fuzz targets within a shared time budget when clang is
# available. Prints the time of each stage and the
# total at the end, also when a stage fails.
#
# VANTORIN_JOBS         parallel compilations, test runs and fuzz runs (nproc)
# VANTORIN_FUZZ_BUDGET  seconds for the whole fuzz stage, shared among the
#                       targets (120; 0 skips the fuzz stage)
# VANTORIN_FUZZ_FLOOR   seconds every target runs at least (15), so a new
#                       target is exercised however many there are
# VANTORIN_FUZZ_RUNS    most inputs a target runs (500000)
# VANTORIN_FUZZ_TIMEOUT seconds one input may take before its target fails (10)
set -euo pipefail
cd "$(dirname "$0")/.."

run_start=$SECONDS
stage_names=()
stage_seconds=()
stage=""
stage_start=0

stage_cpu=()
stage_cpu_start=0

minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
# Whole seconds of processor time (user and system) the finished child
# processes have used: on a busy machine it tells a slow stage from a slow
# machine.
cpu_seconds() {
    local fields
    read -r -a fields < <(sed 's/.*) //' /proc/$$/stat)
    # cutime and cstime, the 16th and 17th fields, counted after the name.
    echo $(((fields[13] + fields[14]) / $(getconf CLK_TCK)))
}
begin_stage() {
    stage=$1
    stage_start=$SECONDS
    stage_cpu_start=$(cpu_seconds)
    echo "=== $stage"
}
end_stage() {
    local took=$((SECONDS - stage_start)) cpu=$(($(cpu_seconds) - stage_cpu_start))
    stage_names+=("$stage")
    stage_seconds+=("$took")
    stage_cpu+=("$cpu")
    echo "=== $stage: $(minutes "$took") (processor $(minutes "$cpu"))"
    stage=""
}
print_times() {
    # A stage cut short by a failure is listed with the time it had taken.
    [ -z "$stage" ] || end_stage
    echo "--- Stage times (wall, processor)"
    local i cpu=0
    for i in "${!stage_names[@]}"; do
        printf '%-12s %7s %7s\n' "${stage_names[$i]}" "$(minutes "${stage_seconds[$i]}")" \
            "$(minutes "${stage_cpu[$i]}")"
        cpu=$((cpu + stage_cpu[i]))
    done
    printf '%-12s %7s %7s\n' "total" "$(minutes $((SECONDS - run_start)))" "$(minutes "$cpu")"
}
trap print_times EXIT
status=0
# The failed checks and tests of every configuration, listed again at the very
# end, where a reader of a long log looks first.
failed_names=()

begin_stage "set-up"
scripts/setup.sh test
# The tree stays formatted with the root .clang-format.
if ! unformatted=$(scripts/format.sh --check); then
    echo "These files are not formatted (run scripts/format.sh):"
    printf '    %s\n' $unformatted
    failed_names+=("format: scripts/format.sh --check")
    status=1
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 VANTORIN_ASSERT=continue
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1}
jobs=${VANTORIN_JOBS:-$(nproc)}
fuzz_budget=${VANTORIN_FUZZ_BUDGET:-120}
fuzz_floor=${VANTORIN_FUZZ_FLOOR:-15}
# A fixed seed and a cap on the runs keep a fuzz run repeatable: a slower
# machine runs a prefix of the same inputs.
fuzz_runs=${VANTORIN_FUZZ_RUNS:-500000}
mkdir -p build
end_stage

passed=0
failed=0
for preset in dev final tsan; do
    begin_stage "$preset build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
    end_stage

    begin_stage "$preset tests"
    # A test that fails is run once more before it counts as failed: on a
    # loaded machine LeakSanitizer's exit-time scan can itself crash while a
    # driver thread winds down. Every test that needed the second run is
    # listed, so a flaky test stays visible.
    ctest --preset "$preset" -j"$jobs" --repeat until-pass:2 2>&1 | tee "build/ctest-$preset.log" || true
    end_stage
    # A failed run's status follows the dots after "***" (a test's own
    # name may well contain "Failed").
    retried=$(grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: [^ ]+ \.+.*\*\*\*(Failed|Exception|Timeout)" \
        "build/ctest-$preset.log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' | sort -u || true)
    if [ -n "$retried" ]; then
        echo "$preset: failed once and ran again:"
        echo "$retried" | sed 's/^/    /'
        # The whole match must end alike at any load: a test of the label
        # "determinism" that needed its second run has failed.
        held=$(ctest --preset "$preset" -N -L determinism |
            sed -nE 's/^ *Test +#[0-9]+: ([^ ]+)$/\1/p' || true)
        while IFS= read -r name; do
            if [ -n "$name" ] && grep -qxF -- "$name" <<<"$held"; then
                failed_names+=("$preset: $name (failed its first run)")
                status=1
            fi
        done <<<"$retried"
    fi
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
    if [ "$f" -ne 0 ]; then
        status=1
        while IFS= read -r line; do
            failed_names+=("$preset: $line")
        done < <(sed -n '/The following tests FAILED:/,$p' "build/ctest-$preset.log" |
                 grep -E '^[[:space:]]+[0-9]+ - ' | sed -E 's/^[[:space:]]+//')
    fi
done

# Each folder compiles in batches of a few files; compiled whole, syntax only,
# it shows a file-local name defined twice before a new batch pairs the two.
begin_stage "folder names"
if ! VANTORIN_JOBS=$jobs scripts/folder-names.sh build/final; then
    failed_names+=("folder names: scripts/folder-names.sh build/final")
    status=1
fi
end_stage

if command -v clang++ >/dev/null && [ "$fuzz_budget" -gt 0 ] && ls Fuzz/*.cpp >/dev/null 2>&1; then
    begin_stage "fuzz build"
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j"$jobs"
    end_stage

    begin_stage "fuzz runs"
    targets=()
    for target in build/fuzz/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] && targets+=("$target")
    done
    count=${#targets[@]}
    if [ "$count" -gt 0 ]; then
        # The targets run side by side, one a core, and share the budget.
        slots=$((jobs < count ? jobs : count))
        seconds=$((fuzz_budget * slots / count))
        [ "$seconds" -ge "$fuzz_floor" ] || seconds=$fuzz_floor
        echo "$count targets, $slots at a time, ${seconds}s each (at most $fuzz_runs inputs)"
        declare -A pids=()
        # The targets also live with the leaks of the libraries they parse
        # with (scripts/fuzz-lsan.supp), on top of the tests' list.
        cat scripts/lsan.supp scripts/fuzz-lsan.supp >build/fuzz/lsan.supp
        for target in "${targets[@]}"; do
            while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do sleep 1; done
            name=$(basename "$target")
            # Absolute: a target may change its working directory.
            LSAN_OPTIONS="suppressions=$PWD/build/fuzz/lsan.supp" \
                scripts/fuzz-target.sh "$target" "$seconds" "$fuzz_runs" \
                "$PWD/build/fuzz/corpus/$name" "$PWD/build/fuzz/$name.log" &
            pids[$name]=$!
        done
        for target in "${targets[@]}"; do
            name=$(basename "$target")
            if wait "${pids[$name]}"; then
                executed=$(grep -oE "stat::number_of_executed_units: *[0-9]+" "build/fuzz/$name.log" |
                           grep -oE "[0-9]+$" || echo "?")
                echo "$name: passed ($executed inputs)"
            else
                tail -40 "build/fuzz/$name.log"
                # The failing input, kept beside the log by fuzz-target.sh.
                kept=$(grep -aoE "Test unit written to .*" "build/fuzz/$name.log" | tail -1 |
                       sed 's/^Test unit written to //' || true)
                echo "$name: FAILED${kept:+ (the input is kept in $kept)}"
                failed_names+=("fuzz: $name (build/fuzz/$name.log${kept:+; input $kept})")
                status=1
            fi
        done
    fi
    end_stage
fi
if [ ${#failed_names[@]} -gt 0 ]; then
    echo "Failed tests:"
    printf '    %s\n' "${failed_names[@]}"
fi
echo "Total: $passed passed, $failed failed"
exit $status
