import QtQuick
import QtTest
import "qrc:/qml/constants.js" as Constants

TestCase {
    name: "DropFilter"

    function test_accepts_data() {
        return [
            { tag: "song among others", urls: ["file:///x/a.txt", "file:///x/B.MID"], accepted: true },
            { tag: "text only", urls: ["file:///x/a.txt"], accepted: false },
            { tag: "project", urls: ["file:///x/work.zqpl"], accepted: true },
            { tag: "old project", urls: ["file:///x/old.ZQP"], accepted: true },
            { tag: "plain project", urls: ["file:///x/p.xml"], accepted: true },
            { tag: "midi", urls: ["file:///x/s.midi"], accepted: true },
            { tag: "no suffix", urls: ["file:///x/mid"], accepted: false },
            { tag: "nothing", urls: [], accepted: false },
        ]
    }
    function test_accepts(data) {
        compare(Constants.acceptsDrop(data.urls), data.accepted)
    }
}
