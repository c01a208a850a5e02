import QtQuick

// Shown while the window shuts down: binds to nothing the window publishes.
Rectangle {
    color: "#15171a"
}
