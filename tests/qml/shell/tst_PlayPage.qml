import QtQuick
import QtTest

// The easy screen's play page on the window's real view-models: pad taps
// reach the root's audition signal with the loop choice, absent sections
// cannot be tapped, the pad shows what plays, the slider seeks, "Save Style…"
// opens the export sheet and the edit switch changes the screen.
Item {
    id: host
    width: 640
    height: 662

    Loader {
        id: page
        anchors.fill: parent
        source: "qrc:/qml/main_2.qml"
    }
    SignalSpy {
        id: auditions
        target: page.item
        signalName: "playSectionChanged"
    }
    SignalSpy {
        id: transport
        target: page.item
        signalName: "transportControl"
    }

    TestCase {
        name: "PlayPage"
        when: windowShown && page.status === Loader.Ready

        function button(kind) {
            return findChild(page.item, "section_" + kind)
        }
        function init() {
            // Intro A, Main A, Main B, Fill In AA, the break (Fill In BA) and Ending A.
            const present = []
            for (let kind = 0; kind < 20; ++kind)
                present.push([8, 0, 1, 4, 17, 12].indexOf(kind) >= 0)
            sectionViewModel.sectionValidity = present
            screenArrangement.easyPageNo = 3
            auditions.clear()
            transport.clear()
        }
        function cleanup() {
            sectionViewModel.sectionValidity = []
            sectionViewModel.selectedSectionId = 0
            sectionPlayInfo.loopMode = true
            sectionPlayInfo.playSectionNo = -1
            sectionPlayInfo.nextSectionNo = -1
            screenArrangement.closeStyModalView()
            screenArrangement.setFtMode(0)
            screenArrangement.easyPageNo = 1
        }

        function test_silent_synthesizer_is_said() {
            const hint = findChild(page.item, "playNoAudioHint")
            const outs = midiDeviceWindow.midiOutDeviceList_, out = midiDeviceWindow.midiOutListCurrentIndex_
            const audios = midiDeviceWindow.audioOutDeviceList_, audio = midiDeviceWindow.audioOutListCurrentIndex_
            midiDeviceWindow.midiOutDeviceList_ = ["Tavo A3", "Tessaline Synth"]
            midiDeviceWindow.audioOutDeviceList_ = ["Speakers"]
            const cases = [[1, -1, true], [1, 0, false], [0, -1, false]]
            for (const c of cases) {
                midiDeviceWindow.midiOutListCurrentIndex_ = c[0]
                midiDeviceWindow.audioOutListCurrentIndex_ = c[1]
                compare(hint.visible, c[2], "out " + c[0] + ", audio " + c[1])
            }
            midiDeviceWindow.midiOutDeviceList_ = outs
            midiDeviceWindow.midiOutListCurrentIndex_ = out
            midiDeviceWindow.audioOutDeviceList_ = audios
            midiDeviceWindow.audioOutListCurrentIndex_ = audio
        }
        function test_page_shows_on_page_three_only() {
            verify(findChild(page.item, "playPage").visible)
            screenArrangement.easyPageNo = 2
            verify(!findChild(page.item, "playPage").visible)
        }
        function test_pad_taps_audition_their_kind_with_the_loop_choice() {
            // Rows Intro / Main / Fill+BK / Ending map to the engine's kinds.
            const taps = [[8, 1], [1, 1], [17, 1], [12, 1]]
            for (const tap of taps)
                mouseClick(button(tap[0]))
            compare(auditions.count, 4)
            for (let i = 0; i < taps.length; ++i)
                compare([auditions.signalArguments[i][0], auditions.signalArguments[i][1]], taps[i])

            mouseClick(findChild(page.item, "loopButton"))
            verify(!sectionPlayInfo.loopMode)
            mouseClick(button(0))
            compare([auditions.signalArguments[4][0], auditions.signalArguments[4][1]], [0, 0])
        }
        function test_absent_sections_cannot_be_tapped() {
            verify(!button(2).enabled)
            mouseClick(button(2))
            mouseClick(button(9))
            compare(auditions.count, 0)
            verify(button(17).enabled)
        }
        function test_pad_shows_playing_reserved_and_selected() {
            sectionPlayInfo.isPlaying = true
            sectionPlayInfo.playSectionNo = 0
            sectionPlayInfo.nextSectionNo = 1
            verify(button(0).playing)
            verify(!button(0).reserved)
            verify(button(1).reserved)
            compare(button(1).Accessible.name, "Main B, next")
            sectionViewModel.selectedSectionId = 1
            verify(button(1).selected)
            verify(!button(0).selected)
            // A section that loops reserves itself: it plays, it does not pulse.
            sectionPlayInfo.nextSectionNo = 0
            verify(!button(0).reserved)
            // Stopped: neither playing nor next shows, whatever the numbers say.
            sectionPlayInfo.nextSectionNo = 1
            sectionPlayInfo.isPlaying = false
            verify(!button(0).playing)
            verify(!button(1).reserved)
        }
        function test_slider_seeks_to_the_normalized_position() {
            transportInfo.isPlaying = false
            transportInfo.maxPosition = 7680
            const slider = findChild(page.item, "seekSlider")
            mouseClick(slider, slider.width / 2, slider.height / 2)
            // The controller moves the stopped song to maxPosition × position.
            verify(Math.abs(transportInfo.position - 3840) <= 7680 / slider.width + 1)
            transportInfo.maxPosition = 0
            verify(!slider.enabled)
        }
        function test_transport_buttons_reach_the_window() {
            transportInfo.isPlaying = false
            mouseClick(findChild(page.item, "transport_play"))
            verify(transportInfo.isPlaying)
            mouseClick(findChild(page.item, "transport_play"))
            mouseClick(findChild(page.item, "transport_rewind"))
            compare(transport.count, 3)
            compare(transport.signalArguments[0][0], "play_start")
            compare(transport.signalArguments[1][0], "play_stop")
            compare(transport.signalArguments[2][0], "rewind")
            verify(!transportInfo.isPlaying)
        }
        function test_save_style_opens_the_export_sheet() {
            mouseClick(findChild(page.item, "saveStyleButton"))
            compare(screenArrangement.modalViewID, 3)
            verify(screenArrangement.rightStackViewVisible)
        }
        function test_edit_switch_changes_the_screen() {
            mouseClick(findChild(page.item, "editSwitch"))
            compare(screenArrangement.ftMode, 1)
        }
    }
}
