pragma Singleton
import QtQuick

// Colour, type and shape tokens of every page. Dark is the product; the
// window switches to light only when asked through its colour-scheme setting.
QtObject {
    property bool light: false
    // Animations stay off in the tests so that grabs are stable.
    property bool animations: true

    readonly property color bg0: light ? "#f3f1ee" : "#15171a"
    readonly property color bg1: light ? "#ffffff" : "#1e2024"
    readonly property color bg2: light ? "#e8e5e1" : "#26292e"
    readonly property color control: light ? "#d9d5cf" : "#30343a"
    readonly property color hover: light ? "#cbc6bf" : "#3a3f46"
    readonly property color pressed: "#1a1c20"
    readonly property color line: light ? "#c4beb6" : "#3a3f46"
    readonly property color grid: light ? "#e2ded8" : "#2a2d33"
    readonly property color text: light ? "#1d1f22" : "#e8e6e3"
    readonly property color text2: light ? "#5b5f66" : "#a3a6ab"
    readonly property color off: light ? "#a6a9ae" : "#5c6068"
    readonly property color accent: light ? "#c0540a" : "#ff7623"
    readonly property color hi: light ? "#d9600f" : "#ff962e"
    readonly property color lo: light ? "#a34607" : "#ff6200"
    readonly property color ok: light ? "#2f9e62" : "#5cc98a"
    readonly property color warn: light ? "#b9820c" : "#ffc24a"
    readonly property color err: light ? "#d33434" : "#ff5a5a"
    readonly property color info: light ? "#2a78d6" : "#5aa9ff"
    readonly property color textOnAccent: "#15171a"
    readonly property color scrim: "#8c000000"
    // Text on the section gradients and the chord box.
    readonly property color onSection: "#ffffff"
    // Ink on the light section colours, where white reads under 4.5 : 1: the
    // edit lane's labels write at the gradient's start, the buttons at its
    // middle (only the fill gradient's middle is too light for white there).
    readonly property color sectionInk: "#000000"
    readonly property var darkOnStart: ["#44837d", "#f78752", "#eba554", "#4281ad"]
    readonly property var darkOnMiddle: ["#eba554"]
    function onSectionStart(start) { return darkOnStart.indexOf(String(start)) >= 0 ? sectionInk : onSection }
    function onSectionMiddle(start) { return darkOnMiddle.indexOf(String(start)) >= 0 ? sectionInk : onSection }
    // The colour half way down a gradient: a pad's flat band.
    function sectionMiddle(top, bottom) {
        return Qt.rgba((top.r + bottom.r) / 2, (top.g + bottom.g) / 2, (top.b + bottom.b) / 2, 1)
    }
    // The veils over a pad (next, pressed, hovered) move its face away from
    // the name's ink, so that a name only gains contrast while one pulses.
    function veilFor(ink) { return Qt.colorEqual(ink, sectionInk) ? "#ffffff" : "#000000" }
    readonly property real reservedVeil: 0.35
    readonly property real pressedVeil: 0.18
    readonly property real hoveredVeil: 0.08
    readonly property color chordBox: "#0a0d0f"

    // The chord palette stays dark in both schemes; its pictures keep their
    // own colours (keys white #d8d6d2, lit #ffe2c7; black #2a2d32, lit
    // accent), and the letters on them are chosen to read on each.
    readonly property color paletteBg: "#1e2024"
    readonly property color paletteText: "#e8e6e3"
    readonly property color paletteText2: "#a3a6ab"
    readonly property color paletteAccent: "#ff7623"
    readonly property color paletteHi: "#ff962e"
    readonly property color paletteWhiteKeyText: "#30343a"
    readonly property color paletteLitKeyText: "#15171a"

    readonly property string fontFamily: "M PLUS 1"
    readonly property string codeFontFamily: "M PLUS 1 Code"
    readonly property int labelSize: 13
    readonly property int captionSize: 11
    readonly property int bodySize: 13
    readonly property int titleSize: 16
    readonly property int easySize: 15
    readonly property int easyLargeSize: 24

    readonly property int controlHeight: 32
    readonly property int easyControlHeight: 40
    readonly property int radius: 6
    readonly property int cardRadius: 10
    readonly property int chipRadius: 11
    readonly property real disabledOpacity: 0.38
    readonly property int fastMs: animations ? 120 : 0
    readonly property int slowMs: animations ? 180 : 0
}
