import QtQuick
import QtTest

Item {
    id: host
    width: 640
    height: 662

    Loader {
        id: page
        anchors.fill: parent
        source: "qrc:/qml/main_2.qml"
    }

    TestCase {
        name: "MainView"
        when: windowShown && page.status === Loader.Ready

        function cleanup() {
            screenArrangement.setUiStatus(0)
            screenArrangement.easyPageNo = 1
        }
        function test_drop_layer_follows_ui_status() {
            const layer = findChild(page.item, "dropLayer")
            verify(layer !== null)
            verify(layer.enabled)
            screenArrangement.setUiStatus(3)
            verify(!layer.enabled)
            screenArrangement.setUiStatus(0)
            verify(layer.enabled)
        }
        function test_pages_follow_the_page_number() {
            const importPage = findChild(page.item, "importPage")
            const progressPage = findChild(page.item, "progressPage")
            screenArrangement.easyPageNo = 0
            verify(importPage.visible)
            verify(!progressPage.visible)
            screenArrangement.easyPageNo = 2
            verify(!importPage.visible)
            verify(progressPage.visible)
        }
        function test_progress_waits_for_the_first_report() {
            const bar = findChild(page.item, "progressBar")
            progressInfo.curProgress = 0
            verify(bar.indeterminate)
            progressInfo.maxProgress = 45
            progressInfo.curProgress = 23
            verify(!bar.indeterminate)
            compare(findChild(page.item, "progressSteps").text, "Steps 23/45")
            progressInfo.curProgress = 0
        }
        function test_edit_screen_top_bar_and_ruler_header() {
            const root = page.item
            screenArrangement.editScale = 0.8 // the narrowest edit window
            screenArrangement.setFtMode(1)
            tryVerify(() => findChild(root, "easySwitch") !== null)
            const burger = findChild(root, "sideMenuButton")
            const name = findChild(root, "fileName")
            verify(name.mapToItem(root, 0, 0).x >= burger.mapToItem(root, burger.width, 0).x,
                   "the file name starts right of the menu button")

            screenArrangement.editScale = 0.35 // every control inside the host
            wait(0)
            const lock = findChild(root, "pageLock")
            screenArrangement.pageLockOn = false
            mouseClick(lock)
            verify(screenArrangement.pageLockOn)
            verify(lock.checked)
            screenArrangement.pageLockOn = false
            verify(!lock.checked, "the button follows the model")

            const easy = findChild(root, "easySwitch")
            screenArrangement.setUiStatus(3)
            verify(!easy.enabled, "no switch while a side view is open")
            screenArrangement.setUiStatus(0)
            mouseClick(easy)
            compare(screenArrangement.ftMode, 0)
            screenArrangement.editScale = 0.8
        }
        function test_dialog_protocol() {
            const root = page.item
            root.dialogState = 1
            root.openAlertDialog(0, "Tessaline", "Go?", 1, ["NO", "YES"])
            const alert = findChild(root, "alertDialog")
            verify(alert.visible)
            keyClick(Qt.Key_Return)
            compare(root.dialogResult, "YES")
            compare(root.dialogState, 0)
        }
    }
}
