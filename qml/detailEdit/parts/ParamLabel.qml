// A labelled value of the parameter popup that the user does not pick: the
// entry at the index, "-" for a negative index.
import QtQuick
import "../../parts"

Column {
    id: value
    property string label
    property var entries: []
    property int current: -1
    spacing: 2
    Text {
        text: value.label
        color: Theme.text2
        font.pixelSize: Theme.captionSize
        font.bold: true
    }
    Text {
        height: 28
        verticalAlignment: Text.AlignVCenter
        text: value.current >= 0 && value.current < value.entries.length ? value.entries[value.current] : "-"
        color: Theme.text
        font.pixelSize: Theme.bodySize
    }
}
