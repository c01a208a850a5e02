#!/usr/bin/env bash
# scripts/run's choice of targets: the wave table with the program whenever
# the SoundFont is there, every time (a pipe into `grep -q` once lost it at
# random); without the SoundFont the program alone, with a line saying why.
# Usage: run_targets.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source "$1/scripts/lib/common.sh"
build="$2"

want="tessaline"
if [ -f "$(tess_soundfont "$build")" ]; then want="tessaline wavetable_rcc"; fi
for i in $(seq 30); do
    got="$(tess_run_targets "$build" 2>/dev/null)"
    if [ "$got" != "$want" ]; then
        echo "query $i: '$got', want '$want'" >&2
        exit 1
    fi
done

fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
echo "TESS_SOUNDFONT:FILEPATH=$fake/none.sf2" >"$fake/CMakeCache.txt"
got="$(tess_run_targets "$fake" 2>"$fake/said")"
[ "$got" = "tessaline" ] || { echo "without the SoundFont: '$got'" >&2; exit 1; }
grep -q "no SoundFont at $fake/none.sf2.*install fluid-soundfont-gm" "$fake/said" ||
    { echo "without the SoundFont it said: $(cat "$fake/said")" >&2; exit 1; }
echo "targets: $want"
