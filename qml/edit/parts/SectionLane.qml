// The section lane: stacked labels of the sections, handles on the
// selected one, and the spread-out hover of a stack of three or more.
// A scope for the keys: a relayout makes the labels anew, and the label of
// the slot that had them takes them again.
import QtQuick
import "../../parts"
import "sectionStyle.js" as SectionStyle

FocusScope {
    id: lane
    objectName: "sectionLane"
    property int contentX: 0
    // The slot whose label last took the keys.
    property int keySection: -1
    // A boundary drag in progress: the slot and its two times.
    property int dragSection: -1
    property int dragBegTime: 0
    property int dragEndTime: 0
    property int dragStartBegTime: 0
    property int dragStartEndTime: 0
    // Where the pointer took the handle, in content pixels.
    property int dragPressX: 0

    readonly property alias labelMenu: labelMenu
    // The label menu's choices that other parts of the page carry out.
    signal auditionRequested(int sectionId)
    signal meterRequested(int sectionId)

    width: 1252
    height: 48

    // A right click, or a click on the label already selected, opens its menu.
    // The keys, when the lane holds them, follow the click.
    function labelClicked(id, button, x, y) {
        lane.keySection = id
        const wasSelected = sectionViewModel.selectedSectionId === id
        sectionViewModel.selectSection(id)
        if (button === Qt.RightButton || wasSelected)
            lane.openMenu(id, x, y)
    }

    function openMenu(id, x, y) {
        labelMenu.sectionId = id
        labelMenu.keysBack = lane.activeFocus
        labelMenu.popup(lane, x, y)
    }

    function startDrag(id, x) {
        lane.dragSection = id
        lane.dragPressX = x + lane.contentX
        lane.dragBegTime = sectionViewModel.selectedSectionId === id ? screenArrangement.selectBegTime : 0
        lane.dragEndTime = screenArrangement.selectEndTime
        lane.dragStartBegTime = lane.dragBegTime
        lane.dragStartEndTime = lane.dragEndTime
        if (typeof sectionEditor !== "undefined")
            sectionEditor.beginEdit(1, id)
    }

    // The boundary moves by the distance dragged: a handle drawn past the
    // section's end (a label wider than its section) does not make it jump.
    function dragEdge(left, x) {
        const from = left ? lane.dragStartBegTime : lane.dragStartEndTime
        const t = positionConveter.dragBoundary(lane.dragSection, from, x + lane.contentX - lane.dragPressX)
        if (left)
            lane.dragBegTime = t
        else
            lane.dragEndTime = t
        screenArrangement.pageScrollIfNeeded(x + lane.contentX, 0.25)
    }

    // A press and release without a move changes nothing, so it records no edit.
    function endDrag() {
        const moved = lane.dragBegTime !== lane.dragStartBegTime || lane.dragEndTime !== lane.dragStartEndTime
        if (moved && lane.dragBegTime < lane.dragEndTime && typeof sectionEditor !== "undefined")
            sectionEditor.updateSectionArea(lane.dragSection, lane.dragBegTime, lane.dragEndTime)
        lane.dragSection = -1
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.bg1
    }

    // Labels clip to the lane (with room for a focus ring); the hover below
    // may reach over the lanes.
    Item {
        anchors.fill: parent
        anchors.topMargin: -4
        anchors.bottomMargin: -4
        clip: true

        Item {
            y: 4
            width: lane.width
            height: lane.height

            // In the keys' order, so Tab runs by time; z keeps the drawing order.
            Repeater {
                model: sectionLabelViewModel.labelKeyOrderList

                delegate: SectionLabel {
                    id: entry
                    required property var modelData
                    readonly property int yPos: modelData[SectionStyle.kYPosID]
                    readonly property var row: sectionLabelViewModel.labelRow(sectionId)

                    sectionId: modelData[SectionStyle.kSectionID]
                    selected: sectionId === sectionViewModel.selectedSectionId
                    // A label widened past the song's end keeps to the view's end.
                    x: Math.min(modelData[SectionStyle.kBegxID], Math.max(positionConveter.pianoRollWidth, lane.width) - width)
                       - lane.contentX
                    y: row[0]
                    // The selected label's outline, and the focus ring over that,
                    // lie over the neighbours.
                    z: activeFocus ? 101 : selected ? 100 : yPos + modelData[SectionStyle.kDrawRankID] / 100
                    band: row[1]
                    width: modelData[SectionStyle.kEndxID] - modelData[SectionStyle.kBegxID]
                    activeFocusOnTab: true
                    focus: sectionId === lane.keySection
                    onActiveFocusChanged: if (activeFocus) lane.keySection = sectionId
                    // Enter as a click, F2 the menu, Delete the menu's Remove.
                    Keys.onReturnPressed: lane.labelClicked(sectionId, Qt.LeftButton, x, y + height)
                    Keys.onEnterPressed: lane.labelClicked(sectionId, Qt.LeftButton, x, y + height)
                    Keys.onDeletePressed: labelMenu.removeSection(sectionId)
                    Keys.onPressed: event => {
                        event.accepted = event.key === Qt.Key_F2 && event.modifiers === Qt.NoModifier
                        if (event.accepted)
                            lane.openMenu(sectionId, x, y + height)
                    }

                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: function(mouse) {
                            const p = mapToItem(lane, mouse.x, mouse.y)
                            lane.labelClicked(entry.sectionId, mouse.button, p.x, p.y)
                        }
                        // Only a label in the middle of a stack is hard to reach; a
                        // handle dragged over it opens nothing, and the selected one
                        // lies on top with its handles, so it opens nothing either.
                        onEntered: {
                            if (entry.yPos !== 0 && entry.yPos !== 22 && lane.dragSection < 0 && !entry.selected)
                                sectionLabelViewModel.openHover(entry.sectionId)
                        }
                    }

                    Repeater {
                        model: entry.selected ? 2 : 0

                        delegate: Rectangle {
                            id: handle
                            required property int index
                            x: index === 0 ? -3 : entry.width - 3
                            width: 6
                            height: entry.height
                            radius: 2
                            color: "#ffffff"

                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -4
                                cursorShape: Qt.SizeHorCursor
                                preventStealing: true
                                onPressed: function(mouse) {
                                    lane.startDrag(entry.sectionId, mapToItem(lane, mouse.x, 0).x)
                                }
                                onPositionChanged: function(mouse) {
                                    lane.dragEdge(handle.index === 0, mapToItem(lane, mouse.x, 0).x)
                                }
                                onReleased: lane.endDrag()
                            }
                        }
                    }
                }
            }

            // The range a boundary drag would give.
            Rectangle {
                visible: lane.dragSection >= 0
                x: positionConveter.timeToX(lane.dragBegTime) - lane.contentX
                width: positionConveter.timeToX(lane.dragEndTime) - positionConveter.timeToX(lane.dragBegTime)
                height: 44
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.18)
                border.color: Theme.accent
            }
        }
    }

    SectionLabelMenu {
        id: labelMenu
        objectName: "sectionLabelMenu"
        onAuditionRequested: id => lane.auditionRequested(id)
        onMeterRequested: id => lane.meterRequested(id)
        // A closed popup leaves the keys on the window; they go back to the
        // label they came from.
        property bool keysBack: false
        onClosed: if (keysBack) lane.forceActiveFocus()
    }

    Rectangle {
        id: hover
        objectName: "sectionHover"
        visible: sectionLabelViewModel.hoverOn
        x: sectionLabelViewModel.hoverRectX - lane.contentX
        width: Math.max(sectionLabelViewModel.hoverRectWidth, hoverLabels.childrenRect.x + hoverLabels.childrenRect.width)
        height: sectionLabelViewModel.hoverRectHeight
        z: 30
        color: Theme.bg2
        border.color: Theme.line

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            // Later: hiding the hover ends its hover too, which must not
            // close it again while its visibility is being worked out.
            onExited: Qt.callLater(() => sectionLabelViewModel.closeHover())
        }

        Item {
            id: hoverLabels
            Repeater {
                model: sectionLabelViewModel.sectionHoverList

                // Spread out, each label at least as wide as its full name.
                delegate: SectionLabel {
                    required property var modelData
                    sectionId: modelData[SectionStyle.kSectionID]
                    selected: sectionId === sectionViewModel.selectedSectionId
                    x: modelData[SectionStyle.kBegxID] - sectionLabelViewModel.hoverRectX
                    y: modelData[SectionStyle.kYPosID]
                    width: Math.max(modelData[SectionStyle.kEndxID] - modelData[SectionStyle.kBegxID], 96)

                    MouseArea {
                        anchors.fill: parent
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onClicked: function(mouse) {
                            const id = parent.sectionId
                            const p = mapToItem(lane, mouse.x, mouse.y)
                            sectionLabelViewModel.closeHover()
                            lane.labelClicked(id, mouse.button, p.x, p.y)
                        }
                    }
                }
            }
        }
    }
}
