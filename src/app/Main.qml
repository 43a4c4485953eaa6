import QtQuick
import Plovi

Window {
    width: 390
    height: 844
    visible: true
    title: "Plovi.Notes"
    color: Theme.systemBackground

    // The splash is the root screen: it plays the first-launch sequence or presents the
    // home screen at once.
    SplashView {
        anchors.fill: parent
    }
}
