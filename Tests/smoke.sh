#!/usr/bin/env bash
# Runs the program headless for a few seconds, sends it SIGINT and expects it
# to end by itself with status 0 and without any sanitizer report.
# With SCREENSHOT the program also saves its last frame there as a PNG.
# SMOKE_ALSOFT_DRIVERS replaces OpenAL's silent output (a name OpenAL does not
# know leaves it without a device); SMOKE_EXPECT is a pattern the log must hold.
# Usage: Tests/smoke.sh PROGRAM [SECONDS [SCREENSHOT]]
set -u
program=$1
seconds=${2:-3}
screenshot=${3:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# The settings file goes to a folder of its own, never the user's.
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=${SMOKE_ALSOFT_DRIVERS:-null}
log=$home/log
if [ -n "$screenshot" ]; then
    rm -f "$screenshot"
    export VANTORIN_SCREENSHOT=$screenshot
fi

"$program" >"$log" 2>&1 &
pid=$!
# Start counting once the program catches SIGINT (its handler is in place;
# until then a background job of this script ignores the signal), however
# slowly a loaded machine starts it.
for _ in $(seq 600); do
    kill -0 "$pid" 2>/dev/null || break
    caught=$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    if [ -n "$caught" ] && (( (16#$caught >> 1) & 1 )); then break; fi
    sleep 0.1
done
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "FAILED: the program ended by itself (status $?) before SIGINT"
    cat "$log"
    exit 1
fi
kill -INT "$pid"
for _ in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    echo "FAILED: the program did not end within 20 s of SIGINT"
    cat "$log"
    exit 1
fi
wait "$pid"
status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
    echo "FAILED: exit status $status"
    exit 1
fi
if grep -q -E 'Sanitizer|runtime error' "$log"; then
    echo "FAILED: sanitizer report"
    exit 1
fi
if [ -n "${SMOKE_EXPECT:-}" ] && ! grep -q -E "$SMOKE_EXPECT" "$log"; then
    echo "FAILED: the log does not hold: $SMOKE_EXPECT"
    exit 1
fi
if [ -n "$screenshot" ] && [ ! -s "$screenshot" ]; then
    echo "FAILED: no screenshot in $screenshot"
    exit 1
fi
echo "passed: ended with status 0 after SIGINT"
