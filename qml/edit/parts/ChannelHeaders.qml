// The header column of the sixteen channel rows: activity lamp, channel
// number, voice category, M/S of the song channel and the part chip of the
// selected section. A chip dropped on another row swaps the two parts.
import QtQuick
import "../../parts"
import "editNames.js" as Names

Column {
    id: root
    readonly property int rowHeight: 32
    readonly property int section: sectionViewModel.selectedSectionId

    width: 348
    Repeater {
        model: 16
        delegate: Rectangle {
            id: row
            required property int index
            width: root.width
            height: root.rowHeight
            color: index % 2 ? Theme.bg1 : Theme.bg0

            // The M/S button's click and the focused chip's M and S.
            function switchChannel(mode) {
                const enabled = muteSolo.muteState === 1 ? 1 : 0
                if (mode === 2)
                    playerController.setSequenceChSolo(row.index, enabled)
                else if (mode === 1)
                    playerController.setSequenceChEnabledAll(row.index, enabled)
                else
                    playerController.setSequenceChEnabled(row.index, enabled)
            }

            Row {
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                spacing: 8
                Rectangle {
                    objectName: "lamp" + row.index
                    width: 8
                    height: 8
                    radius: 4
                    anchors.verticalCenter: parent.verticalCenter
                    color: playerController.trackOnOffList[row.index] ? Theme.ok : Theme.off
                }
                Text {
                    width: 24
                    text: row.index + 1
                    color: Theme.text2
                    font.family: Theme.codeFontFamily
                    font.pixelSize: Theme.captionSize
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: 130
                    elide: Text.ElideRight
                    text: Names.voiceCategoryNames[playerController.voiceCategoryList[row.index]] || ""
                    color: Theme.text
                    font.pixelSize: Theme.captionSize
                    anchors.verticalCenter: parent.verticalCenter
                }
                MuteSoloButton {
                    id: muteSolo
                    objectName: "channelMuteSolo" + row.index
                    anchors.verticalCenter: parent.verticalCenter
                    muteState: playerController.smfSoloMuteList.length > row.index
                               ? playerController.smfSoloMuteList[row.index] : 0
                    onSwitched: mode => row.switchChannel(mode)
                }
                PartChip {
                    objectName: "partChip" + row.index
                    anchors.verticalCenter: parent.verticalCenter
                    part: sectionLabelViewModel.sectionPartList.length > root.section && root.section >= 0
                          ? (sectionLabelViewModel.sectionPartList[root.section][row.index] ?? 16) : 16
                    valid: sectionLabelViewModel.sectionValidTrackList.length > root.section && root.section >= 0
                           ? (sectionLabelViewModel.sectionValidTrackList[root.section][row.index] ?? 0) !== 0 : false
                    onTapped: partPanelViewModel.open(root.section, row.index)
                    onSwitched: mode => row.switchChannel(mode)
                    // As the panel's "—".
                    onCleared: {
                        sectionEditor.beginEdit(0, root.section)
                        sectionEditor.assignPart(root.section, row.index, 16)
                    }
                    onDragged: dy => {
                        const target = row.index + Math.round(dy / root.rowHeight)
                        if (target === row.index || target < 0 || target > 15)
                            return
                        sectionEditor.beginEdit(3, root.section)
                        sectionEditor.swapPart(root.section, row.index, target)
                    }
                }
            }
        }
    }
}
