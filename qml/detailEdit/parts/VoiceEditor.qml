// One channel's voice: bank MSB, LSB and program number boxes, or a voice
// picked by name from the voice list. Orange when edited, yellow when the
// song sets several voices on the channel.
import QtQuick
import QtQuick.Controls
import "../../parts"

Item {
    id: editor
    required property int channel
    property bool byName: false
    readonly property bool numberFocused: msb.activeFocus || lsb.activeFocus || pro.activeFocus
    readonly property color voiceColour: smfMixerModel.isVoiceEditedList_[channel] ? Theme.accent
                                       : smfMixerModel.haveVoiceMultipleValue_[channel] ? Theme.warn : Theme.text
    width: 230
    height: 28

    Row {
        visible: !editor.byName
        spacing: 4
        CompactSpinBox {
            id: msb
            width: 74
            height: 28
            from: 0
            to: 127
            editable: true
            value: smfMixerModel.voiceMsbList_[editor.channel] ?? 0
            numberColor: editor.voiceColour
            onValueModified: smfMixerModel.updateMsb(editor.channel, value)
        }
        CompactSpinBox {
            id: lsb
            width: 74
            height: 28
            from: 0
            to: 127
            editable: true
            value: smfMixerModel.voiceLsbList_[editor.channel] ?? 0
            numberColor: editor.voiceColour
            onValueModified: smfMixerModel.updateLsb(editor.channel, value)
        }
        CompactSpinBox {
            id: pro
            width: 74
            height: 28
            from: 1
            to: 128
            editable: true
            value: smfMixerModel.voiceProList_[editor.channel] ?? 1
            numberColor: editor.voiceColour
            onValueModified: smfMixerModel.updatePro(editor.channel, value)
        }
    }
    ComboBox {
        id: byName
        // Light text on the list's grey highlight.
        palette.highlightedText: Theme.text
        objectName: "voiceName" + editor.channel
        // The channel's voice, set again whenever the list or the voices
        // change: a box given a new list picks its first entry by itself,
        // which showed the list's first voice on every channel.
        function showVoice() {
            currentIndex = smfMixerModel.chVoiceIndexList[editor.channel] ?? -1
        }
        visible: editor.byName
        width: 230
        height: 28
        model: smfMixerModel.allVoiceListStr
        onCountChanged: showVoice()
        Component.onCompleted: showVoice()
        Connections {
            target: smfMixerModel
            function onChVoiceIndexListChanged() { byName.showVoice() }
        }
        displayText: currentIndex >= 0 ? currentText
                                       : "#" + msb.value + "-" + lsb.value + "-" + pro.value
        palette.buttonText: editor.voiceColour
        delegate: ItemDelegate {
            required property int index
            required property string modelData
            width: 230
            contentItem: Column {
                Text {
                    text: modelData
                    color: Theme.text
                    font.pixelSize: Theme.bodySize
                }
                Text {
                    text: smfMixerModel.allCategoryListStr[index] ?? ""
                    color: Theme.text2
                    font.pixelSize: Theme.captionSize
                }
            }
        }
        onActivated: index => smfMixerModel.updateVoiceName(editor.channel, index)
    }
}
