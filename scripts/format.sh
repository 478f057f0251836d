#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format: every tracked .h/.cpp
# below Source/, Tests/, Benchmarks/, Fuzz/ and Tools/, or only the files
# named on the command line.
#   scripts/format.sh                 format in place
#   scripts/format.sh --check [files] list the files that differ; exit 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi

if ! command -v clang-format >/dev/null; then
    echo "format.sh: clang-format is not installed" >&2
    exit 2
fi

if [ "$#" -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(git ls-files -- 'Source/*.h' 'Source/*.cpp' 'Tests/*.h' 'Tests/*.cpp' \
        'Benchmarks/*.h' 'Benchmarks/*.cpp' 'Fuzz/*.h' 'Fuzz/*.cpp' 'Tools/*.h' 'Tools/*.cpp')
fi
[ "${#files[@]}" -gt 0 ] || exit 0

if [ "$check" -eq 0 ]; then
    clang-format -i -- "${files[@]}"
    exit 0
fi

# One clang-format for many files (a process a file took minutes on a loaded
# machine); each file that would change is named once.
differ=$(printf '%s\0' "${files[@]}" |
         xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run -Werror 2>&1 >/dev/null |
         sed -nE 's/^(.+):[0-9]+:[0-9]+: (error|warning): code should be clang-formatted.*/\1/p' |
         sort -u) || true
[ -z "$differ" ] && exit 0
printf '%s\n' "$differ"
exit 1
