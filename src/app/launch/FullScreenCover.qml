import QtQuick

// Presents a screen over the whole window. It fades in when `presented` turns true and
// fades out when it turns false; the screen is made when it is presented and destroyed once
// it has faded out. There is no gesture, key or tap that closes it: only the presented
// screen's own dismiss() signal, which emits dismissed(). The presenter then sets its flag
// back to false (and runs whatever follows the closing).
//
// A cover can also build its screen ahead (`preload`): in slices between frames, then drawn
// a few frames at no visible opacity and hidden, always out of input's way, so that
// presenting it later shows a finished screen at once and fades it in without a stall.
Item {
    id: cover

    property bool presented: false
    // Keeps the screen built while the cover is not presented: made asynchronously when this
    // turns true, hidden until `presented`. Presenting it before it is finished completes it
    // at once.
    property bool preload: false
    property Component sourceComponent
    // How long the screen takes to fade in and out; 0 shows it at once.
    property int fadeInDuration: Theme.animationDuration
    property int fadeOutDuration: Theme.animationDuration
    // The presented screen while it exists.
    readonly property Item screen: loader.item

    signal dismissed()

    anchors.fill: parent
    visible: opacity > 0
    opacity: 0
    enabled: presented

    // Fading in and out are two transitions, so each takes its own duration whatever order
    // the bindings update in.
    states: [
        State {
            name: "presented"
            when: cover.presented
            PropertyChanges { target: cover; opacity: 1 }
        },
        // Drawn at an opacity no eye can tell from none (under half a level of 255).
        State {
            name: "drawingAhead"
            when: cover.isDrawingAhead
            PropertyChanges { target: cover; opacity: 0.002 }
        }
    ]
    transitions: [
        Transition {
            to: "presented"
            NumberAnimation {
                property: "opacity"
                duration: cover.fadeInDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.easeInOut
            }
        },
        Transition {
            from: "presented"
            to: ""
            NumberAnimation {
                property: "opacity"
                duration: cover.fadeOutDuration
                easing.type: Easing.BezierSpline
                easing.bezierCurve: Theme.easeInOut
            }
        }
    ]

    // While it fades, the cover is drawn as one picture and that picture fades: the screen
    // hides the cover's own background where it is opaque (the black language screen stays
    // black over the black splash, with no light wash from the background behind it), and
    // nothing under the cover shows through the screen's half-transparent parts (its buttons).
    // Once shown, the cover is drawn directly again.
    layer.enabled: isDrawingAhead ? drawnAheadFrames < 2 : opacity > 0 && opacity < 1

    // A screen built ahead is also drawn ahead, before it is presented, both ways it is drawn
    // when presented (into the fading layer, then directly), two frames each: a screen's first
    // frames compile its shaders, which on a software OpenGL with a cold shader cache takes
    // the home screen half a second. It is drawn at almost no opacity, under the screen that
    // is up, and takes no input (the cover is disabled until presented).
    readonly property bool isDrawingAhead: preload && !presented && drawnAheadFrames < 4
                                           && loader.status === Loader.Ready
    property int drawnAheadFrames: 0
    Connections {
        target: cover.isDrawingAhead ? cover.Window.window : null
        // Each frame drawn ahead asks for the next: a still screen draws no further frames.
        function onFrameSwapped() {
            ++cover.drawnAheadFrames
            if (cover.isDrawingAhead)
                cover.Window.window.update()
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
        active: cover.presented || cover.opacity > 0 || cover.preload
        // Built in slices while only preloaded; turning synchronous on presentation finishes
        // an unfinished build there and then.
        asynchronous: !cover.presented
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
