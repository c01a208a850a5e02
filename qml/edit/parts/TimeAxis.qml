// The edit page's time view (1252 wide, right of the 348-px header
// column): ruler 48, markers 76, sections 98, lanes 146, scroll bar 658,
// all placed through one scroll offset.
import QtQuick

Item {
    id: axis
    objectName: "timeAxis"
    // contentX = scrollPosition x the scrollable width.
    readonly property int contentX: screenArrangement.scrollPosition
                                    * Math.max(positionConveter.pianoRollWidth - 1252, 0)

    signal auditionRequested(int sectionId)
    signal meterRequested(int sectionId)

    width: 1252
    height: 622

    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: function(event) {
            screenArrangement.moveScrollPosition(event.angleDelta.y > 0 ? -0.05 : 0.05)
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
    }
}
