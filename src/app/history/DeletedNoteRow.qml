import QtQuick
import Qt5Compat.GraphicalEffects
import Plovi

// One note in Recently Deleted, drawn like its card on home: category symbol and title, the
// first two lines of the body, the category badge and how many days it is kept, then its two
// actions, Restore and Delete Now. The row itself does nothing; the screen answers its
// actions. Up and Down move the keyboard to the same action of the row above or below.
Item {
    id: row

    required property int index
    required property var note
    required property string title
    required property string excerpt
    required property var category
    required property int daysLeft

    // `visibly` when the keyboard was on the button, so the next place can show its ring.
    signal restoreRequested(bool visibly)
    signal deleteRequested(bool visibly)
    // Up or Down on an action: `step` rows away, to the action `which` ("restore", "delete").
    signal moveRequested(int step, string which)

    readonly property color tint: Theme.categoryColor(category)
    // The title as shown: three lines at most, so a title of megabytes is cut long before.
    readonly property string shownTitle: title.length > 500 ? title.substring(0, 500) + "…" : title
    // The days-left line; empty while deleted notes are kept until deleted by hand.
    readonly property string daysLeftText: daysLeft < 0 ? "" : qsTrId("days_left", daysLeft)
    readonly property alias restoreButton: restoreButton
    readonly property alias deleteButton: deleteButton

    // Puts the keyboard on the action `which` of this row.
    function focusAction(which, reason) {
        (which === "delete" ? deleteButton : restoreButton).forceActiveFocus(reason)
    }

    implicitHeight: plate.height + 16

    Accessible.role: Accessible.ListItem
    Accessible.name: shownTitle
    Accessible.description: daysLeftText.length > 0 ? excerpt + "\n" + daysLeftText : excerpt

    Item {
        id: plate
        y: 8
        width: parent.width
        height: body.height + 2 * Theme.padding

        // The shadow of the card as drawn, where the renderer can draw effects.
        layer.enabled: Theme.effectsAvailable(GraphicsInfo.api)
        layer.effect: DropShadow {
            horizontalOffset: 0
            verticalOffset: 0
            radius: 5
            samples: 11
            color: Theme.shadowColor
            transparentBorder: true
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.withOpacity(Theme.secondarySystemBackground, 0.8)
        }

        // Stacked by bindings alone, as the home card is: the row's height is right the
        // moment the list makes it.
        Item {
            id: body
            x: Theme.padding
            y: Theme.padding
            width: parent.width - 2 * Theme.padding
            height: actions.y + actions.height

            Item {
                id: header
                width: parent.width
                height: Math.max(rowIcon.height, titleText.implicitHeight)

                SymbolIcon {
                    id: rowIcon
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.category ? row.category.icon : ""
                    color: row.tint
                    glowRadius: 10
                    size: Theme.headline + 3
                }
                GlowShadow {
                    source: titleText
                    radius: 5
                    color: row.tint
                }
                Text {
                    id: titleText
                    objectName: "deletedTitle"
                    x: rowIcon.width + Theme.spacing
                    width: Math.min(implicitWidth, parent.width - x)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.shownTitle
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    color: Theme.label
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }

            Text {
                id: excerptText
                objectName: "deletedExcerpt"
                y: header.height + 8
                width: parent.width
                visible: text.length > 0
                text: row.excerpt
                textFormat: Text.PlainText
                font.pixelSize: Theme.subheadline
                color: Theme.secondaryLabel
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.ignored: true
            }

            Item {
                id: facts
                // A note without a body takes no room for it.
                y: excerptText.visible ? excerptText.y + excerptText.height + 8 : excerptText.y
                width: parent.width
                height: Math.max(badge.implicitHeight, daysText.implicitHeight)

                CategoryBadge {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    category: row.category
                }
                Text {
                    id: daysText
                    objectName: "daysLeft"
                    anchors.left: badge.right
                    anchors.leftMargin: Theme.spacing
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.daysLeftText
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.caption
                    color: Theme.secondaryLabel
                    elide: Text.ElideRight
                    Accessible.ignored: true
                }
            }

            Item {
                id: actions
                y: facts.y + facts.height + 4
                width: parent.width
                height: Math.max(restoreButton.implicitHeight, deleteButton.implicitHeight)

                TextButton {
                    id: restoreButton
                    objectName: "restoreButton"
                    x: -8
                    width: Math.min(implicitWidth, parent.width / 2)
                    text: qsTrId("restore")
                    emphasized: true
                    Accessible.name: qsTrId("restore_note_named").arg(row.shownTitle)
                    Keys.onUpPressed: row.moveRequested(-1, "restore")
                    Keys.onDownPressed: row.moveRequested(1, "restore")
                    onClicked: row.restoreRequested(visualFocus)
                }
                TextButton {
                    id: deleteButton
                    objectName: "deleteNowButton"
                    anchors.right: parent.right
                    anchors.rightMargin: -8
                    width: Math.min(implicitWidth, parent.width / 2)
                    text: qsTrId("delete_now")
                    destructive: true
                    Accessible.name: qsTrId("delete_now_named").arg(row.shownTitle)
                    Keys.onUpPressed: row.moveRequested(-1, "delete")
                    Keys.onDownPressed: row.moveRequested(1, "delete")
                    onClicked: row.deleteRequested(visualFocus)
                }
            }
        }
    }
}
