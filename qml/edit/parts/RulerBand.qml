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

    MouseArea {
        id: area
        objectName: "rulerMouse"
        anchors.fill: parent
        preventStealing: true

        function timeAt(x) {
            return positionConveter.xToTime(x + ruler.contentX)
        }

        onPressed: function(mouse) {
            ruler.dragBegin = positionConveter.getSnapTime(timeAt(mouse.x), 0, 0)
        }
        onClicked: function(mouse) {
            const t = timeAt(mouse.x)
            playerController.setSequencePlayArea(t, t)
        }
        onPositionChanged: function(mouse) {
            if (typeof areaSelectorViewModel === "undefined" || ruler.dragBegin < 0)
                return
            const t = timeAt(mouse.x)
            areaSelectorViewModel.begTime = Math.min(ruler.dragBegin, positionConveter.getSnapTime(t, 0, 0))
            areaSelectorViewModel.endTime = Math.max(ruler.dragBegin, positionConveter.getSnapTime(t, 1, 0))
            areaSelectorViewModel.visible = true
        }
        onReleased: function(mouse) {
            if (typeof areaSelectorViewModel === "undefined" || !areaSelectorViewModel.visible) {
                ruler.dragBegin = -1
                return
            }
            playerController.setSequencePlayArea(areaSelectorViewModel.begTime, areaSelectorViewModel.endTime)
            areaSelectorViewModel.openSectionEditoLabel()
            ruler.dragBegin = -1
        }
    }
}
