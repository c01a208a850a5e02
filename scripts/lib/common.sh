# Shared by the scripts: the repository root and installing what is missing.
TESS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# A step that fails ends the script with a line that names it, also when the
# step's own output said nothing.
set -o errtrace
trap 'tess_rc=$?; echo "${0##*/}: failed (exit $tess_rc) at line $LINENO: $BASH_COMMAND" >&2; exit $tess_rc' ERR

# Debian packages every build needs.
TESS_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev fluid-soundfont-gm)
# The device layer: JACK first (jack1 and jack2 conflict), then RtMidi, RtAudio,
# Qt Core; jackd2 runs the dummy-driver server of the real back-end tests.
TESS_DEVICE_PACKAGES=(libjack-jackd2-dev librtmidi-dev librtaudio-dev qt6-base-dev jackd2)
TESS_FUZZ_PACKAGES=(clang libclang-rt-dev)
# The sanitizer stages: glibc's debug symbols name its frames, so that the
# suppressions of glibc's own work across threads (tests/sanitizers) match.
TESS_SANITIZER_PACKAGES=(libc6-dbg)
# The window: Widgets, Qt Quick with its controls, Svg, Network, the QML tools
# (qmllint, Qt Quick Test), Xvfb with Mesa's software OpenGL for the screen
# tests, a window manager and the X tools that read its frames (the frame
# placement test), and the embedded M PLUS fonts.
TESS_UI_PACKAGES=(qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev libqt6opengl6-dev
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
    qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qttest
    xvfb xauth libgl1-mesa-dri openbox x11-utils fonts-mplus fonts-dejavu-core openssl)

# Installs the named Debian packages that are not installed yet (apt only runs
# when something is missing).
tess_ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The SoundFont the wave table is made from (fluid-soundfont-gm), as the
# build in DIR was configured with it.
tess_soundfont() {
    local from_cache
    from_cache="$(sed -n 's/^TESS_SOUNDFONT:FILEPATH=//p' "$1/CMakeCache.txt" 2>/dev/null || true)"
    echo "${from_cache:-/usr/share/sounds/sf2/FluidR3_GM.sf2}"
}

# tess_has_target DIR NAME: whether the build in DIR has the target NAME.
# Asks ninja for that one target (no pipe into a reader that may stop early).
tess_has_target() {
    ninja -C "$1" -t query "$2" >/dev/null 2>&1
}

# tess_run_targets DIR: the targets scripts/run builds in the configured
# build DIR, on one line: the program, and the wave table wherever the
# SoundFont is installed (without it the program runs with the synthesizer
# absent and its Devices sheet says why).
tess_run_targets() {
    local build="$1" soundfont
    soundfont="$(tess_soundfont "$build")"
    if [ ! -f "$soundfont" ]; then
        echo "${0##*/}: no SoundFont at $soundfont: Tessaline starts without its synthesizer" \
            "(install fluid-soundfont-gm and run scripts/run again)" >&2
        echo tessaline
        return 0
    fi
    if ! tess_has_target "$build" wavetable_rcc; then
        # Configured before the SoundFont was there: configure again.
        cmake -S "$TESS_ROOT" -B "$build" >&2
        if ! tess_has_target "$build" wavetable_rcc; then
            echo "${0##*/}: $soundfont is there but the build in $build makes no wave table" >&2
            return 1
        fi
    fi
    echo tessaline wavetable_rcc
}

tess_jobs() { echo "${TESS_JOBS:-$(nproc 2>/dev/null || echo 4)}"; }

# tess_desktops CORES_EACH GB_EACH: how many window tests (each with its own
# desktop) may run at once when each needs CORES_EACH of the cores ctest uses
# and GB_EACH of the memory; TESS_DESKTOPS sets the number itself.
tess_desktops() {
    if [ -n "${TESS_DESKTOPS:-}" ]; then echo "$TESS_DESKTOPS"; return 0; fi
    local cores mem_gb n
    cores="$(tess_jobs)"
    mem_gb="$(awk '/^MemTotal:/ { print int($2 / 1048576) }' /proc/meminfo 2>/dev/null || echo 4)"
    n=$(( cores / $1 ))
    if [ $(( mem_gb / $2 )) -lt "$n" ]; then n=$(( mem_gb / $2 )); fi
    if [ "$n" -lt 1 ]; then n=1; fi
    echo "$n"
}

# tess_resource_spec DIR DESKTOPS: writes DIR/desktops.json, the resources
# ctest hands out (--resource-spec-file), and prints its path.
tess_resource_spec() {
    mkdir -p "$1"
    printf '{"version": {"major": 1, "minor": 0}, "local": [{"desktops": [{"id": "0", "slots": %d}]}]}\n' \
        "$2" >"$1/desktops.json"
    # ctest reads it from the build folder: the path must not be relative.
    echo "$(cd "$1" && pwd)/desktops.json"
}

# tess_build DIR [cmake args...]: configure (once) and build into DIR.
tess_build() {
    local dir="$1"; shift
    cmake -S "$TESS_ROOT" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$(tess_jobs)"
}
