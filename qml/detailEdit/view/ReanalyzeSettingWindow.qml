import QtQuick
import QtQuick.Controls
import "../../parts"
import "../parts"

// The re-analysis popup: per channel a melody mark or a take-part mark beside
// the part table (read only), then the song analysed again after a question.
// Modal: the UI status is 2 while it is open.
Popup {
    id: popup
    objectName: "reanalyzePopup"
    property bool assignView: false
    width: 1000
    height: 640
    anchors.centerIn: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape
    onOpened: screenArrangement.setUiStatus(2)
    onClosed: screenArrangement.setUiStatus(0)
    background: Rectangle {
        color: Theme.bg1
        radius: Theme.cardRadius
        border.color: Theme.line
    }

    function reanalyze() {
        if (!reanalyzeSettingWindow.isReanalyzeOK())
            return
        popup.close()
        reanalyzeSettingWindow.onTapReanalyeButton()
    }
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: popup.visible
        onActivated: popup.reanalyze()
    }

    Row {
        x: 8
        y: 4
        spacing: 12
        Text {
            text: "Reanalyze Setting"
            color: Theme.text
            font.bold: true
            font.pixelSize: Theme.titleSize
            anchors.verticalCenter: parent.verticalCenter
        }
        Switch {
            objectName: "melodyAssignSwitch"
            text: checked ? "Assign" : "Melody"
            checked: popup.assignView
            focusPolicy: Qt.TabFocus
            onToggled: popup.assignView = checked
        }
    }

    Column {
        x: 8
        y: 84
        Repeater {
            model: 16
            Row {
                id: mark
                required property int index
                height: 32
                spacing: 8
                Text {
                    width: 44
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Ch." + (mark.index + 1)
                    color: reanalyzeSettingWindow_assignPartModel.validities_[mark.index] ? Theme.accent : Theme.text
                    font.bold: true
                    font.pixelSize: Theme.labelSize
                }
                CheckBox {
                    objectName: "reanalyzeMark" + mark.index
                    anchors.verticalCenter: parent.verticalCenter
                    text: popup.assignView ? "Assign" : "Melody"
                    checked: popup.assignView ? reanalyzeSettingWindow_assignPartModel.validities_[mark.index]
                                              : reanalyzeSettingWindow_melodyPartModel.validities_[mark.index]
                    onToggled: popup.assignView ? reanalyzeSettingWindow.setAssignMark(mark.index, checked)
                                                : reanalyzeSettingWindow.setMelodyMark(mark.index, checked)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: reanalyzeSettingWindow_melodyPartModel.validities_[mark.index] ?? false
                    text: "MelodyPart"
                    color: Theme.info
                    font.pixelSize: Theme.captionSize
                }
            }
        }
    }

    SectionLabelRow {
        x: 400
        y: 56
    }
    PartTable {
        x: 400
        y: 84
        interactive: false
    }
    // An orange frame around the rows of channels that take part.
    Column {
        x: 400
        y: 84
        visible: popup.assignView
        Repeater {
            model: reanalyzeSettingWindow_assignPartModel.validities_
            Rectangle {
                required property bool modelData
                width: 570
                height: 32
                color: "transparent"
                border.color: modelData ? Theme.accent : "transparent"
                border.width: 2
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 8
        Button {
            width: 96
            text: "Cancel"
            focusPolicy: Qt.TabFocus
            onClicked: popup.close()
        }
        Button {
            objectName: "reanalyzeButton"
            width: 96
            text: "Reanalyze"
            palette.button: Theme.accent
            palette.buttonText: Theme.textOnAccent
            focusPolicy: Qt.TabFocus
            onClicked: popup.reanalyze()
        }
    }
}
