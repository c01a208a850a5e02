#!/usr/bin/env bash
# Runs a program on a desktop as users have it: Xvfb with the openbox window
# manager, so windows get frames, stacking and focus from a real manager.
# Usage: tests/scripts/under_openbox.sh [--bare] PROGRAM [ARGS...]   (exit 77: no X tools here)
# --bare: Xvfb alone, for a program that starts its own manager or wants none.
# Either way the server picks a free display itself: xvfb-run -a can hand two
# runs one number (also runs in another root on the same machine, which share
# the X sockets), and the later run then talks to the other's server.
set -euo pipefail
wm=1
if [ "${1:-}" = --bare ]; then wm=0; shift; fi
for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work="$(mktemp -d)"
xvfb_pid=""
openbox_pid=""
# Each kill may find its process gone already; under errexit a failing kill
# would end the trap before the server is stopped, and a server left running
# keeps the caller's output open (ctest then waits for it for ever).
stop_desktop() {
    if [ -n "$openbox_pid" ]; then kill "$openbox_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    openbox_pid=""
    xvfb_pid=""
}
trap 'stop_desktop; rm -rf "$work"' EXIT

# Starts Xvfb and openbox on a display the server picks itself (runs side by
# side never race for one number, as xvfb-run -a's can). Neither keeps the
# caller's output: both write to their logs only.
start_desktop() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 </dev/null &
    xvfb_pid=$!
    # A loaded machine can take a while to start either.
    for _ in $(seq 600); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; return 1; }
    export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"
    [ "$wm" -eq 1 ] || return 0
    openbox >"$work/openbox.log" 2>&1 </dev/null &
    openbox_pid=$!
    for _ in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$openbox_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not start" >&2
    cat "$work/openbox.log" >&2
    return 1
}

# A server that goes away before the manager reaches it (seen on a loaded
# machine) is no fault of the program: start afresh on a new display.
started=0
for _ in 1 2 3; do
    if start_desktop; then started=1; break; fi
    stop_desktop
done
[ "$started" -eq 1 ] || exit 1
status=0
"$@" || status=$?
exit "$status"
