import QtQuick

// The window's shortcuts for a separate window: its keys never reach the
// main window's menu, so they go to the shortcut receiver, which acts only
// while the interface is idle.
Item {
    Shortcut { sequence: "Space"; onActivated: shortCutDistributor.space() }
    Shortcut { sequence: "Shift+Space"; onActivated: shortCutDistributor.shiftSpace() }
    Shortcut { sequence: "Left"; onActivated: shortCutDistributor.left() }
    Shortcut { sequence: "Right"; onActivated: shortCutDistributor.right() }
    Shortcut { sequence: "Ctrl+Z"; onActivated: shortCutDistributor.controlZ() }
    Shortcut { sequence: "Ctrl+Shift+Z"; onActivated: shortCutDistributor.controlShiftZ() }
    Shortcut { sequence: "Ctrl+O"; onActivated: shortCutDistributor.controlO() }
    Shortcut { sequence: "Ctrl+Shift+O"; onActivated: shortCutDistributor.controlShiftO() }
    Shortcut { sequence: "Ctrl+S"; onActivated: shortCutDistributor.controlS() }
    Shortcut { sequence: "Ctrl+Shift+S"; onActivated: shortCutDistributor.controlShiftS() }
    Shortcut { sequence: "Ctrl+Shift+D"; onActivated: shortCutDistributor.controlShiftD() }
}
