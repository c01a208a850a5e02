import QtQuick
import QtTest

// The settings sheet on the window's real appPreference: the side menu opens
// it, it holds uiStatus 3, the size box follows the model mode's freedom,
// Cancel reads the store back and changes nothing, Save writes the choices
// and saves them.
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
        id: loads
        target: appPreference
        signalName: "isMutableStyleFileMaxSizeChanged"
    }
    SignalSpy {
        id: saves
        target: appPreference
        signalName: "allowDataToBeSentSaved"
    }

    // The preferences as stored before the run; the store is shared with
    // other test programs, so it is written back at the end.
    property var stored: ({})

    TestCase {
        name: "SettingsSheet"
        when: windowShown && page.status === Loader.Ready

        function initTestCase() {
            appPreference.load()
            host.stored = {
                size: appPreference.styleFileMaxSize,
                marker: appPreference.displayMarkerIndex,
                palette: appPreference.openChordPalleteAutomatically,
                usage: appPreference.allowDataToBeSent,
                markers: appPreference.useSectionPartMarker
            }
        }
        function cleanupTestCase() {
            appPreference.load()
            appPreference.styleFileMaxSize = host.stored.size
            appPreference.displayMarkerIndex = host.stored.marker
            appPreference.openChordPalleteAutomatically = host.stored.palette
            appPreference.allowDataToBeSent = host.stored.usage
            appPreference.useSectionPartMarker = host.stored.markers
            appPreference.save()
        }

        function sheet() {
            return findChild(page.item, "settingsSheet")
        }
        function open() {
            screenArrangement.openStyModalView(2, 0)
            tryVerify(() => sheet().visible)
            loads.clear()
            saves.clear()
        }
        function cleanup() {
            screenArrangement.closeStyModalView()
            appPreference.load()
        }

        function test_side_menu_opens_the_sheet_and_holds_the_page() {
            page.item.testMode = true // the drawer opens without sliding
            const menu = findChild(page.item, "sideMenu")
            mouseClick(findChild(menu, "sideMenuButton"))
            mouseClick(findChild(menu, "settingsEntry"))
            tryVerify(() => sheet().visible)
            compare(screenArrangement.modalViewID, 2)
            compare(screenArrangement.uiStatus, 3)
            verify(!findChild(page.item, "devicesSheet") || !findChild(page.item, "devicesSheet").visible)
            mouseClick(findChild(sheet(), "cancelButton"))
            verify(!sheet().visible)
            compare(screenArrangement.uiStatus, 0)
        }
        function test_size_box_follows_the_model_mode() {
            open()
            const box = findChild(sheet(), "sizeBox")
            appPreference.isMutableStyleFileMaxSize = false
            verify(!box.enabled)
            verify(findChild(sheet(), "sizeFixedHint").visible)
            appPreference.isMutableStyleFileMaxSize = true
            verify(box.enabled)
            verify(!findChild(sheet(), "sizeFixedHint").visible)
        }
        function test_controls_start_from_the_preferences() {
            appPreference.displayMarkerIndex = 3
            appPreference.useSectionPartMarker = true
            open()
            compare(findChild(sheet(), "markerBox").currentText, "Tempo")
            verify(findChild(sheet(), "markerSwitch").checked)
            compare(findChild(sheet(), "sizeBox").value, appPreference.styleFileMaxSize)
        }
        function test_cancel_reads_the_store_back_and_changes_nothing() {
            open()
            const before = appPreference.allowDataToBeSent
            mouseClick(findChild(sheet(), "usageSwitch"))
            mouseClick(findChild(sheet(), "cancelButton"))
            compare(loads.count, 1)
            compare(saves.count, 0)
            compare(appPreference.allowDataToBeSent, before)
            verify(!sheet().visible)
        }
        function test_click_beside_the_sheet_cancels() {
            // A small easy canvas leaves room beside the sheet.
            const scale = screenArrangement.easyScale
            screenArrangement.easyScale = 0.5
            open()
            mouseClick(page.item, page.item.width - 4, page.item.height / 2)
            compare(loads.count, 1)
            compare(saves.count, 0)
            verify(!sheet().visible)
            screenArrangement.easyScale = scale
        }
        function test_save_writes_the_choices_then_saves() {
            appPreference.isMutableStyleFileMaxSize = true
            open()
            const usage = appPreference.allowDataToBeSent
            const palette = appPreference.openChordPalleteAutomatically
            findChild(sheet(), "sizeBox").value = 256
            findChild(sheet(), "markerBox").currentIndex = 4
            mouseClick(findChild(sheet(), "usageSwitch"))
            mouseClick(findChild(sheet(), "paletteSwitch"))
            mouseClick(findChild(sheet(), "saveButton"))
            compare(saves.count, 1)
            verify(!sheet().visible)
            compare(appPreference.styleFileMaxSize, 256)
            compare(appPreference.displayMarkerIndex, 4)
            compare(appPreference.allowDataToBeSent, !usage)
            compare(appPreference.openChordPalleteAutomatically, !palette)
            // Saved: reading the store back keeps them.
            appPreference.allowDataToBeSent = usage
            appPreference.load()
            compare(appPreference.allowDataToBeSent, !usage)
            if (appPreference.isMutableStyleFileMaxSize) // the mode lets the user choose
                compare(appPreference.styleFileMaxSize, 256)
        }
        function test_fixed_size_is_not_written() {
            appPreference.isMutableStyleFileMaxSize = false
            const size = appPreference.styleFileMaxSize
            open()
            findChild(sheet(), "sizeBox").value = size === 64 ? 65 : 64
            mouseClick(findChild(sheet(), "saveButton"))
            compare(appPreference.styleFileMaxSize, size)
        }
    }
}
