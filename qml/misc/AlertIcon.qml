import QtQuick
import "../parts"

// The alert's kind as a round badge: ? question, plug device, check notice,
// ! error. The icon stands beside the colour, never colour alone.
Rectangle {
    property int kind: 3

    width: 32
    height: 32
    radius: 16
    color: kind === 0 ? Theme.info : kind === 1 ? Theme.warn : kind === 2 ? Theme.ok : Theme.err
    Accessible.name: kind === 0 ? "Question" : kind === 1 ? "Device" : kind === 2 ? "Done" : "Error"

    UiIcon {
        anchors.centerIn: parent
        width: 20
        height: 20
        glyph: parent.kind === 0 ? "question" : parent.kind === 1 ? "device" : parent.kind === 2 ? "done" : "error"
        color: Theme.textOnAccent
    }
}
