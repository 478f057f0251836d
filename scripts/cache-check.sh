#!/usr/bin/env bash
# Checks that the compiler cache serves a second clone: clones the current
# commit into two temporary folders, builds the development configuration in
# the first, then in the second, and prints ccache's hit rate for the second.
# Fails below VANTORIN_CACHE_MIN_HITS percent (default 90).
#
# The cache is a fresh one of its own (CCACHE_DIR in the temporary folder), so
# the counts are this check's alone even while others compile on the machine.
# VANTORIN_KEEP=1 keeps the folders for a look at what missed.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v ccache >/dev/null || { echo "ccache is not installed"; exit 1; }
source_repo=$PWD
commit=$(git rev-parse HEAD)
jobs=${VANTORIN_JOBS:-$(nproc)}
minimum=${VANTORIN_CACHE_MIN_HITS:-90}
work=$(mktemp -d "${TMPDIR:-/tmp}/vantorin-cache-XXXXXX")
if [ "${VANTORIN_KEEP:-0}" = 1 ]; then
    echo "Keeping $work"
else
    trap 'rm -rf "$work"' EXIT
fi
export CCACHE_DIR=$work/ccache

build() {
    local folder=$1 start=$SECONDS
    git clone -q --no-checkout "$source_repo" "$folder"
    git -C "$folder" checkout -q --detach "$commit"
    if ! (cd "$folder" && cmake --preset dev >"$folder/configure.log" 2>&1 &&
          cmake --build --preset dev -j"$jobs" >"$folder/build.log" 2>&1); then
        tail -30 "$folder/configure.log" "$folder/build.log" 2>/dev/null
        echo "The build in $folder failed"
        return 1
    fi
    echo "Built ${commit:0:10} in $folder in $((SECONDS - start)) s"
}

build "$work/first"
ccache --zero-stats >/dev/null
build "$work/second"

stats=$(ccache --print-stats)
count() { echo "$stats" | awk -v key="$1" '$1 == key { print $2 }'; }
hits=$(( $(count direct_cache_hit) + $(count preprocessed_cache_hit) ))
misses=$(count cache_miss)
total=$((hits + misses))
if [ "$total" -eq 0 ]; then
    echo "No compilation went through ccache"
    exit 1
fi
rate=$((100 * hits / total))
echo "Second clone: $hits of $total compilations hit the cache ($rate%)"
if [ "$rate" -lt "$minimum" ]; then
    echo "Below $minimum%"
    exit 1
fi
