// Gestures of the edit page's time-axis bands over the real models.
import QtQuick
import QtTest
import "qrc:/qml/edit/parts"
import "qrc:/qml/easy/parts"

Item {
    id: page
    width: 1300
    height: 700

    RulerBand {
        id: ruler
        contentX: 0
    }
    SectionLane {
        id: lane
        y: 40
        contentX: 0
    }
    TimeScrollBar {
        id: scroll
        y: 100
    }
    ZoomControl {
        id: zoom
        y: 130
    }
    EditSwitch {
        id: editSwitch
        y: 170
    }
    SignalSpy {
        id: zoomSpy
        target: zoom
        signalName: "zoomChanged"
    }

    TestCase {
        name: "EditBands"
        when: windowShown

        function init() {
            positionConveter.setZoom(0)
            playerController.takeCalls()
            zoomSpy.clear()
        }

        function test_zoomWritesTheLevelBeforeItSignals() {
            let levelAtSignal = -1
            const seen = function(z) { levelAtSignal = positionConveter.zoom }
            zoom.zoomChanged.connect(seen)
            mouseClick(findChild(zoom, "zoomIn"))
            zoom.zoomChanged.disconnect(seen)
            compare(zoomSpy.count, 1)
            compare(zoomSpy.signalArguments[0][0], 1)
            compare(levelAtSignal, 1)
            mouseClick(findChild(zoom, "zoomOut"))
            mouseClick(findChild(zoom, "zoomOut"))
            compare(positionConveter.zoom, 0, "never below 0")
            compare(zoomSpy.signalArguments[2][0], 0)
        }

        function test_rulerClickSetsAnEmptyPlayArea() {
            mouseClick(ruler, 300, 10)
            const t = positionConveter.xToTime(300)
            verify(t > 0)
            compare(playerController.takeCalls(), ["setSequencePlayArea " + t + " " + t])
        }

        function test_labelClickSelectsItsSection() {
            const entries = sectionLabelViewModel.sectionInfoList
            verify(entries.length >= 2)
            // The first published label is not the selected one (that comes last).
            const other = entries[0]
            mouseClick(lane, other[1] + 4, other[5] + 10)
            compare(sectionViewModel.selectedSectionId, other[4])
            const list = sectionLabelViewModel.sectionInfoList
            compare(list[list.length - 1][4], other[4], "the selected label is drawn last")
        }

        function test_playPageSwitchesToEdit() {
            screenArrangement.setFtMode(0)
            mouseClick(editSwitch)
            compare(screenArrangement.ftMode, 1)
            screenArrangement.setUiStatus(3)
            verify(!editSwitch.enabled, "no switch while a side view is open")
            screenArrangement.setUiStatus(0)
            screenArrangement.setFtMode(0)
        }

        function test_scrollBarDragScrolls() {
            positionConveter.setZoom(2)
            screenArrangement.setScrollPosition(0)
            const handle = findChild(scroll, "scrollHandle")
            verify(handle.width < scroll.width)
            mouseDrag(handle, 5, 5, 300, 0)
            verify(screenArrangement.scrollPosition > 0)
            verify(screenArrangement.scrollPosition <= 1)
        }
    }
}
