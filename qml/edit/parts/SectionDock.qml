// The dock's audition row: a caption with Loop, the tempo and what plays and
// comes next, then the family's section buttons in the groups Intro | Main |
// Fill | Break | Ending. A button asks to hear its section kind.
import QtQuick
import QtQuick.Controls
import "../../parts"
import "../../constants.js" as Constants

Column {
    id: dock
    // The family's columns as text: the text changes only when the columns do,
    // so a refresh of the section list does not build the buttons again.
    readonly property string columns: Constants.familyColumns(screenArrangement.variMode,
                                                              sectionViewModel.sectionValidity).join(",")
    signal auditionRequested(int kind)
    spacing: 8

    Row {
        spacing: 12
        height: 24
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "AUDITION"
            color: Theme.text2
            font.family: Theme.fontFamily
            font.pixelSize: Theme.captionSize
            font.bold: true
        }
        Button {
            id: loop
            objectName: "dockLoopButton"
            height: 24
            width: 72
            anchors.verticalCenter: parent.verticalCenter
            // Not checkable: the click writes the model and the binding shows it.
            checked: sectionPlayInfo.loopMode
            focusPolicy: Qt.TabFocus
            FocusRing {}
            text: "Loop"
            icon.source: "qrc:/pic/ui/loop.svg"
            icon.width: 14
            icon.height: 14
            icon.color: checked ? Theme.textOnAccent : Theme.text
            palette.button: checked ? Theme.accent : Theme.control
            palette.buttonText: checked ? Theme.textOnAccent : Theme.text
            // A checked button takes its face from these roles.
            palette.dark: Theme.accent
            palette.brightText: Theme.textOnAccent
            Accessible.name: "Loop " + (checked ? "on" : "off")
            // The window reads the choice at the next tap.
            onClicked: sectionPlayInfo.loopMode = !sectionPlayInfo.loopMode
        }
        Text {
            objectName: "dockTempo"
            anchors.verticalCenter: parent.verticalCenter
            // The audition's own tempo while it plays; the style's otherwise,
            // as the top bar shows it.
            text: "\u2669 " + (sectionPlayInfo.isPlaying ? sectionPlayInfo.tempo : sectionViewModel.tempo)
            color: Theme.text2
            font.family: Theme.codeFontFamily
            font.pixelSize: Theme.bodySize
        }
        Text {
            objectName: "dockNowNext"
            anchors.verticalCenter: parent.verticalCenter
            visible: sectionPlayInfo.isPlaying
            text: "Now: " + Constants.sectionName(sectionPlayInfo.playSectionNo)
                  + (sectionPlayInfo.nextSectionNo >= 0 && sectionPlayInfo.nextSectionNo !== sectionPlayInfo.playSectionNo
                     ? "  \u25b8  Next: " + Constants.sectionName(sectionPlayInfo.nextSectionNo) : "")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.bodySize
        }
    }
    Row {
        spacing: 12
        Repeater {
            // Groups of sectionPlayerModel columns: first column and count.
            model: [[0, 3], [3, 4], [7, 4], [11, 1], [12, 3]]
            delegate: Row {
                id: group
                required property var modelData
                spacing: 4
                Repeater {
                    model: Constants.columnsIn(dock.columns, group.modelData[0], group.modelData[1])
                    delegate: KindButton {
                        required property int modelData
                        column: modelData
                        pageScale: screenArrangement.editScale
                        onClicked: dock.auditionRequested(kind)
                    }
                }
            }
        }
    }
}
