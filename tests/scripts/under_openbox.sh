#!/usr/bin/env bash
# Runs a program on a desktop as users have it: Xvfb with the openbox window
# manager, so windows get frames, stacking and focus from a real manager.
# Usage: tests/scripts/under_openbox.sh PROGRAM [ARGS...]   (exit 77: no X tools here)
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    for tool in xvfb-run openbox xprop; do
        command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
    done
    # Side by side, two runs can be given one display number, and the later
    # server goes down at once: such a run is tried again on a fresh display.
    for _ in 1 2 3; do
        status=0
        xvfb-run -a -s '-screen 0 1920x1080x24' bash "$0" --inside "$@" || status=$?
        [ "$status" -eq 75 ] || exit "$status"
        echo "the X server was gone before the run began: trying another display" >&2
    done
    exit 1
fi
xprop -root >/dev/null 2>&1 || exit 75
shift
log="$(mktemp)"
openbox >"$log" 2>&1 &
openbox_pid=$!
trap 'kill "$openbox_pid" 2>/dev/null; rm -f "$log"' EXIT
# A loaded machine can take a while to start it.
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "openbox did not start" >&2; cat "$log" >&2; exit 1; }
status=0
"$@" || status=$?
exit "$status"
