// The 15 section labels over (or under) the part table, in the group
// gradients of sectionPlayerModel; a click on a present section auditions it.
import QtQuick
import "../../parts"

Row {
    id: labels
    property int cellWidth: 38
    signal auditionRequested(int column)

    Repeater {
        model: screenArrangement.variMode === 0 ? sectionPlayerModel.sectionNames2Variation_
                                                : sectionPlayerModel.sectionNames_
        Rectangle {
            required property int index
            required property string modelData
            width: labels.cellWidth
            height: 22
            radius: 3
            gradient: SectionGradient {
                top: sectionPlayerModel.getSectionColorStart(index)
                bottom: sectionPlayerModel.getSectionColorEnd(index)
            }
            Text {
                anchors.centerIn: parent
                text: modelData
                color: Theme.onSectionMiddle(sectionPlayerModel.getSectionColorStart(index))
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.bold: true
            }
            MouseArea {
                anchors.fill: parent
                onClicked: labels.auditionRequested(index)
            }
        }
    }
}
