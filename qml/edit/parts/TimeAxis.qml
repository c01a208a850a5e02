// The edit page's time view (1252 wide, right of the 348-px header
// column): ruler 48, markers 76, sections 98, lanes 146, scroll bar 658,
// all placed through one scroll offset.
import QtQuick
import "../../parts"

Item {
    id: axis
    objectName: "timeAxis"
    // The scroll position may run past either end (the wheel moves it
    // unlimited); the view shows it clamped to the song.
    readonly property real shownPosition: Math.max(0, Math.min(1, screenArrangement.scrollPosition))
    // contentX = scrollPosition x the scrollable width.
    readonly property int contentX: shownPosition * Math.max(positionConveter.pianoRollWidth - 1252, 0)
    readonly property bool hasArea: typeof areaSelectorViewModel !== "undefined"

    signal auditionRequested(int sectionId)
    signal meterRequested(int sectionId)

    width: 1252
    height: 622

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        // A notch never carries the position beyond an end, so the way back
        // is as long as the way there.
        onWheel: function(event) {
            const from = screenArrangement.scrollPosition
            const to = Math.max(0, Math.min(1, from + (event.angleDelta.y > 0 ? -0.05 : 0.05)))
            if (to !== from)
                screenArrangement.moveScrollPosition(to - from)
        }
    }

    RulerBand {
        y: 0
        contentX: axis.contentX
    }
    MarkerStrip {
        y: 28
        contentX: axis.contentX
    }
    NoteLanes {
        y: 98
        contentX: axis.contentX
    }
    SectionLane {
        y: 50
        z: 1
        contentX: axis.contentX
        onAuditionRequested: id => axis.auditionRequested(id)
        onMeterRequested: id => axis.meterRequested(id)
    }
    TimeScrollBar {
        y: 610
        position: axis.shownPosition
    }

    // The ruler's drag selection over the bands, and the chip that offers a
    // new section there; the chip opens the section panel.
    Item {
        id: selection
        objectName: "areaSelection"
        readonly property int begX: axis.hasArea ? positionConveter.timeToX(areaSelectorViewModel.begTime) : 0
        readonly property int endX: axis.hasArea ? positionConveter.timeToX(areaSelectorViewModel.endTime) : 0
        visible: axis.hasArea && areaSelectorViewModel.visible && endX > begX
        z: 3
        x: begX - axis.contentX
        width: endX - begX
        height: 610

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
            border.color: Theme.accent
            border.width: 1
        }
        Rectangle {
            id: chip
            objectName: "sectionEditChip"
            visible: axis.hasArea && areaSelectorViewModel.sectionEditLabelVisible
            x: Math.max(0, Math.min(parent.width - width, 4))
            y: 28 // on the marker strip, above the section labels
            width: chipText.implicitWidth + 20
            height: 22
            radius: Theme.chipRadius
            color: chipArea.pressed ? Theme.lo : chipArea.containsMouse ? Theme.hi : Theme.accent
            Accessible.role: Accessible.Button
            Accessible.name: "New section"
            Text {
                id: chipText
                anchors.centerIn: parent
                text: "+ New section"
                color: Theme.textOnAccent
                font.pixelSize: Theme.captionSize
                font.bold: true
            }
            MouseArea {
                id: chipArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    areaSelectorViewModel.closeSectionEditoLabel()
                    screenArrangement.openSectionPannel()
                }
            }
        }
    }
}
