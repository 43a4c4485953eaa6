import QtQuick
import QtQuick.Controls.Basic
import Plovi

// While an import, export or restore runs: a card over the dimmed screen with what runs
// ("Importing…"), a progress bar (moving back and forth while the amount of work is not
// known yet) and Cancel, enabled while the job can still be stopped. The work runs on
// another thread, so the window keeps drawing. It keeps the keyboard on Cancel while it
// shows; Escape cancels as well.
FocusScope {
    id: root

    required property TransferController transfer
    // Shown for the jobs the user started, never for the silent automatic backup.
    readonly property bool shown: transfer.busy && transfer.job !== TransferController.Backup
                                  && transfer.job !== TransferController.None
    readonly property string title: {
        switch (transfer.job) {
        case TransferController.Import: return qsTrId("importing")
        case TransferController.Export: return qsTrId("exporting")
        case TransferController.Restore: return qsTrId("restoring")
        }
        return ""
    }
    // The title of the last job shown, kept while the card fades out.
    property string shownTitle: ""
    onTitleChanged: if (title !== "") shownTitle = title

    anchors.fill: parent
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 150 } }
    z: 20

    onShownChanged: if (shown) Qt.callLater(takeFocus)
    function takeFocus() {
        if (shown)
            cancelButton.forceActiveFocus(InputMode.keyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
    }

    Keys.onEscapePressed: event => {
        if (root.transfer.canCancel)
            root.transfer.cancel()
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.sheetDim
    }

    // Nothing under it takes the pointer while it shows.
    MouseArea {
        anchors.fill: parent
        enabled: root.shown
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
    }

    Rectangle {
        id: card
        objectName: "transferProgressCard"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.padding, 360)
        height: content.implicitHeight + 2 * Theme.padding
        radius: 14
        color: Theme.elevatedBackground
        border.color: Theme.separator
        border.width: Theme.borderWidth

        Accessible.role: Accessible.Dialog
        Accessible.name: titleText.text
        Accessible.ignored: !root.shown

        Column {
            id: content
            x: Theme.padding
            y: Theme.padding
            width: card.width - 2 * Theme.padding
            spacing: 12

            Text {
                id: titleText
                objectName: "transferProgressTitle"
                width: parent.width
                text: root.shownTitle
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.headline
                font.weight: Font.DemiBold
                color: Theme.label
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            ProgressBar {
                id: bar
                objectName: "transferProgressBar"
                width: parent.width
                from: 0
                to: 1
                value: Math.max(0, root.transfer.progress)
                indeterminate: root.transfer.progress < 0
                Accessible.name: qsTrId("transfer_progress")
                background: Rectangle {
                    implicitHeight: 6
                    radius: 3
                    color: Theme.systemGray5
                }
                contentItem: Item {
                    implicitHeight: 6
                    clip: true
                    Rectangle {
                        visible: !bar.indeterminate
                        width: parent.width * bar.visualPosition
                        height: parent.height
                        radius: 3
                        color: Theme.blue
                    }
                    // While the amount is not known a short bar moves back and forth.
                    Rectangle {
                        visible: bar.indeterminate
                        width: parent.width * 0.3
                        height: parent.height
                        radius: 3
                        color: Theme.blue
                        SequentialAnimation on x {
                            running: bar.indeterminate && root.visible
                            loops: Animation.Infinite
                            NumberAnimation { from: 0; to: bar.width * 0.7; duration: 900; easing.type: Easing.InOutQuad }
                            NumberAnimation { from: bar.width * 0.7; to: 0; duration: 900; easing.type: Easing.InOutQuad }
                        }
                    }
                }
            }

            // Once an import is being saved it lands whole or not at all: say why Cancel is off.
            Text {
                objectName: "transferSaving"
                visible: root.shown && !root.transfer.canCancel
                width: parent.width
                text: qsTrId("transfer_saving")
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: Theme.fontFamily
                font.pixelSize: Theme.footnote
                color: Theme.secondaryLabel
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Flow {
                width: parent.width
                layoutDirection: Qt.RightToLeft

                TextButton {
                    id: cancelButton
                    objectName: "transferCancel"
                    text: qsTrId("cancel")
                    enabled: root.transfer.canCancel
                    onClicked: root.transfer.cancel()
                }
            }
        }
    }
}
