import QtQuick
import "../../parts"

// The device line under the drop card. The device window is published after
// the page loads, so the line binds to it only once it exists.
Loader {
    active: typeof midiDeviceWindow !== "undefined"
    sourceComponent: Text {
        text: "MIDI and audio devices: Preference \u203A MIDI Device"
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        font.bold: true
    }
}
