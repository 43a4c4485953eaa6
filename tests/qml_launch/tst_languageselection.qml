import QtQuick
import QtTest
import Plovi
import PloviTest
import "../qmlshared/TestHelpers.js" as Helpers

TestCase {
    id: testCase
    name: "LanguageSelectionView"
    width: 390
    height: 844
    visible: true
    when: windowShown

    Component {
        id: viewComponent
        LanguageSelectionView { width: 390; height: 844 }
    }

    SignalSpy { id: dismissSpy; signalName: "dismiss" }

    function textItems(root, out) {
        if (root.text !== undefined && root.font !== undefined && root.clicked === undefined)
            out.push(root.text)
        for (let i = 0; i < root.children.length; ++i)
            textItems(root.children[i], out)
        return out
    }

    function test_choice_data() {
        return [
            { tag: "English", label: "English", code: "en", save: "Save" },
            { tag: "Russian", label: "Русский (Russian)", code: "ru", save: "Сохранить" },
            { tag: "Chinese", label: "中文 (Chinese)", code: "zh", save: "保存" },
        ]
    }

    function test_choice(data) {
        TestSupport.resetDefaults(true)
        // Nothing stored beforehand: the tap writes the code explicitly.
        TestSupport.setLanguage(data.code === "ru" ? "zh" : "ru")
        const view = createTemporaryObject(viewComponent, testCase)
        dismissSpy.clear()
        dismissSpy.target = view
        Helpers.waitForLayout(testCase)
        const button = Helpers.buttonLabelled(view, data.label)
        verify(button, "button " + data.label)
        verify(button.width > 300, "full width: " + button.width)
        mouseClick(button)
        compare(AppSettings.selectedLanguage, data.code)
        compare(dismissSpy.count, 1)
        // The very next lookup answers from the chosen table.
        compare(qsTrId("save"), data.save)
    }

    function test_looksTheSameWhateverIsStored() {
        TestSupport.resetDefaults(true)
        TestSupport.setLanguage("en")
        const view = createTemporaryObject(viewComponent, testCase)
        Helpers.waitForLayout(testCase)
        const english = grabImage(view)
        const textsInEnglish = textItems(view, [])
        TestSupport.setLanguage("zh")
        Helpers.waitForLayout(testCase)
        verify(grabImage(view).equals(english), "no button marked, no text translated")
        compare(textItems(view, []), textsInEnglish)
        compare(textsInEnglish, ["Language Selection", "English", "Русский (Russian)", "中文 (Chinese)"])
    }
}
