import QtQuick

// Presents a screen over the whole window. It fades in when `presented` turns true and
// fades out when it turns false; the screen is made when it is presented and destroyed once
// it has faded out. There is no gesture, key or tap that closes it: only the presented
// screen's own dismiss() signal, which emits dismissed(). The presenter then sets its flag
// back to false (and runs whatever follows the closing).
Item {
    id: cover

    property bool presented: false
    property Component sourceComponent
    // How long the screen takes to fade in and out; 0 shows it at once.
    property int fadeInDuration: Theme.animationDuration
    property int fadeOutDuration: Theme.animationDuration
    // The presented screen while it exists.
    readonly property Item screen: loader.item

    signal dismissed()

    anchors.fill: parent
    visible: opacity > 0
    opacity: presented ? 1 : 0
    enabled: presented

    Behavior on opacity {
        NumberAnimation {
            duration: cover.presented ? cover.fadeInDuration : cover.fadeOutDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    // A presented screen stands on the system background, as a full-screen presentation
    // does; screens that are see-through (What's New) show that, not the splash.
    Rectangle {
        anchors.fill: parent
        color: Theme.systemBackground
    }

    // Nothing under the cover gets a press while it is up.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: cover.presented || cover.opacity > 0
        sourceComponent: cover.sourceComponent
        focus: true
        // The presented screen takes the keyboard, so its own buttons answer at once.
        onLoaded: if (cover.presented) loader.forceActiveFocus()
    }
    onPresentedChanged: if (presented && loader.item) loader.forceActiveFocus()

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onDismiss() {
            if (cover.presented)
                cover.dismissed()
        }
    }
}
