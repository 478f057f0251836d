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

status=0
for file in "${files[@]}"; do
    if ! clang-format -- "$file" | cmp -s - "$file"; then
        echo "$file"
        status=1
    fi
done
exit "$status"
