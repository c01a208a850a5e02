#!/usr/bin/env bash
# Runs a program on a desktop as users have it: Xvfb with the openbox window
# manager, so windows get frames, stacking and focus from a real manager.
# Usage: tests/scripts/under_openbox.sh PROGRAM [ARGS...]   (exit 77: no X tools here)
set -euo pipefail
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work="$(mktemp -d)"
xvfb_pid=""
openbox_pid=""
trap '[ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
# The server picks a free display itself and names it once it listens: runs
# side by side never race for one number, as xvfb-run -a's can.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# A loaded machine can take a while to start either.
for _ in $(seq 600); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' ||
    { echo "openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }
status=0
"$@" || status=$?
exit "$status"
