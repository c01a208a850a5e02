import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../parts"

// "Update Notification": a different version has been published. Opened by
// the program (openUpdateNotificationDialog); closed by its two buttons only.
ModalCard {
    id: notice

    readonly property var model: typeof updateNotificationDialogModel !== "undefined" ? updateNotificationDialogModel
                                                                                      : null

    function later() {
        if (model)
            model.pushLater()
        visible = false
    }
    function download() {
        if (model)
            model.pushGoToDownloadPage()
        visible = false
    }

    objectName: "updateNotice"
    cardWidth: 446
    cardHeight: 238
    card.scale: screenArrangement.ftMode === 0 ? screenArrangement.easyScale : screenArrangement.editScale
    onVisibleChanged: {
        screenArrangement.setUiStatus(visible ? 1 : 0)
        if (visible)
            keyCatcher.forceActiveFocus()
    }

    Item {
        id: keyCatcher
        focus: notice.visible
        Keys.onReturnPressed: notice.download()
        Keys.onEnterPressed: notice.download()
        Keys.onEscapePressed: notice.later()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        RowLayout {
            spacing: 12
            AlertIcon { kind: 3 }
            Text {
                text: "Update Notification"
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.titleSize
                font.bold: true
            }
        }
        Text {
            objectName: "updateNoticeText"
            Layout.fillWidth: true
            Layout.fillHeight: true
            wrapMode: Text.Wrap
            text: notice.model ? "Current version is (" + notice.model.currentVersionStr + ")\nNew version("
                                 + notice.model.newVersionStr + ") is available." : ""
            color: Theme.text2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
        CheckBox {
            objectName: "updateNoticeOptOut"
            text: "Do not display this dialog until the next update."
            checked: notice.model ? notice.model.isNotShowUpdateNotification : false
            onToggled: if (notice.model) notice.model.isNotShowUpdateNotification = checked
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            AlertButton {
                label: "Later"
                onClicked: notice.later()
            }
            AlertButton {
                label: "Go to Download Page"
                primary: true
                onClicked: notice.download()
            }
        }
    }
}
