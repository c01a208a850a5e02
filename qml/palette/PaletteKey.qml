import QtQuick
import "../parts"

// One key or pedal of the chord palette: its picture (lit or not), its name
// and its click. The gap between D# and F# is an invisible row.
Item {
    id: key
    // The row of its key model: type (name), enable (lit), visible (a real key).
    required property var model
    readonly property string name: model.type
    readonly property bool lit: model.enable
    readonly property bool real: model.visible
    property string picture: ""
    property bool active: true
    property bool nameBelow: false
    readonly property bool black: picture.indexOf("black") >= 0
    signal clicked(string name)

    Image {
        anchors.fill: parent
        visible: key.real
        source: "qrc:/pic/chord_palette/" + key.picture + (key.lit ? "_enable" : "") + ".svg"
        sourceSize.width: width * 2
        sourceSize.height: height * 2
    }
    Text {
        visible: key.real
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: key.nameBelow ? undefined : parent.bottom
        anchors.bottomMargin: 12
        anchors.top: key.nameBelow ? parent.bottom : undefined
        anchors.topMargin: 2
        text: key.name
        // Below a pedal the name sits on the window; on a key, on the key.
        color: key.nameBelow ? (key.lit ? Theme.paletteHi : Theme.paletteText2)
                             : key.lit ? Theme.paletteLitKeyText
                             : key.black ? Theme.paletteText : Theme.paletteWhiteKeyText
        font.family: Theme.fontFamily
        font.pixelSize: key.nameBelow ? 9 : 12
        font.bold: true
    }
    MouseArea {
        anchors.fill: parent
        enabled: key.real && key.active
        onClicked: key.clicked(key.name)
    }
}
