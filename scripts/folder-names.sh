#!/usr/bin/env bash
# Compiles each folder of a configured build as one file, syntax only. The
# builds compile a folder in batches of a few files (unity builds), so a
# file-local name defined in two of its files, or one that hides a name that
# another file's headers use, breaks the build only once those files share a
# batch, which any added file can bring about. This finds it at once; it
# costs a few processor minutes (no code is generated).
#
# scripts/folder-names.sh BUILD_FOLDER
#   BUILD_FOLDER  a configured build (its compile_commands.json gives each
#                 folder's compiler and flags), e.g. build/final
# VANTORIN_JOBS   folders compiled side by side (nproc)
set -euo pipefail
build=${1:?usage: scripts/folder-names.sh BUILD_FOLDER}
commands=$build/compile_commands.json
[ -f "$commands" ] || { echo "$commands is missing: configure $build first"; exit 1; }
jobs=${VANTORIN_JOBS:-$(nproc)}
work=$(cd "$build" && pwd)/folder-names
rm -rf "$work"
mkdir -p "$work"

# Each target that compiles in batches, with the folder of its batches and
# its first batch's working folder and command (CMake writes one field a
# line), tab separated, the command's JSON escapes undone.
awk '
    /^ *"directory": / { sub(/^ *"directory": "/, ""); sub(/",$/, ""); directory = $0 }
    /^ *"command": /   { sub(/^ *"command": "/, ""); sub(/",$/, ""); command = $0 }
    /^ *"file": .*\/CMakeFiles\/[^\/]+\.dir\/Unity\/unity_0_cxx\.cxx"/ {
        file = $0
        sub(/^ *"file": "/, "", file)
        sub(/\/unity_0_cxx\.cxx".*/, "", file)
        target = file
        sub(/.*\/CMakeFiles\//, "", target)
        sub(/\.dir\/Unity$/, "", target)
        gsub(/\\\\/, "\001", command)
        gsub(/\\"/, "\"", command)
        gsub(/\001/, "\\", command)
        print target "\t" file "\t" directory "\t" command
    }' "$commands" >"$work/targets"

check() {
    local target=$1 unity=$2 directory=$3 command=$4
    local batches=("$unity"/unity_*_cxx.cxx)
    [ "${#batches[@]}" -gt 1 ] || return 0
    local whole=$work/$target.cxx
    # The batches' includes in their order: every file of the folder.
    printf '%s\n' "${batches[@]}" | sort -V | xargs cat >"$whole"
    command=$(sed -E 's# -o [^ ]+##; s# -M(D|MD)( |$)# #g; s# -M[TF] [^ ]+##g; s# -c [^ ]+$##' \
        <<<"$command")
    (cd "$directory" && eval "$command -fsyntax-only $(printf '%q' "$whole")") \
        >"$work/$target.log" 2>&1
}

failed=()
declare -A pids=()
names=()
while IFS=$'\t' read -r target unity directory command; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
    check "$target" "$unity" "$directory" "$command" &
    pids[$target]=$!
    names+=("$target")
done <"$work/targets"
for target in "${names[@]}"; do
    wait "${pids[$target]}" || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    for target in "${failed[@]}"; do
        echo "--- $target, all its files as one:"
        grep -E "error|note: .*(previous|candidates)" "$work/$target.log" | head -20
    done
    echo "File-local names clash within a folder (rename one of each): ${failed[*]}"
    exit 1
fi
echo "${#names[@]} folders compile as one file each"
