import QtQuick

// A section's group gradient from top to bottom, flat across the middle band
// where the names sit: a name's ink then reads on one colour from its top to
// its foot, whichever group it is.
Gradient {
    id: gradient
    property color top
    property color bottom
    readonly property color middle: Theme.sectionMiddle(top, bottom)

    GradientStop { position: 0; color: gradient.top }
    GradientStop { position: 0.25; color: gradient.middle }
    GradientStop { position: 0.75; color: gradient.middle }
    GradientStop { position: 1; color: gradient.bottom }
}
