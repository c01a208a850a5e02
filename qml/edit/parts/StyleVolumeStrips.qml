// One strip per style part 8-15 in the dock: name, volume dial, typed value
// and M/S. A dial gesture or a typed value is one undo step.
import QtQuick
import QtQuick.Controls
import "../../parts"
import "editNames.js" as Names

Row {
    id: root
    spacing: 0
    Repeater {
        model: 8
        delegate: Column {
            id: strip
            required property int index
            readonly property int part: index + 8
            width: 72
            spacing: 4
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Names.partNames[strip.index]
                color: Names.partColors[strip.index]
                font.pixelSize: Theme.captionSize
                font.bold: true
            }
            VolumeDial {
                objectName: "volumeDial" + strip.part
                anchors.horizontalCenter: parent.horizontalCenter
                part: strip.part
                value: playerController.styleVolumeList.length > strip.part
                       ? playerController.styleVolumeList[strip.part] : 0
                multiValue: playerController.hasStyleVolumeMultiValueList.length > strip.part
                            && playerController.hasStyleVolumeMultiValueList[strip.part]
                onBegin: p => sectionEditor.beginEdit(10, p)
                onMoved: (p, v) => playerController.setStyleVolume(p, v, false)
                onFinished: (p, v) => sectionEditor.editStyleVolume(p, v)
                onReset: p => sectionEditor.resetStyleVolume(p)
            }
            TextField {
                objectName: "volumeField" + strip.part
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 24
                font.pixelSize: Theme.captionSize
                validator: IntValidator { bottom: 0; top: 127 }
                placeholderText: "0-127"
                FocusRing {}
                onAccepted: {
                    sectionEditor.beginEdit(10, strip.part)
                    sectionEditor.editStyleVolume(strip.part, Number(text))
                    text = ""
                }
            }
            MuteSoloButton {
                objectName: "partMuteSolo" + strip.part
                anchors.horizontalCenter: parent.horizontalCenter
                muteState: playerController.styleSoloMuteList.length > strip.part
                           ? playerController.styleSoloMuteList[strip.part] : 0
                onSwitched: mode => {
                    const enabled = muteState === 1 ? 1 : 0
                    if (mode === 2)
                        playerController.setStylePartSolo(strip.part, enabled)
                    else if (mode === 1)
                        playerController.setStylePartEnabledAll(strip.part, enabled)
                    else
                        playerController.setStylePartEnabled(strip.part, enabled)
                }
            }
        }
    }
}
