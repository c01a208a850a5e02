// Zoom 0..8 (8 shows one bar): writes the converter's zoom, then tells the
// window, which lays the time axis out again.
import QtQuick
import QtQuick.Controls
import "../../parts"

Row {
    id: zoom
    objectName: "zoomControl"
    signal zoomChanged(int zoom)

    spacing: 4

    function apply(level) {
        const z = Math.max(0, Math.min(positionConveter.maxZoom, level))
        positionConveter.zoom = z
        zoom.zoomChanged(z)
    }

    Button {
        objectName: "zoomOut"
        text: "\u2212"
        width: 24
        height: 24
        focusPolicy: Qt.TabFocus
        FocusRing {}
        Accessible.name: "Zoom out"
        onClicked: zoom.apply(positionConveter.zoom - 1)
    }
    Slider {
        objectName: "zoomSlider"
        width: 96
        height: 24
        from: 0
        to: positionConveter.maxZoom
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: positionConveter.zoom
        focusPolicy: Qt.TabFocus
        FocusRing {}
        Accessible.name: "Zoom"
        onMoved: zoom.apply(Math.round(value))
    }
    Button {
        objectName: "zoomIn"
        text: "+"
        width: 24
        height: 24
        focusPolicy: Qt.TabFocus
        FocusRing {}
        Accessible.name: "Zoom in"
        onClicked: zoom.apply(positionConveter.zoom + 1)
    }
}
