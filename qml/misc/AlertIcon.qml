import QtQuick
import "../parts"

// The alert's kind as a round badge: ? question, plug device, check notice,
// ! error. The glyph stands beside the colour, never colour alone.
Rectangle {
    property int kind: 3

    width: 32
    height: 32
    radius: 16
    color: kind === 0 ? Theme.info : kind === 1 ? Theme.warn : kind === 2 ? Theme.ok : Theme.err
    Accessible.name: kind === 0 ? "Question" : kind === 1 ? "Device" : kind === 2 ? "Done" : "Error"

    Text {
        anchors.centerIn: parent
        text: parent.kind === 0 ? "?" : parent.kind === 1 ? "\u23FB" : parent.kind === 2 ? "\u2713" : "!"
        color: Theme.textOnAccent
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.bold: true
    }
}
