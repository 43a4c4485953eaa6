import QtQuick
import QtTest
import Plovi
import PloviTest
import PloviLaunchTest
import "../qmlshared/TestHelpers.js" as Helpers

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
        const notes = Helpers.findByName(view, "notes")
        compare(notes.textFormat, Text.PlainText)
        if (data.version !== "")
            compare(notes.text, "Loading release notes...")
        tryCompare(view, "releaseNotes", data.expected, 10000)
        compare(notes.text, data.expected)
        // The outcome is read out once the screen has settled: a notification with its text
        // is shown (none for no text).
        const outcome = Helpers.findByName(view, "whatsNewOutcome")
        if (data.expected !== "")
            tryVerify(() => outcome.visible, 10000)
        compare(outcome.text, data.expected)
        compare(outcome.visible, data.expected !== "")
        compare(outcome.Accessible.role, Accessible.Notification)
        if (data.version === "")
            compare(LaunchTestSupport.requestCount, requestsBefore, "no request without a version")
    }

    function test_gotItClosesBeforeTheAnswer() {
        LaunchTestSupport.useSilentServer()
        const view = viewComponent.createObject(testCase)
        dismissSpy.clear()
        dismissSpy.target = view
        compare(view.releaseNotes, "Loading release notes...")
        Helpers.waitForLayout(testCase)
        mouseClick(Helpers.findByName(view, "gotItButton"))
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
        const area = Helpers.findByName(view, "notesArea")
        const button = Helpers.findByName(view, "gotItButton")
        Helpers.waitForLayout(testCase)
        const buttonY = button.mapToItem(view, 0, 0).y
        tryCompare(view, "releaseNotes", body, 10000)
        Helpers.waitForLayout(testCase)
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
        compare(Helpers.findByName(view, "gotItButton").text, "知道了！")
        tryCompare(view, "releaseNotes", "No release notes found for version 1.0.", 10000)
    }
}
