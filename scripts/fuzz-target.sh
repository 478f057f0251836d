#!/usr/bin/env bash
# Runs one libFuzzer target as the fuzz stage of scripts/test.sh does: with a
# seed of its own (the same on every run), at most RUNS inputs, for at most
# SECONDS, on the corpus folder CORPUS (made when missing), its output in LOG.
# The exit status is the target's.
#
# libFuzzer looks at its total time only between inputs: one input that never
# ends would hold the stage for libFuzzer's own limit of twenty minutes. An
# input that takes longer than VANTORIN_FUZZ_TIMEOUT seconds (10, where the
# targets' inputs take milliseconds) fails the target instead, and is kept as
# a "timeout-" file like a crashing one.
#
# The input that fails a target is kept beside LOG, named after the target
# (TARGET-crash-..., -timeout-..., -leak-...), and the log's "Test unit
# written to" line names it: libFuzzer's own choice, the working folder, is
# the clone's root in CI.
#
# usage: fuzz-target.sh TARGET SECONDS RUNS CORPUS LOG
set -u
if [ $# -ne 5 ]; then
    echo "usage: $0 TARGET SECONDS RUNS CORPUS LOG" >&2
    exit 2
fi
target=$1
seconds=$2
runs=$3
corpus=$4
log=$5
timeout=${VANTORIN_FUZZ_TIMEOUT:-10}
name=$(basename "$target")
mkdir -p "$corpus"
# Absolute: a target may change its working directory.
artifacts=$(cd "$(dirname "$log")" && pwd) || exit 2
seed=$(($(printf '%s' "$name" | cksum | cut -d' ' -f1) % 1000000 + 1))
exec "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -timeout="$timeout" \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "$corpus" >"$log" 2>&1
