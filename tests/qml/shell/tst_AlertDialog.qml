import QtQuick
import QtTest
import "qrc:/qml/misc"

Item {
    id: host
    width: 640
    height: 640

    AlertDialog {
        id: alert
    }
    SignalSpy {
        id: answers
        target: alert
        signalName: "answered"
    }

    TestCase {
        name: "AlertDialog"
        when: windowShown

        function init() {
            answers.clear()
        }
        function test_keys_data() {
            return [
                { tag: "escape cancels", buttons: ["Don't Save", "Cancel", "Save"], key: Qt.Key_Escape, pressed: "Cancel" },
                { tag: "return takes the last", buttons: ["Don't Save", "Cancel", "Save"], key: Qt.Key_Return, pressed: "Save" },
                { tag: "escape says NO", buttons: ["NO", "YES"], key: Qt.Key_Escape, pressed: "NO" },
                { tag: "escape says No", buttons: ["Yes", "No"], key: Qt.Key_Escape, pressed: "No" },
                { tag: "escape falls to the default", buttons: ["Skip", "Open"], key: Qt.Key_Escape, pressed: "Open" },
                { tag: "single OK", buttons: ["OK"], key: Qt.Key_Escape, pressed: "OK" },
            ]
        }
        function test_keys(data) {
            alert.open(0, "Tessaline", "Question?", data.buttons.length - 1, data.buttons)
            verify(alert.visible)
            keyClick(data.key)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], data.pressed)
            verify(!alert.visible)
        }
        function test_title_wraps_to_two_lines() {
            alert.open(1, "MIDI Device\nPort 1", "lost", 0, ["OK"])
            const title = findChild(alert, "alertTitle")
            compare(title.maximumLineCount, 2)
            tryCompare(title, "lineCount", 2)
            verify(title.truncated === false)
            keyClick(Qt.Key_Return)
        }
    }
}
