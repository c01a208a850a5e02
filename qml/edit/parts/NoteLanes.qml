// The sixteen channel lanes: bar lines, the notes of each channel in the
// colour of its part in the selected section, the area frames of the
// sections and the song and style play lines.
import QtQuick
import "../../parts"
import Tessaline.Edit
import "sectionStyle.js" as SectionStyle

Item {
    id: lanes
    objectName: "noteLanes"
    property int contentX: 0
    readonly property int selected: sectionViewModel.selectedSectionId
    readonly property var parts: selected >= 0 && selected < sectionLabelViewModel.sectionPartList.length
                                 ? sectionLabelViewModel.sectionPartList[selected] : []
    readonly property var levels: pianoRollViewModel.noteCoordinateList

    width: 1252
    height: 16 * 32
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Theme.bg1
    }

    Repeater {
        model: 16
        delegate: Rectangle {
            required property int index
            y: index * 32 + 31
            width: lanes.width
            height: 1
            color: Theme.grid
        }
    }

    TimeGridItem {
        objectName: "lanePainter"
        anchors.fill: parent
        converter: positionConveter
        contentX: lanes.contentX
        mode: TimeGridItem.Grid
        lineColor: Theme.grid
    }

    // The area of each group of overlapping sections, drawn once.
    Repeater {
        model: sectionLabelViewModel.sectionInfoList
        delegate: Rectangle {
            required property var modelData
            readonly property int sectionId: modelData[SectionStyle.kSectionID]
            visible: sectionLabelViewModel.groupFirstFlagList[sectionId] === true
            x: modelData[SectionStyle.kBegxID] - lanes.contentX
            width: modelData[SectionStyle.kAreaEndxID] - modelData[SectionStyle.kBegxID]
            height: lanes.height
            color: "transparent"
            // Below scale 1 a one-pixel edge can fall between pixel centres
            // and vanish; smoothed, it always shows.
            antialiasing: true
            border.width: 1
            border.color: sectionId === lanes.selected ? Theme.accent : Theme.line
        }
    }

    Repeater {
        model: 16
        delegate: NoteLaneItem {
            required property int index
            objectName: "lane" + index
            y: index * 32 + 6
            width: lanes.width
            height: 20
            contentX: lanes.contentX
            notes: lanes.levels.length > positionConveter.zoom ? lanes.levels[positionConveter.zoom][index] : []
            color: SectionStyle.partColor(lanes.parts.length > index ? lanes.parts[index] : 16)
        }
    }

    Loader {
        active: typeof playerController !== "undefined"
        anchors.fill: parent
        sourceComponent: Item {
            Rectangle {
                objectName: "songLine"
                x: positionConveter.timeToX(playerController.curSeqPlayTime) - lanes.contentX
                width: 1
                height: lanes.height
                color: "#f2f2f2"
            }
            Column {
                x: positionConveter.timeToX(playerController.curStylePlayTime) - lanes.contentX
                spacing: 4
                Repeater {
                    model: lanes.height / 8
                    delegate: Rectangle {
                        width: 1
                        height: 4
                        color: Theme.hi
                    }
                }
            }
        }
    }
}
