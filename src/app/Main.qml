import QtQuick
import Plovi

Window {
    id: window
    width: 390
    height: 844
    visible: true
    title: "Plovi.Notes"
    color: Theme.systemBackground

    // Qt's own controls and dialogs (scroll bars, text cursors, file dialogs) draw with
    // the window's palette: give it the app's light or dark colours.
    palette.window: Theme.elevatedBackground
    palette.windowText: Theme.label
    palette.base: Theme.groupedCell
    palette.alternateBase: Theme.systemGray6
    palette.text: Theme.label
    palette.button: Theme.dark ? "#3A3A3C" : "#E5E5EA"
    palette.buttonText: Theme.label
    palette.brightText: Theme.white
    palette.light: Theme.dark ? "#2C2C2E" : "#F2F2F7"
    palette.midlight: Theme.dark ? "#3A3A3C" : "#E5E5EA"
    palette.mid: Theme.dark ? "#48484A" : "#C7C7CC"
    palette.dark: Theme.dark ? "#636366" : "#AEAEB2"
    palette.shadow: Theme.black
    palette.highlight: Theme.blue
    palette.highlightedText: Theme.white
    palette.placeholderText: Theme.placeholderText
    palette.link: Theme.blue

    // Set once the user has chosen to quit although some changes could not be saved.
    property bool quitsWithoutSaving: false
    // Whether the window is asking what to do about changes that could not be saved.
    readonly property bool isAskingToQuit: quitQuestion.isOpen

    // Every way to quit (the close button, Ctrl+Q, a signal to end the process) closes this
    // window. A close first saves what is not saved yet; where that still fails the window
    // stays open and asks, rather than losing the changes unseen.
    onClosing: close => {
        if (quitsWithoutSaving)
            return
        const store = QuitGuard.unsavedStore(window)
        if (store === null)
            return
        close.accepted = false
        quitQuestion.ask(store)
    }

    // The launch flow is the root screen: it plays the first-launch sequence or presents
    // the home screen at once.
    LaunchFlow {
        anchors.fill: parent
    }

    // Ctrl+Q closes the window, which ends the app (its only window). Written out rather
    // than StandardKey.Quit: Qt names that key only for some platforms and themes.
    Shortcut {
        sequence: "Ctrl+Q"
        onActivated: window.close()
    }

    QuitQuestion {
        id: quitQuestion
        objectName: "quitQuestion"
        anchors.fill: parent
        onQuitChosen: {
            dismiss()
            window.quitsWithoutSaving = true
            window.close()
        }
        onSavedMeanwhile: {
            dismiss()
            window.close()
        }
    }
}
