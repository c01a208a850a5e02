import QtQuick
import QtQuick.Layouts
import "../parts"
import "../misc"

// Three steps of a transfer: Cancel (and Escape) while it runs, OK (and
// the keys) once it finished. The window hides the dialog as the
// cancelled transfer ends. While the instrument's folder is listed (that
// can take minutes) the dialog counts its entries and says how long the
// instrument has been silent, so the user knows whether to wait or Cancel.
TransferDialog {
    id: dialog

    readonly property bool finished: model.progressCnt_ === model.progressMax_
    readonly property bool listing: !finished && model.listedCnt_ >= 0
    // Seconds since the instrument's last answer during the listing.
    property int silentFor: 0
    property double lastAnswerAt: 0

    objectName: "fileTransferProgress"
    cardHeight: listing ? 192 : 152
    onReturnPressed: if (finished) close()
    onEscapePressed: if (finished) close(); else cancel()

    function cancel() { model.cancel() }
    function answered() {
        lastAnswerAt = Date.now()
        silentFor = 0
    }

    Connections {
        target: dialog.model
        function onListedChanged() { dialog.answered() }
    }
    Timer {
        interval: 1000
        repeat: true
        running: dialog.listing && dialog.visible
        onRunningChanged: if (running) dialog.answered()
        onTriggered: dialog.silentFor = Math.floor((Date.now() - dialog.lastAnswerAt) / 1000)
    }

    Text {
        Layout.fillWidth: true
        text: dialog.finished ? "Save to Instrument finished." : "Save to Instrument is processing\u2026"
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 8
        radius: 4
        color: Theme.bg2
        Rectangle {
            width: dialog.model.progressMax_ > 0 ? parent.width * dialog.model.progressCnt_ / dialog.model.progressMax_ : 0
            height: parent.height
            radius: 4
            color: Theme.accent
        }
    }
    Text {
        objectName: "fileTransferListed"
        Layout.fillWidth: true
        visible: dialog.listing
        text: "Style folder entries read: " + dialog.model.listedCnt_ + "\n"
              + (dialog.silentFor < 3 ? "The instrument is answering."
                                      : "No answer for " + dialog.silentFor + " s. Cancel stops the transfer.")
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        wrapMode: Text.WordWrap
    }
    AlertButton {
        objectName: "fileTransferCancel"
        Layout.alignment: Qt.AlignHCenter
        visible: !dialog.finished
        label: "Cancel"
        onClicked: dialog.cancel()
    }
    AlertButton {
        Layout.alignment: Qt.AlignHCenter
        visible: dialog.finished
        label: "OK"
        primary: true
        onClicked: dialog.close()
    }
}
