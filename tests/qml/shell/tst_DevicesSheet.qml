import QtQuick
import QtTest

// The device sheet on the window's real midiDeviceWindow: it reads the
// devices when shown, holds uiStatus 3 while open, and its buttons call the
// view-model in order.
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
        id: stops
        target: midiDeviceWindow
        signalName: "stopPlayer"
    }
    SignalSpy {
        id: finished
        target: midiDeviceWindow
        signalName: "onFinishedOKButtonTap"
    }

    // The window under test shows its own page too, whose sheet also reads
    // the devices when shown: counts are taken from after the opening.
    property int opened: 0

    TestCase {
        name: "DevicesSheet"
        when: windowShown && page.status === Loader.Ready

        function sheet() {
            return findChild(page.item, "devicesSheet")
        }
        function init() {
            stops.clear()
            finished.clear()
            screenArrangement.openStyModalView(1, 0)
            tryVerify(() => sheet() !== null && sheet().visible)
            host.opened = stops.count
        }
        function cleanup() {
            screenArrangement.closeStyModalView()
        }
        function test_showing_reads_the_devices_and_holds_the_page() {
            verify(host.opened >= 1)
            compare(screenArrangement.uiStatus, 3)
            screenArrangement.closeStyModalView()
            verify(!sheet().visible)
            compare(screenArrangement.uiStatus, 0)
        }
        function test_combos_follow_the_view_model() {
            midiDeviceWindow.midiInDeviceList_ = ["Keys", "Pads"]
            midiDeviceWindow.midiInListCurrentIndex_ = 1
            const box = findChild(sheet(), "midiInBox")
            compare(box.currentText, "Pads")
            midiDeviceWindow.midiInListCurrentIndex_ = -1
            compare(box.displayText, "None")
        }
        function test_reset_then_ok() {
            mouseClick(findChild(sheet(), "resetButton"))
            compare(stops.count, host.opened + 1)
            compare(finished.count, 0)
            verify(sheet().visible)
            mouseClick(findChild(sheet(), "okButton"))
            compare(stops.count, host.opened + 2)
            compare(finished.count, 1)
            verify(!sheet().visible)
        }
        function test_cancel_applies_nothing() {
            mouseClick(findChild(sheet(), "cancelButton"))
            compare(finished.count, 0)
            compare(stops.count, host.opened)
            verify(!sheet().visible)
        }
        function test_the_settings_sheet_is_another_view() {
            screenArrangement.openStyModalView(2, 0)
            verify(!sheet().visible)
        }
    }
}
