// The part panel: a 3×3 grid of the style parts for the channel the user
// tapped; "—" takes the channel's part away.
import QtQuick
import "../../parts"
import "editNames.js" as Names

Rectangle {
    id: root
    objectName: "partPanel"
    visible: partPanelViewModel.visible
    x: partPanelViewModel.x
    y: partPanelViewModel.y
    width: 132
    height: 75
    radius: Theme.radius
    color: Theme.bg2
    border.color: Theme.line
    focus: visible
    Keys.onEscapePressed: partPanelViewModel.close()

    Grid {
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
