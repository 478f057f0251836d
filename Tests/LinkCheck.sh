#!/usr/bin/env bash
# Fails when a layer's library uses a function or variable that only a
# library above it defines. Arguments: the libraries, from the bottom layer up.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
libraries=("$@")
count=${#libraries[@]}
for ((i = 0; i < count; ++i)); do
    nm -g --defined-only "${libraries[$i]}" | awk 'NF == 3 { print $3 }' | sort -u >"$work/defined$i"
    nm -g -u "${libraries[$i]}" | awk 'NF == 2 && $1 == "U" { print $2 }' | sort -u >"$work/used$i"
done
crossings=0
: >"$work/below"
for ((i = 0; i < count; ++i)); do
    # What this layer or one below it defines is no crossing, whoever else
    # defines it too (inline functions and templates are in many).
    sort -u "$work/below" "$work/defined$i" -o "$work/below"
    comm -23 "$work/used$i" "$work/below" >"$work/outside$i"
    for ((j = i + 1; j < count; ++j)); do
        comm -12 "$work/outside$i" "$work/defined$j" >"$work/crossing"
        if [ -s "$work/crossing" ]; then
            echo "$(basename "${libraries[$i]}") uses from $(basename "${libraries[$j]}"):"
            c++filt <"$work/crossing" | sed 's/^/    /'
            crossings=$((crossings + $(wc -l <"$work/crossing")))
        fi
    done
done
if [ "$crossings" -gt 0 ]; then
    echo "$crossings use(s) cross the layers upwards"
    exit 1
fi
echo "No library uses one above it"
