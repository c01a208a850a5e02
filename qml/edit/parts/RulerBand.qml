// The ruler: bar numbers every measureStep bars (painted in C++). A click
// moves the song position there; a drag selects whole bars.
import QtQuick
import "../../parts"
import Tessaline.Edit

Item {
    id: ruler
    objectName: "rulerBand"
    // The scrolled-off width of the time view, in pixels.
    property int contentX: 0
    property int dragBegin: -1

    width: 1252
    height: 28
    clip: true

    Rectangle {
        anchors.fill: parent
        color: Theme.bg2
    }

    TimeGridItem {
        id: grid
        objectName: "rulerPainter"
        anchors.fill: parent
        converter: positionConveter
        contentX: ruler.contentX
        mode: TimeGridItem.Ruler
        lineColor: Theme.line
        textColor: Theme.text2
    }

    // A press starts a drag at the bar line before it; a move of more than a
    // few pixels makes it a selection of whole bars, released into the chip
    // that offers a new section. A press without a move is a click.
    MouseArea {
        id: area
        objectName: "rulerMouse"
        property real pressX: 0
        property bool dragged: false
        readonly property bool hasArea: typeof areaSelectorViewModel !== "undefined"
        anchors.fill: parent
        preventStealing: true

        function timeAt(x) {
            return positionConveter.xToTime(x + ruler.contentX)
        }

        onPressed: function(mouse) {
            pressX = mouse.x
            dragged = false
            ruler.dragBegin = positionConveter.getSnapTime(timeAt(mouse.x), 0, 0)
            if (hasArea)
                areaSelectorViewModel.closeSectionEditoLabel()
        }
        onPositionChanged: function(mouse) {
            if (!hasArea || ruler.dragBegin < 0 || (!dragged && Math.abs(mouse.x - pressX) < 4))
                return
            dragged = true
            const t = timeAt(mouse.x)
            areaSelectorViewModel.begTime = Math.min(ruler.dragBegin, positionConveter.getSnapTime(t, 0, 0))
            areaSelectorViewModel.endTime = Math.max(ruler.dragBegin, positionConveter.getSnapTime(t, 1, 0))
            areaSelectorViewModel.visible = true
            screenArrangement.pageScrollIfNeeded(mouse.x + ruler.contentX, 0.25)
        }
        onReleased: function(mouse) {
            const begin = ruler.dragBegin
            ruler.dragBegin = -1
            if (hasArea && dragged && areaSelectorViewModel.begTime < areaSelectorViewModel.endTime) {
                playerController.setSequencePlayArea(areaSelectorViewModel.begTime, areaSelectorViewModel.endTime)
                areaSelectorViewModel.openSectionEditoLabel()
                return
            }
            if (begin < 0)
                return
            const t = timeAt(mouse.x)
            if (hasArea) {
                areaSelectorViewModel.begTime = 0
                areaSelectorViewModel.endTime = 0
            }
            playerController.setSequencePlayArea(t, t)
        }
    }
}
