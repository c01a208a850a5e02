// One song channel of the detail-edit window: label (orange when the
// channel takes part), mute, part choice, voice, volume and reset.
import QtQuick
import QtQuick.Controls
import "../../parts"

Row {
    id: row
    required property int index
    property bool byName: false
    // The label column's width, the same for every row (the window measures it).
    property real labelWidth: 40
    readonly property bool numberFocused: voice.numberFocused
    readonly property real partWidth: part.width
    height: 32
    spacing: 5

    // "Ch." and the number, and under it "MelodyPart" for a melody channel:
    // both inside the row, neither over the next one.
    Item {
        width: row.labelWidth
        height: row.height
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                width: row.labelWidth
                height: melody.visible ? 16 : implicitHeight
                verticalAlignment: Text.AlignVCenter
                text: "Ch." + (row.index + 1)
                color: detailEditWindow_assignPartModel.validities_[row.index] ? Theme.accent : Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.labelSize
                font.bold: true
            }
            Text {
                id: melody
                visible: detailEditWindow_melodyPartModel.validities_[row.index] === true
                width: row.labelWidth
                height: 14
                verticalAlignment: Text.AlignVCenter
                text: "MelodyPart"
                color: Theme.info
                font.family: Theme.fontFamily
                font.pixelSize: Theme.captionSize
                font.bold: true
            }
        }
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
        id: part
        // Light text on the list's grey highlight.
        palette.highlightedText: Theme.text
        objectName: "partChoice" + row.index
        // As wide as its longest name needs, beside the drop-down mark.
        width: Math.ceil(Math.max(0, ...model.map(name => partFont.advanceWidth(name)))) + leftPadding + rightPadding
               + contentItem.leftPadding + contentItem.rightPadding + 2
        height: 28
        anchors.verticalCenter: parent.verticalCenter
        model: partChSettingModel.candidatesPartList
        currentIndex: partChSettingModel.comboBoxIndexList[row.index] ?? 8
        FontMetrics {
            id: partFont
            font: part.font
        }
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
        width: 90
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
