.pragma library

// What the Qt Quick tests share: finding items in a screen's tree, waiting until the window
// has been laid out, and letting time pass on a busy machine. Imported by relative path,
//     import "../qmlshared/TestHelpers.js" as Helpers
// by every test file of tests/qml and tests/qml_launch. A helper that waits or checks takes
// the calling TestCase, whose tryVerify and isPolishScheduled it uses.

// Every item under `item` (itself included) for which `predicate` holds, in tree order:
// an item before its children, children in their order. None for a null item.
function findAll(item, predicate) {
    const found = []
    const walk = it => {
        if (predicate(it))
            found.push(it)
        for (let i = 0; i < it.children.length; ++i)
            walk(it.children[i])
    }
    if (item)
        walk(item)
    return found
}

// The first item under `item` (itself included), in tree order, for which `predicate`
// holds, or null.
function find(item, predicate) {
    if (!item)
        return null
    if (predicate(item))
        return item
    for (let i = 0; i < item.children.length; ++i) {
        const found = find(item.children[i], predicate)
        if (found)
            return found
    }
    return null
}

// The first item under `item` named `name` (its objectName), or null.
function findByName(item, name) {
    return find(item, it => it.objectName === name)
}

// The first button under `item` that shows `label`, or null.
function buttonLabelled(item, label) {
    return find(item, it => it.text === label && it.clicked !== undefined)
}

// The window's content item, which holds the test's root item and every popup: the top of
// the item tree `item` sits in.
function sceneRoot(item) {
    while (item.parent)
        item = item.parent
    return item
}

// True while an item under `item` waits for its layout pass.
function layoutPending(testCase, item) {
    if (testCase.isPolishScheduled(item))
        return true
    for (let i = 0; i < item.children.length; ++i) {
        if (layoutPending(testCase, item.children[i]))
            return true
    }
    return false
}

// Waits until everything under `item` has been laid out, as it is once a user sees it:
// chips in their row, rows in the list. Without `item`, everything in the test's window,
// popups included.
function waitForLayout(testCase, item) {
    const top = item || sceneRoot(testCase)
    testCase.tryVerify(() => !layoutPending(testCase, top), 10000, "layout done")
}

// Lets at least `ms` pass, measured by a timer started now: it fires only after every timer
// the screen started earlier with a shorter interval has had its turn, however slowly the
// machine runs.
function passTime(testCase, ms) {
    const sentinel = Qt.createQmlObject("import QtQuick; Timer { property bool fired: false; onTriggered: fired = true }",
                                        testCase, "passTime")
    sentinel.interval = ms
    sentinel.start()
    try {
        testCase.tryVerify(() => sentinel.fired, ms + 30000, ms + " ms passed")
    } finally {
        sentinel.destroy()
    }
}
