// One section label: the group gradient, the section's name (its short form
// where the full one does not fit), a white outline when selected. In a
// stack a label shows only its own band, the part the next label leaves.
// The gradient starts after the name, so a narrow label's name never runs
// onto the dark end its ink cannot read on.
import QtQuick
import "../../parts"
import "sectionStyle.js" as SectionStyle

Rectangle {
    id: label
    property int sectionId: 0
    property bool selected: false
    property int band: 22
    readonly property string fullName: SectionStyle.sectionName(label.sectionId)
    readonly property color startColor: SectionStyle.gradientStart(label.sectionId)
    readonly property real flatUntil: width > 0 ? Math.min(1, (name.x + name.contentWidth + 4) / width) : 1

    height: Math.min(22, band)
    radius: 3
    border.width: selected ? 2 : 0
    border.color: Theme.onSection
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: label.startColor }
        GradientStop { position: label.flatUntil; color: label.startColor }
        GradientStop { position: 1.0; color: SectionStyle.gradientEnd(label.sectionId) }
    }
    Accessible.role: Accessible.Button
    Accessible.name: fullName

    TextMetrics {
        id: fullWidth
        font: name.font
        text: label.fullName
    }
    Text {
        id: name
        anchors.verticalCenter: parent.verticalCenter
        x: 6
        width: parent.width - 8
        elide: Text.ElideRight
        text: fullWidth.width <= width ? label.fullName : SectionStyle.shortName(label.sectionId)
        color: Theme.onSectionStart(label.startColor)
        font.family: Theme.fontFamily
        font.pixelSize: label.height < 22 ? Theme.captionSize : Theme.labelSize
        font.bold: true
    }
    // The keys' ring lies outside, where no section colour can hide it.
    FocusRing {
        baseRadius: label.radius
    }
}
