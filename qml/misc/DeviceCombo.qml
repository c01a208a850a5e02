import QtQuick
import QtQuick.Controls.Basic
import "../parts"

// One labelled device choice of the device sheet.
Column {
    id: choice

    property string label
    property var names: []
    property int current: -1
    property alias currentIndex: box.currentIndex

    spacing: 6
    width: parent ? parent.width : 360

    Text {
        text: choice.label
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.labelSize
        font.bold: true
    }
    ComboBox {
        id: box
        // Light text on the list's grey highlight.
        palette.highlightedText: Theme.text
        objectName: choice.objectName + "Box"
        width: choice.width
        height: Theme.controlHeight
        model: choice.names
        currentIndex: choice.current
        displayText: currentIndex < 0 ? "None" : currentText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        Accessible.name: choice.label
        contentItem: Text {
            leftPadding: 10
            text: box.displayText
            color: box.currentIndex < 0 ? Theme.text2 : Theme.text
            font: box.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            radius: Theme.radius
            color: box.hovered ? Theme.hover : Theme.control
            border.width: box.activeFocus ? 2 : 0
            border.color: Theme.hi
        }
    }
}
