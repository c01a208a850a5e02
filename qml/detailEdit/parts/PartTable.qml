// The 15 x 16 part table: each channel's style part per section column.
// A cell whose part moves to another channel at OK is grey and takes no
// click; an enabled cell opens the parameter popup for its column and row.
import QtQuick
import "../../parts"

Grid {
    id: table
    property bool interactive: true
    property int cellSize: 38

    columns: 15
    Repeater {
        model: partAssignTableModel.partAssignTable
        Rectangle {
            id: cell
            required property int index
            required property string modelData
            readonly property bool scheduled: partAssignTableModel.isRemoveScheduledColor.length > index
                                              && partAssignTableModel.isRemoveScheduledColor[index]
            objectName: "partCell" + index
            width: table.cellSize
            height: 32
            color: cellArea.containsMouse && table.interactive && !scheduled ? Theme.hover : Theme.bg1
            border.color: Theme.grid
            Text {
                anchors.centerIn: parent
                text: cell.modelData
                color: cell.scheduled ? Theme.off : Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.bold: true
            }
            MouseArea {
                id: cellArea
                anchors.fill: parent
                enabled: table.interactive && !cell.scheduled
                hoverEnabled: true
                onClicked: detailParameterWindow.openCell(cell.index)
            }
        }
    }
}
