import QtQuick

// The instrument family the style is made for: "4 Main" or "2 Main".
Rectangle {
    property int textSize: Theme.captionSize

    objectName: "variModeBadge"
    width: badge.implicitWidth + 16
    height: 22
    radius: Theme.chipRadius
    color: Theme.control
    Accessible.role: Accessible.StaticText
    Accessible.name: badge.text

    Text {
        id: badge
        objectName: "variModeText"
        anchors.centerIn: parent
        text: screenArrangement.variMode === 0 ? "2 Main" : "4 Main"
        color: Theme.text2
        font.family: Theme.fontFamily
        font.pixelSize: parent.textSize
        font.bold: true
    }
}
