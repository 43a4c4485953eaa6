import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest

TestCase {
    id: testCase
    name: "WhatsNewView"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        WhatsNewView { width: 390; height: 844 }
    }

    SignalSpy { id: dismissSpy; signalName: "dismiss" }

    // A screen the test destroys itself; turns null once it is gone.
    property QtObject closedView: null

    function findByName(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // True while an item under `item` waits for its layout pass.
    function layoutPending(item) {
        if (isPolishScheduled(item))
            return true
        for (let i = 0; i < item.children.length; ++i) {
            if (layoutPending(item.children[i]))
                return true
        }
        return false
    }

    // Waits until everything in the window has been laid out, as it is once a user sees it.
    function waitForLayout() {
        tryVerify(() => !layoutPending(testCase.Window.contentItem), 10000, "layout done")
    }

    function init() {
        TestSupport.resetDefaults(true)
        LaunchTestSupport.setAppVersion("1.0")
    }

    function test_outcome_data() {
        const markdown = "# 1.0\n\n- **bold** and *italic*\n- <b>not html</b> &amp; [link](https://example.com)\n\n> quote"
        return [
            { tag: "notes", server: "listing", body: JSON.stringify([{ tag_name: "0.9", body: "old" }, { tag_name: "1.0", body: "Faster search." }]), expected: "Faster search." },
            { tag: "markdown verbatim", server: "listing", body: JSON.stringify([{ tag_name: "1.0", body: markdown }]), expected: markdown },
            { tag: "empty body", server: "listing", body: '[{"tag_name":"1.0","body":""}]', expected: "" },
            { tag: "no release for the version", server: "listing", body: '[{"tag_name":"v1.0","body":"x"}]', expected: "No release notes found for version 1.0." },
            { tag: "error object", server: "listing", status: 403, body: '{"message":"API rate limit exceeded"}', expected: "Failed to fetch releases.", decodeLog: true },
            { tag: "no network", server: "closed", expected: "Failed to fetch releases." },
            { tag: "no version", server: "listing", body: "[]", version: "", expected: "Failed to get app version." },
        ]
    }

    function test_outcome(data) {
        if (data.server === "closed")
            LaunchTestSupport.useClosedPort()
        else
            LaunchTestSupport.serveReleases(data.body, data.status || 200)
        if (data.version !== undefined)
            LaunchTestSupport.setAppVersion(data.version)
        if (data.decodeLog)
            ignoreWarning(new RegExp("^Failed to decode releases: "))
        const requestsBefore = LaunchTestSupport.requestCount
        const view = createTemporaryObject(viewComponent, testCase)
        const notes = findByName(view, "notes")
        compare(notes.textFormat, Text.PlainText)
        if (data.version !== "")
            compare(notes.text, "Loading release notes...")
        tryCompare(view, "releaseNotes", data.expected, 10000)
        compare(notes.text, data.expected)
        // The outcome is read out: an alert with its text is shown.
        const outcome = findByName(view, "whatsNewOutcome")
        verify(outcome.visible)
        compare(outcome.text, data.expected)
        if (data.version === "")
            compare(LaunchTestSupport.requestCount, requestsBefore, "no request without a version")
    }

    function test_gotItClosesBeforeTheAnswer() {
        LaunchTestSupport.useSilentServer()
        const view = viewComponent.createObject(testCase)
        dismissSpy.clear()
        dismissSpy.target = view
        compare(view.releaseNotes, "Loading release notes...")
        waitForLayout()
        mouseClick(findByName(view, "gotItButton"))
        compare(dismissSpy.count, 1)
        // The presenter destroys the closed screen; the answer still on its way is dropped.
        closedView = view
        view.destroy()
        tryVerify(() => closedView === null, 10000, "the screen is gone")
        wait(0)
    }

    function test_longNotesScrollInsideTheCard() {
        let body = ""
        for (let i = 1; i <= 80; ++i)
            body += "- Change number " + i + " with enough words to wrap on a phone-sized window\n"
        LaunchTestSupport.serveReleases(JSON.stringify([{ tag_name: "1.0", body: body }]), 200)
        const view = createTemporaryObject(viewComponent, testCase)
        const area = findByName(view, "notesArea")
        const button = findByName(view, "gotItButton")
        waitForLayout()
        const buttonY = button.mapToItem(view, 0, 0).y
        tryCompare(view, "releaseNotes", body, 10000)
        waitForLayout()
        verify(area.contentHeight > area.height, "taller than the area")
        compare(button.mapToItem(view, 0, 0).y, buttonY, "the button stays at the bottom")
        verify(buttonY + button.height <= view.height)
        area.contentY = area.contentHeight - area.height
        verify(area.contentY > 0)
    }

    function test_titleAndButtonFollowTheLanguage() {
        TestSupport.setLanguage("zh")
        LaunchTestSupport.serveReleases("[]", 200)
        const view = createTemporaryObject(viewComponent, testCase)
        compare(findByName(view, "gotItButton").text, "知道了！")
        tryCompare(view, "releaseNotes", "No release notes found for version 1.0.", 10000)
    }
}
