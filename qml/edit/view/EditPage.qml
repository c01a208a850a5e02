// The edit screen's 1600×900 canvas: top bar with the transport, meter and
// undo; the header column with zoom and the channel rows; the time view; the
// dock with the style volume strips; the part and section panels on top.
import QtQuick
import QtQuick.Controls
import "../../parts"
import "../parts"

// A pane so that every control inside takes the theme's palette.
Pane {
    id: page
    objectName: "editPage"
    signal transportControl(string command)
    signal zoomChanged(int zoom)
    signal chordPaletteRequested()
    // A section label's menu asks to hear its section.
    signal auditionRequested(int kind)
    signal onBassClicked()

    width: 1600
    height: 900
    padding: 0
    background: Rectangle { color: Theme.bg0 }
    palette.button: Theme.control
    palette.buttonText: Theme.text
    palette.base: Theme.bg2
    palette.text: Theme.text
    palette.window: Theme.bg1
    palette.windowText: Theme.text
    palette.mid: Theme.line
    palette.dark: Theme.line
    palette.light: Theme.hover
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.textOnAccent
    palette.placeholderText: Theme.off

    // Top bar: the ☰ of the side menu, unscaled, sits over its left end
    // (40 px of the window, 50 of the canvas at the smallest scale).
    Rectangle {
        width: page.width
        height: 48
        color: Theme.bg2
        Row {
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            Text {
                objectName: "fileName"
                width: 160
                elide: Text.ElideMiddle
                anchors.verticalCenter: parent.verticalCenter
                text: transportInfo.filename
                color: Theme.text
                font.pixelSize: Theme.bodySize
                font.bold: true
            }
            VariModeBadge {
                anchors.verticalCenter: parent.verticalCenter
            }
            TransportCard {
                anchors.verticalCenter: parent.verticalCenter
                onControl: command => page.transportControl(command)
            }
            Text {
                objectName: "topTempo"
                anchors.verticalCenter: parent.verticalCenter
                text: sectionViewModel.tempo + " BPM"
                color: Theme.text2
                font.family: Theme.codeFontFamily
                font.pixelSize: Theme.bodySize
            }
            Button {
                objectName: "meterButton"
                anchors.verticalCenter: parent.verticalCenter
                height: Theme.controlHeight
                text: sectionViewModel.timeSigNumerator + "/" + sectionViewModel.timeSigDenominator
                focusPolicy: Qt.TabFocus
                FocusRing {}
                onClicked: beatEditor.open()
            }
            KeyButton {
                anchors.verticalCenter: parent.verticalCenter
            }
            UndoRedoButtons {
                anchors.verticalCenter: parent.verticalCenter
            }
            ReanalyzeSettingButton {
                anchors.verticalCenter: parent.verticalCenter
            }
            Button {
                objectName: "detailButton"
                // The two-Main family has no detail editing.
                visible: screenArrangement.variMode === 1
                anchors.verticalCenter: parent.verticalCenter
                height: Theme.controlHeight
                text: "Detail"
                focusPolicy: Qt.TabFocus
                FocusRing {}
                onClicked: shortCutDistributor.controlShiftD()
            }
            Button {
                objectName: "easySwitch"
                anchors.verticalCenter: parent.verticalCenter
                height: Theme.controlHeight
                text: "Easy"
                focusPolicy: Qt.TabFocus
                FocusRing {}
                enabled: screenArrangement.uiStatus === 0
                Accessible.name: "Back to the easy screen"
                onClicked: screenArrangement.setFtMode(0)
            }
        }
        Button {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: Theme.controlHeight
            text: "Save Style…"
            palette.button: Theme.accent
            palette.buttonText: Theme.textOnAccent
            focusPolicy: Qt.TabFocus
            FocusRing {}
            onClicked: screenArrangement.openStyModalView(3, 0)
        }
    }

    // Header column: zoom and the page lock beside the ruler, then the
    // sixteen channel rows.
    ZoomControl {
        id: zoomControl
        x: 8
        y: 52
        onZoomChanged: zoom => page.zoomChanged(zoom)
    }
    Button {
        objectName: "pageLock"
        x: zoomControl.x + zoomControl.width + 12
        y: 52
        height: 24
        text: "Lock"
        // Not checkable: the click writes the model and the binding shows it.
        checked: screenArrangement.pageLockOn
        palette.button: checked ? Theme.accent : Theme.control
        palette.buttonText: checked ? Theme.textOnAccent : Theme.text
        focusPolicy: Qt.TabFocus
        FocusRing {}
        Accessible.name: "Keep the view while playing"
        onClicked: screenArrangement.pageLockOn = !screenArrangement.pageLockOn
    }

    // Beside the section lane: how a section is made, which no label shows.
    Text {
        objectName: "newSectionHint"
        x: 16
        y: 98
        width: 324
        text: "To make a section, drag on the ruler across its bars, then click \"+ New section\"."
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        wrapMode: Text.WordWrap
    }

    TimeAxis {
        id: timeAxis
        x: 348
        y: 48
        onAuditionRequested: id => page.auditionRequested(id)
        onMeterRequested: id => beatEditor.openFor(id)
    }
    // After the time view, so that Tab reaches the labels before the chips.
    ChannelHeaders {
        y: 146
    }

    // Dock: the style parts' volumes at its right end.
    Rectangle {
        y: 670
        width: page.width
        height: 230
        color: Theme.bg1
        SectionDock {
            objectName: "sectionDock"
            x: 16
            y: 12
            onAuditionRequested: kind => page.auditionRequested(kind)
        }
        // The chord row binds the palette's properties, published after the page.
        Loader {
            x: 16
            y: 120
            active: typeof isMidiInConnected !== "undefined" // published last of the palette's names
            sourceComponent: ChordDock {
                onPaletteRequested: page.chordPaletteRequested()
                onOnBassClicked: page.onBassClicked()
            }
        }
        StyleVolumeStrips {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    PartPanel {
        z: 10
        contentX: timeAxis.contentX
    }
    SectionPanel {
        z: 10
        anchors.centerIn: parent
    }
    StyleBeatEditor {
        id: beatEditor
        objectName: "styleBeatEditor"
        x: 480
        y: 56
    }
    EditProgressCard {
        z: 100
    }
}
