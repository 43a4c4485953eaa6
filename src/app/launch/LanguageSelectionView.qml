pragma ComponentBehavior: Bound
import QtQuick
import Plovi

// Lets the user pick the interface language. A tap on a button stores its code under
// "selectedLanguage" and closes the screen; there is no other way out. The title and the
// labels are fixed texts, the same in every language, and no button is marked as chosen.
Rectangle {
    id: view

    signal dismiss()

    function choose(code) {
        AppSettings.selectedLanguage = code
        view.dismiss()
    }

    color: "black"

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.padding
        spacing: 20

        Text {
            width: parent.width
            padding: Theme.padding
            horizontalAlignment: Text.AlignHCenter
            // A narrow window or a large text size shrinks the title rather than cutting it off.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.min(Theme.title2, 22)
            text: "Language Selection"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.largeTitle
            font.bold: true
            color: "white"
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Repeater {
            model: [
                { label: "English", code: "en" },
                { label: "Русский (Russian)", code: "ru" },
                { label: "中文 (Chinese)", code: "zh" }
            ]

            // Buttons take Tab focus, answer Return, Enter and Space, and show a focus ring;
            // the first has the keyboard when the screen appears.
            delegate: PlainButton {
                id: button
                required property var modelData
                required property int index

                focus: index === 0
                focusRadius: 15
                width: parent.width
                implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
                padding: Theme.padding
                text: modelData.label
                Accessible.name: modelData.label
                onClicked: view.choose(modelData.code)

                contentItem: Text {
                    text: button.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.headline
                    font.weight: Font.DemiBold
                    // A large text size wraps a label inside its button.
                    wrapMode: Text.Wrap
                    color: "white"
                    opacity: button.pressed ? 0.4 : 1
                }
                background: Rectangle {
                    radius: 15
                    color: Qt.rgba(Theme.gray.r, Theme.gray.g, Theme.gray.b, 0.5)
                    opacity: button.pressed ? 0.6 : 1
                }
            }
        }
    }
}
