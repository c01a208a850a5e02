// One song channel of the detail-edit window: label (orange when the
// channel takes part), mute, part choice, voice, volume and reset.
import QtQuick
import QtQuick.Controls
import "../../parts"

Row {
    id: row
    required property int index
    property bool byName: false
    readonly property bool numberFocused: voice.numberFocused
    height: 32
    spacing: 5

    Text {
        width: 40
        anchors.verticalCenter: parent.verticalCenter
        text: "Ch." + (row.index + 1)
        color: detailEditWindow_assignPartModel.validities_[row.index] ? Theme.accent : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.labelSize
        font.bold: true
    }
    MuteSoloButton {
        anchors.verticalCenter: parent.verticalCenter
        muteState: playerController.smfSoloMuteList.length > row.index ? playerController.smfSoloMuteList[row.index]
                                                                       : 0
        onSwitched: mode => {
            const enabled = muteState === 1 ? 1 : 0
            if (mode === 2)
                playerController.setSequenceChSolo(row.index, enabled)
            else if (mode === 1)
                playerController.setSequenceChEnabledAll(row.index, enabled)
            else
                playerController.setSequenceChEnabled(row.index, enabled)
        }
    }
    ComboBox {
        // Light text on the list's grey highlight.
        palette.highlightedText: Theme.text
        objectName: "partChoice" + row.index
        width: 70
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        model: partChSettingModel.candidatesPartList
        currentIndex: partChSettingModel.comboBoxIndexList[row.index] ?? 8
        onActivated: index => {
            partChSettingModel.setChPartList(row.index, index)
            partAssignTableModel.setRemoveScheduledColor(partChSettingModel.getSelectedPartList())
            partAssignTableModel.update()
        }
    }
    VoiceEditor {
        id: voice
        channel: row.index
        byName: row.byName
        anchors.verticalCenter: parent.verticalCenter
    }
    Slider {
        width: 110
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: 127
        stepSize: 1
        value: smfMixerModel.volumeList_[row.index] ?? 100
        onMoved: smfMixerModel.updateVolume(row.index, value)
    }
    Text {
        width: 16
        anchors.verticalCenter: parent.verticalCenter
        text: smfMixerModel.isVolumeEditedList_[row.index] ? "●" : smfMixerModel.haveVolumeMultipleValue_[row.index]
                                                                    ? "◐" : "○"
        color: smfMixerModel.isVolumeEditedList_[row.index] ? Theme.accent : Theme.text2
        Accessible.name: "Volume state"
    }
    ToolButton {
        width: 24
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        text: "↺"
        focusPolicy: Qt.TabFocus
        Accessible.name: "Reset channel " + (row.index + 1)
        onClicked: smfMixerModel.updateReset(row.index)
    }
}
