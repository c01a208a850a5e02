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
    SectionLane { id: lane; x: 0; y: 400; contentX: 0 }
    SignalSpy { id: auditionSpy; target: lane; signalName: "auditionRequested" }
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

        // Channels 1-4 play in the song's sections; channel 5 has no notes.
        function test_partPanelBeginsThenDecides() {
            partPanelViewModel.open(sectionViewModel.selectedSectionId, 2)
            wait(0)
            verify(panel.visible)
            mouseClick(findChild(panel, "partCell13"))
            const id = sectionViewModel.selectedSectionId
            compare(callLog.takeCalls(), ["beginEdit 3 " + id, "assignPart " + id + " 2 13"])
            partPanelViewModel.open(id, 1)
            wait(0)
            mouseClick(findChild(panel, "partCell16"))
            compare(callLog.takeCalls(), ["beginEdit 0 " + id, "assignPart " + id + " 1 16"])
        }

        function test_aChannelWithoutNotesIsToldWhyAndOffersNoPart() {
            partPanelViewModel.open(sectionViewModel.selectedSectionId, 4)
            wait(0)
            verify(panel.visible)
            verify(findChild(panel, "partRefusal").visible)
            verify(partPanelViewModel.refusal_.indexOf("Channel 5 has no notes") === 0)
            compare(findChild(panel, "partCell13").visible, false)
            compare(callLog.takeCalls(), [])
            partPanelViewModel.close()
        }

        function test_sectionPanelOkBeginsThenAssigns() {
            screenArrangement.setctionSelectPanelVisible = true
            wait(0)
            mouseClick(findChild(sectionPanel, "kind1"))
            mouseClick(findChild(sectionPanel, "sectionPanelOk"))
            compare(callLog.takeCalls(), ["beginEdit 2 1",
                                          "assignSection 1 " + sectionViewModel.selectedSectionId + " 1920 3840"])
        }

        function test_sectionPanelMarksAbsentKinds() {
            screenArrangement.setctionSelectPanelVisible = true
            wait(0)
            let present = 0
            let absent = 0
            for (const k of [8, 9, 10, 0, 1, 2, 3, 4, 5, 6, 7, 17, 12, 13, 14]) {
                const button = findChild(sectionPanel, "kind" + k)
                const valid = sectionViewModel.sectionValidity[k] === true
                compare(button.present, valid, "kind " + k)
                compare(findChild(button, "absentMark").visible, !valid, "kind " + k)
                verify(button.Accessible.name.indexOf("not in the style") >= 0 === !valid)
                valid ? ++present : ++absent
            }
            verify(present > 0 && absent > 0)
            screenArrangement.setctionSelectPanelVisible = false
        }

        function test_labelMenuOpensOnTheSelectedLabelOrARightClick() {
            const entries = sectionLabelViewModel.sectionInfoList
            verify(entries.length >= 2)
            const other = entries[0]
            const id = other[4]
            const midX = (other[1] + other[2]) / 2 // clear of the selected label's handles
            verify(sectionViewModel.selectedSectionId !== id)
            mouseClick(lane, midX, other[5] + 10)
            compare(sectionViewModel.selectedSectionId, id)
            verify(!lane.labelMenu.opened, "a first click only selects")
            mouseClick(lane, midX, other[5] + 10)
            tryVerify(() => lane.labelMenu.opened)
            compare(lane.labelMenu.sectionId, id)
            lane.labelMenu.close()
            tryVerify(() => !lane.labelMenu.visible)

            const list = sectionLabelViewModel.sectionInfoList
            const next = list[0]
            verify(next[4] !== id)
            mouseClick(lane, (next[1] + next[2]) / 2, next[5] + 10, Qt.RightButton)
            compare(sectionViewModel.selectedSectionId, next[4])
            tryVerify(() => lane.labelMenu.opened)
            compare(lane.labelMenu.sectionId, next[4])
            findChild(lane.labelMenu, "removeSection").triggered()
            compare(callLog.takeCalls(), ["beginEdit 0 " + next[4], "removeSection " + next[4]])
            lane.labelMenu.auditionRequested(next[4])
            compare(auditionSpy.count, 1)
            compare(auditionSpy.signalArguments[0][0], next[4])
            lane.labelMenu.close()
        }

        function test_handleClickWithoutAMoveRecordsNoEdit() {
            const list = sectionLabelViewModel.sectionInfoList
            const selected = list[list.length - 1]
            const id = selected[4]
            compare(sectionViewModel.selectedSectionId, id)
            callLog.takeCalls()
            mouseClick(lane, selected[1], selected[5] + 10) // on the left handle
            compare(callLog.takeCalls(), ["beginEdit 1 " + id])
            verify(!lane.labelMenu.opened)
        }

        function test_labelMenuKeyChoice() {
            lane.labelMenu.sectionId = 3
            const keys = lane.labelMenu.menuAt(3)
            compare(keys.title, "Key")
            const minorA = keys.menuAt(1).itemAt(9)
            compare(minorA.text, "Am")
            minorA.triggered()
            keys.menuAt(0).itemAt(2).triggered()
            compare(callLog.takeCalls(), ["editSetctionKeySignature 3 9 false", "editSetctionKeySignature 3 2 true"])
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
