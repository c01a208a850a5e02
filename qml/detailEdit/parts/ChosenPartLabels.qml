// Over each table row whose channel has a part chosen: the chosen name,
// which takes the row's clicks until OK or a reset.
import QtQuick
import "../../parts"

Column {
    id: labels
    property int rowWidth: 570
    Repeater {
        model: partChSettingModel.comboBoxIndexList
        Item {
            required property int modelData
            width: labels.rowWidth
            height: 32
            Rectangle {
                anchors.fill: parent
                visible: parent.modelData !== 8
                color: Theme.bg2
                opacity: 0.92
                border.color: Theme.accent
                Text {
                    anchors.centerIn: parent
                    text: partChSettingModel.candidatesPartList[parent.parent.modelData] ?? ""
                    color: Theme.accent
                    font.pixelSize: Theme.labelSize
                    font.bold: true
                }
                MouseArea {
                    anchors.fill: parent
                }
            }
        }
    }
}
