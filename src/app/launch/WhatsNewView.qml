import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Plovi

// Shows the running version's release notes once, on a card over a nearly opaque backdrop.
// The notes (or a sentence saying why there are none) replace the loading text once, when
// they arrive; they are plain text, never rendered as Markdown or HTML. The "got_it" button
// is the only control and closes the screen at any time; an answer that comes later is dropped.
Item {
    id: view

    property string releaseNotes: feed.loadingText
    // How long the screen takes to settle once shown: an outcome that comes sooner is read
    // out then. A screen reader drops what appears amid the burst of changes a new screen
    // brings (Orca drops a notification while more than 50 events wait).
    property int settleTime: 1500

    signal dismiss()

    ReleaseNotes {
        id: feed
        onLoaded: text => {
            view.releaseNotes = text
            // The notes, or why there are none, are read out when they replace the loading text.
            if (!settling.running)
                outcome.announce(text)
        }
    }

    Timer {
        id: settling
        interval: view.settleTime
        running: true
        onTriggered: {
            if (view.releaseNotes !== feed.loadingText)
                outcome.announce(view.releaseNotes)
        }
    }

    Announcer {
        id: outcome
        objectName: "whatsNewOutcome"
    }

    Component.onCompleted: feed.load()

    // Backdrop: the system background at 0.9 over whatever is behind.
    Rectangle {
        anchors.fill: parent
        color: Theme.systemBackground
        opacity: 0.9
    }

    // The card's shadow, only where the renderer can draw it.
    Loader {
        anchors.fill: card
        active: Theme.effectsAvailable(GraphicsInfo.api)
        sourceComponent: RectangularGlow {
            glowRadius: 10
            spread: 0
            color: Theme.shadowColor
            cornerRadius: 20 + glowRadius
        }
    }

    Rectangle {
        id: card
        anchors.fill: parent
        anchors.margins: Theme.padding
        radius: 20
        color: Qt.rgba(Theme.systemBackground.r, Theme.systemBackground.g, Theme.systemBackground.b, 0.8)

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Theme.padding
            spacing: Theme.spacing

            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: parent.width
                padding: Theme.padding
                text: qsTrId("whats_new")
                Accessible.role: Accessible.Heading
                Accessible.name: text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.fontFamily
                font.pixelSize: Theme.largeTitle
                font.bold: true
                color: Theme.label
            }

            Flickable {
                id: notesArea
                objectName: "notesArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: width
                contentHeight: notes.height
                boundsBehavior: Flickable.StopAtBounds
                // The indicator shows whenever there is more to read, and while scrolling.
                ScrollIndicator.vertical: ScrollIndicator {
                    active: notesArea.moving || notesArea.contentHeight > notesArea.height + 1
                }

                Text {
                    id: notes
                    objectName: "notes"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    width: notesArea.width
                    padding: Theme.padding
                    text: view.releaseNotes
                    textFormat: Text.PlainText
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    horizontalAlignment: Text.AlignLeft
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.body
                    color: Theme.secondaryLabel
                }
            }

            PlainButton {
                id: gotIt
                objectName: "gotItButton"
                focus: true
                focusRadius: 15
                Layout.fillWidth: true
                Layout.margins: Theme.padding
                implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
                padding: Theme.padding
                text: qsTrId("got_it")
                Accessible.name: text
                onClicked: view.dismiss()

                contentItem: Text {
                    text: gotIt.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    // The label colour reads on the gray plate in light and dark (white
                    // read at 1.7:1 in light).
                    color: Theme.label
                    opacity: gotIt.pressed ? 0.4 : 1
                }
                background: Rectangle {
                    radius: 15
                    color: Qt.rgba(Theme.gray.r, Theme.gray.g, Theme.gray.b, 0.5)
                }
            }
        }
    }
}
