import QtQuick

// The current chord on the chord palette's dark box; a click asks for the
// palette. Binds chordPaletteChordText, published after the page, so it is
// made only inside a Loader that waits for the palette's names.
Rectangle {
    id: box

    property int textSize: 20
    signal clicked()

    objectName: "chordBox"
    width: 140
    height: 40
    radius: 4
    color: "#0a0d0f"
    Accessible.role: Accessible.Button
    Accessible.name: "Chord " + chordPaletteChordText

    Text {
        anchors.centerIn: parent
        text: chordPaletteChordText
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: box.textSize
        font.bold: true
    }
    MouseArea {
        anchors.fill: parent
        onClicked: box.clicked()
    }
}
