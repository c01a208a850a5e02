// A labelled combo box of the parameter popup; its index follows the model
// and a pick is reported, never written back directly.
import QtQuick
import QtQuick.Controls
import "../../parts"

Column {
    id: combo
    property string label
    property var entries: []
    property int current: -1
    signal picked(int index)
    spacing: 2

    Text {
        text: combo.label
        color: Theme.text2
        font.pixelSize: Theme.captionSize
        font.bold: true
    }
    ComboBox {
        // Light text on the list's grey highlight.
        palette.highlightedText: Theme.text
        width: 160
        height: 28
        model: combo.entries
        currentIndex: combo.current
        onActivated: index => combo.picked(index)
    }
}
