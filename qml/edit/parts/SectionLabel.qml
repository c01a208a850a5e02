// One section label: the group gradient, the section's name, a white
// outline when selected.
import QtQuick
import "sectionStyle.js" as SectionStyle

Rectangle {
    id: label
    property int sectionId: 0
    property bool selected: false

    height: 22
    radius: 3
    border.width: selected ? 2 : 0
    border.color: "#ffffff"
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: SectionStyle.gradientStart(label.sectionId) }
        GradientStop { position: 1.0; color: SectionStyle.gradientEnd(label.sectionId) }
    }

    Text {
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        width: parent.width - 12
        elide: Text.ElideRight
        text: SectionStyle.sectionName(label.sectionId)
        color: "#ffffff"
        font.pixelSize: 13
        font.bold: true
    }
}
