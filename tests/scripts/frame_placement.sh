#!/usr/bin/env bash
# The window on a desktop with a window manager (openbox under Xvfb): the
# frame's top, title bar included, is on the screen after the first start and
# after a restart, a stored place is where the frame goes, and the stored
# position is the frame's.
# Usage: tests/scripts/frame_placement.sh build/src/tessaline   (exit 77: no X tools here)
# With FRAME_SHOT set to a command, it is run with a file name after each
# start, while the window is up (a screenshot of the desktop).
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    for tool in openbox xwininfo xprop; do
        command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
    done
    # A server of its own on a display it picks; this run starts openbox.
    exec bash "$(dirname "$0")/under_openbox.sh" --bare bash "$0" --inside "$@"
fi
program="$2"
home="$(mktemp -d)"
openbox_pid=""
trap '{ [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true; }; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
# A name of this run's own: the single-copy key is made from it.
copy="$home/tessaline-frame-$$"
cp "$program" "$copy"
ln -s "$(dirname "$program")/SorrelData.rcc" "$home/SorrelData.rcc" 2>/dev/null || true

openbox >"$home/openbox.log" 2>&1 &
openbox_pid=$!
# A loaded machine can take a while to start either.
wm_up=""
for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && wm_up=1 && break
    sleep 0.1
done
[ -n "$wm_up" ] || { echo "openbox did not start" >&2; cat "$home/openbox.log" >&2; exit 1; }
export QT_LOGGING_RULES="tess.geometry.debug=true" # the frames it was placed in, shown on a failure

settings="$XDG_DATA_HOME/Korvane/Tessaline/Tessaline.ini"
# Each start and where its frame belongs: the desktop's corner at the first
# start and after a restart, and a place stored by hand.
for start in first:0:0 restart:0:0 placed:100:50; do
    IFS=: read -r start want_left want_top <<<"$start"
    if [ "$start" = placed ]; then
        sed -i -e "s/^sMainWindowX=.*/sMainWindowX=$want_left/" -e "s/^sMainWindowY=.*/sMainWindowY=$want_top/" "$settings"
    fi
    "$copy" >"$home/$start.log" 2>&1 &
    pid=$!
    frame_top=""
    frame_left=""
    for _ in $(seq 600); do
        # The main window: the program's viewable window with a frame.
        for id in $(xwininfo -root -tree 2>/dev/null | awk '/"tessaline-frame/ {print $1}'); do
            xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
            xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '=' || continue
            # The program places the window again once the frame arrives.
            # A window can go between the listing and the query (a slow
            # start under a checker makes and drops some): look again.
            parent="$(xwininfo -id "$id" -tree 2>/dev/null |
                sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')" || continue
            [ -n "$parent" ] || continue
            for _ in $(seq 100); do
                frame_top="$(xwininfo -id "$parent" 2>/dev/null | sed -n 's/.*Absolute upper-left Y: *//p')" || true
                frame_left="$(xwininfo -id "$parent" 2>/dev/null | sed -n 's/.*Absolute upper-left X: *//p')" || true
                [ "$frame_left" = "$want_left" ] && [ "$frame_top" = "$want_top" ] && break
                sleep 0.1
            done
            # The position it stores, once the program has seen the move.
            for _ in $(seq 100); do
                grep -qx "sMainWindowX=$frame_left" "$settings" 2>/dev/null &&
                    grep -qx "sMainWindowY=$frame_top" "$settings" && break
                sleep 0.1
            done
            break 2
        done
        sleep 0.1
    done
    if [ -n "${FRAME_SHOT:-}" ]; then $FRAME_SHOT "$start.png" || true; fi
    if ! kill "$pid" 2>/dev/null; then
        echo "the $start start ended by itself" >&2
        cat "$home/$start.log" >&2
        exit 1
    fi
    wait "$pid" 2>/dev/null || true
    stored_x="$(sed -n 's/^sMainWindowX=//p' "$settings")"
    stored_y="$(sed -n 's/^sMainWindowY=//p' "$settings")"
    echo "$start: frame at ($frame_left,$frame_top), stored (${stored_x:-none},${stored_y:-none})"
    if [ "$frame_left" != "$want_left" ] || [ "$frame_top" != "$want_top" ] ||
        [ "${stored_x:-}" != "$frame_left" ] || [ "${stored_y:-}" != "$frame_top" ]; then
        echo "after the $start start the frame is not at ($want_left,$want_top), or another place is stored" >&2
        cat "$home/$start.log" >&2
        exit 1
    fi
done
