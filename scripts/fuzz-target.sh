#!/usr/bin/env bash
# Runs one libFuzzer target as the fuzz stage of scripts/test.sh does: with a
# seed of its own (the same on every run), at most RUNS inputs, for at most
# SECONDS, on the corpus folder CORPUS (made when missing), its output in LOG.
# The exit status is the target's.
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
name=$(basename "$target")
mkdir -p "$corpus"
seed=$(($(printf '%s' "$name" | cksum | cut -d' ' -f1) % 1000000 + 1))
exec "$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    "$corpus" >"$log" 2>&1
