import QtQuick
import Plovi

Window {
    width: 390
    height: 844
    visible: true
    title: "Plovi.Notes"
    color: Theme.systemBackground

    ContentView {
        anchors.fill: parent
    }
}
