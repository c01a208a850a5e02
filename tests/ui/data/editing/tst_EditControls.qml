// Call orders of the edit page's transport, mixer, part and section controls.
import QtQuick
import QtTest
import "qrc:/qml/edit/parts"

Item {
    id: page
    width: 1300
    height: 800

    StyleVolumeStrips { id: strips }
    ChannelHeaders { id: headers; y: 160 }
    PartPanel { id: panel }
    SectionPanel { id: sectionPanel; x: 700; y: 0 }
    TransportCard { id: transport; x: 400; y: 700 }
    UndoRedoButtons { id: undoRedo; x: 400; y: 750 }
    SignalSpy { id: transportSpy; target: transport; signalName: "control" }

    TestCase {
        name: "EditControls"
        when: windowShown

        function init() {
            callLog.takeCalls()
            transportSpy.clear()
        }

        function test_volumeDialGestureIsBeginLiveValuesThenOneEdit() {
            const dial = findChild(strips, "volumeDial10")
            mousePress(dial, 28, 40)
            mouseMove(dial, 28, 30)
            mouseMove(dial, 28, 20)
            mouseRelease(dial, 28, 20)
            compare(callLog.takeCalls(), ["beginEdit 10 10", "setStyleVolume 10 105 false",
                                          "setStyleVolume 10 110 false", "editStyleVolume 10 110"])
        }

        function test_ctrlClickResetsTheDial() {
            const dial = findChild(strips, "volumeDial13")
            mouseClick(dial, 28, 28, Qt.LeftButton, Qt.ControlModifier)
            compare(callLog.takeCalls(), ["resetStyleVolume 13"])
        }

        function test_typedVolumeIsBeginThenEdit() {
            const field = findChild(strips, "volumeField9")
            field.forceActiveFocus()
            field.text = "64"
            keyClick(Qt.Key_Return)
            compare(callLog.takeCalls(), ["beginEdit 10 9", "editStyleVolume 9 64"])
        }

        function test_muteSoloClicksPickTheMode() {
            const ms = findChild(headers, "channelMuteSolo3")
            mouseClick(ms)
            mouseClick(ms, 5, 5, Qt.LeftButton, Qt.ShiftModifier)
            mouseClick(ms, 5, 5, Qt.LeftButton, Qt.ControlModifier)
            mouseClick(findChild(strips, "partMuteSolo12"), 5, 5, Qt.LeftButton, Qt.ShiftModifier)
            compare(callLog.takeCalls(), ["setSequenceChEnabled 3 0", "setSequenceChSolo 3 0",
                                          "setSequenceChEnabledAll 3 0", "setStylePartSolo 12 0"])
        }

        function test_partPanelBeginsThenDecides() {
            partPanelViewModel.open(sectionViewModel.selectedSectionId, 2)
            wait(0)
            verify(panel.visible)
            mouseClick(findChild(panel, "partCell13"))
            const id = sectionViewModel.selectedSectionId
            compare(callLog.takeCalls(), ["beginEdit 3 " + id, "assignPart " + id + " 2 13"])
            partPanelViewModel.open(id, 4)
            wait(0)
            mouseClick(findChild(panel, "partCell16"))
            compare(callLog.takeCalls(), ["beginEdit 0 " + id, "assignPart " + id + " 4 16"])
        }

        function test_sectionPanelOkBeginsThenAssigns() {
            screenArrangement.setctionSelectPanelVisible = true
            wait(0)
            mouseClick(findChild(sectionPanel, "kind1"))
            mouseClick(findChild(sectionPanel, "sectionPanelOk"))
            compare(callLog.takeCalls(), ["beginEdit 2 1",
                                          "assignSection 1 " + sectionViewModel.selectedSectionId + " 1920 3840"])
        }

        function test_playFlipsThePlayStateFirst() {
            let playingAtSignal = null
            const seen = function(cmd) { playingAtSignal = transportInfo.isPlaying }
            transport.control.connect(seen)
            mouseClick(findChild(transport, "transport_play"))
            transport.control.disconnect(seen)
            compare(playingAtSignal, true)
            compare(transportSpy.signalArguments[0][0], "play_start")
            mouseClick(findChild(transport, "transport_play"))
            compare(transportSpy.signalArguments[1][0], "play_stop")
            mouseClick(findChild(transport, "transport_rewind"))
            compare(transportSpy.signalArguments[2][0], "rewind")
        }

        function test_undoAndRedoGoToTheShortcuts() {
            mouseClick(findChild(undoRedo, "undoButton"))
            mouseClick(findChild(undoRedo, "redoButton"))
            compare(callLog.takeCalls(), ["controlZ", "controlShiftZ"])
        }
    }
}
