import QtQuick
import QtQuick.Controls.impl

// One of our stroke icons under pic/ui, tinted, and rasterised at the page's
// scale so a scaled canvas does not blur it.
IconImage {
    property string glyph
    property real pageScale: 1

    width: 16
    height: 16
    source: glyph.length > 0 ? "qrc:/pic/ui/" + glyph + ".svg" : ""
    sourceSize: Qt.size(width * pageScale, height * pageScale)
    color: Theme.text
    fillMode: Image.PreserveAspectFit
}
