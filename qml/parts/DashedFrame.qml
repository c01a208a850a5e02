import QtQuick
import QtQuick.Shapes

// A rounded dashed outline.
Shape {
    id: frame

    property color strokeColor: Theme.line
    property real cornerRadius: Theme.cardRadius

    ShapePath {
        strokeColor: frame.strokeColor
        strokeWidth: 2
        strokeStyle: ShapePath.DashLine
        dashPattern: [4, 3]
        fillColor: "transparent"
        startX: frame.cornerRadius
        startY: 1
        PathLine { x: frame.width - frame.cornerRadius; y: 1 }
        PathArc { x: frame.width - 1; y: frame.cornerRadius; radiusX: frame.cornerRadius - 1; radiusY: frame.cornerRadius - 1 }
        PathLine { x: frame.width - 1; y: frame.height - frame.cornerRadius }
        PathArc { x: frame.width - frame.cornerRadius; y: frame.height - 1; radiusX: frame.cornerRadius - 1; radiusY: frame.cornerRadius - 1 }
        PathLine { x: frame.cornerRadius; y: frame.height - 1 }
        PathArc { x: 1; y: frame.height - frame.cornerRadius; radiusX: frame.cornerRadius - 1; radiusY: frame.cornerRadius - 1 }
        PathLine { x: 1; y: frame.cornerRadius }
        PathArc { x: frame.cornerRadius; y: 1; radiusX: frame.cornerRadius - 1; radiusY: frame.cornerRadius - 1 }
    }
}
