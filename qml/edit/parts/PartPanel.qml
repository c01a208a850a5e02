// The part panel: a 3×3 grid of the style parts for the channel the user
// tapped; "—" takes the channel's part away. A channel without notes in the
// section gets a sentence instead.
import QtQuick
import "../../parts"
import "editNames.js" as Names

Rectangle {
    id: root
    objectName: "partPanel"
    // The model places it in the time view's content (x beside the section's
    // label, y on the channel's row); the page adds where those bands start
    // and keeps it inside the view when the label is scrolled off.
    property int contentX: 0
    visible: partPanelViewModel.visible
    x: Math.max(348, Math.min(1600 - width, 348 + partPanelViewModel.x - contentX))
    y: 146 + partPanelViewModel.y
    width: 132
    height: 75
    radius: Theme.radius
    color: Theme.bg2
    border.color: Theme.line
    // Takes the keys while shown, so Esc reaches it wherever the focus was.
    // Esc hands them back to what held them (the chip whose Enter opened it),
    // so Delete then is the chip's; a choice by the mouse lets them go to the
    // window, whose keys (Ctrl+Z) act on the document.
    property Item keysBack: null
    onVisibleChanged: {
        if (visible) {
            keysBack = Window.activeFocusItem
            forceActiveFocus()
        } else if (activeFocus) {
            focus = false
        }
    }
    Keys.onEscapePressed: {
        const back = keysBack
        partPanelViewModel.close()
        if (back)
            back.forceActiveFocus()
    }

    Text {
        objectName: "partRefusal"
        visible: partPanelViewModel.refusal_ !== ""
        anchors.fill: parent
        anchors.margins: 6
        text: partPanelViewModel.refusal_
        wrapMode: Text.WordWrap
        verticalAlignment: Text.AlignVCenter
        color: Theme.text
        font.pixelSize: Theme.captionSize
    }
    Grid {
        visible: partPanelViewModel.refusal_ === ""
        anchors.centerIn: parent
        columns: 3
        spacing: 3
        Repeater {
            model: [8, 9, 10, 11, 12, 13, 14, 15, 16]
            delegate: Rectangle {
                id: cell
                required property int modelData
                objectName: "partCell" + modelData
                width: 40
                height: 20
                radius: 3
                color: Names.partColors[Names.partIndex(modelData)]
                Accessible.name: Names.partNames[Names.partIndex(modelData)]
                Accessible.role: Accessible.Button
                Text {
                    anchors.centerIn: parent
                    text: Names.partShortNames[Names.partIndex(cell.modelData)]
                    color: Theme.textOnAccent
                    font.pixelSize: Theme.captionSize
                    font.bold: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        const id = partPanelViewModel.sectionID
                        sectionEditor.beginEdit(cell.modelData === 16 ? 0 : 3, id)
                        partPanelViewModel.decidePart(cell.modelData)
                    }
                }
            }
        }
    }
}
