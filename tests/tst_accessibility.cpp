// What assistive technology reads from each screen, through Qt's own accessibility
// interfaces (the ones the AT-SPI bridge reads): roles, names, states and actions, and
// that performing an action does what a click does.
#include "appdata.h"
#include "localizationtranslator.h"
#include "note.h"
#include "notestore.h"
#include "qmltestsupport.h"

#include <QAccessible>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The Plovi module is a statically linked QML plugin. Without this reference the linker can leave
// it out, and the screens loaded from qrc:/Plovi would lack their types.
Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

// One accessible object as a screen reader sees it.
struct Seen
{
    QAccessible::Role role;
    QString name;
    QString description;
    QAccessible::State state;
    // Filled by collect() alone; collectAll() leaves it empty, so actions can be checked on what
    // seen() and find() return but not on a collectAll() result.
    QStringList actions;
    // Not owned: Qt's accessibility cache holds the interface, and it goes with the object it
    // describes. The other fields are copies from the moment of the walk, so they stay readable
    // but do not follow later changes; look the object up again to see a new state.
    QAccessibleInterface *iface;
};

QString roleName(QAccessible::Role role)
{
    // A value without a key gives a null pointer here, which becomes an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Every shown object under `iface`, depth first in the order assistive technology reads.
void collect(QAccessibleInterface *iface, QList<Seen> &out, int depth = 0)
{
    // An interface can outlive its object, and isValid() tells that. The depth limit bounds the
    // recursion should the tree ever lead back into itself: an object at depth 64 is still
    // recorded, its children are not.
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const QAccessible::State state = iface->state();
    // Returning here drops the whole subtree, so a child that does not call itself invisible is
    // still left out under an invisible parent.
    if (state.invisible)
        return;
    QStringList actions;
    // Objects without actions may have no action interface at all; their list then stays empty.
    if (QAccessibleActionInterface *a = iface->actionInterface())
        actions = a->actionNames();
    out.append({ iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description), state,
                 actions, iface });
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

// Every object under `iface`, shown or not: what the tree holds.
void collectAll(QAccessibleInterface *iface, QList<Seen> &out, int depth = 0)
{
    // The same limits as in collect(), but without the test for invisible, so the tests that
    // demand absence also catch objects that are merely hidden.
    if (!iface || !iface->isValid() || depth > 64)
        return;
    out.append({ iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description),
                 iface->state(), {}, iface });
    for (int i = 0; i < iface->childCount(); ++i)
        collectAll(iface->child(i), out, depth + 1);
}

// Makes the text for failure messages and the dump, one line an object, such as: RadioButton "All"
// [] checked. The brackets hold the description.
QString describe(const QList<Seen> &seen)
{
    QStringList lines;
    for (const Seen &s : seen) {
        // All six values go into a single arg() call, which fills the places in one pass. A
        // percent sign inside a name or description, as in "opacity 100%", is therefore never
        // taken for a place to fill.
        lines << QStringLiteral("%1 \"%2\" [%3]%4%5%6").arg(roleName(s.role), s.name, s.description,
                                                          s.state.checked ? QStringLiteral(" checked") : QString(),
                                                          s.state.focused ? QStringLiteral(" focused") : QString(),
                                                          s.state.invisible ? QStringLiteral(" invisible") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each row has its own defaults file,
// sample notes and window. A test calls showHome() first, may then call open(), and after that
// works through find() and press(), polling with the QTRY macros because screens take time to
// appear and change.
class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void screens_data();
    void screens();
    void press_data();
    void press();
    void listOrderFollowsTheFilter();
    void resultCountIsAnnounced_data();
    void resultCountIsAnnounced();
    void oneObjectIsFocused_data();
    void oneObjectIsFocused();
    void closedScreensLeaveTheTree_data();
    void closedScreensLeaveTheTree();
    void chipCheckedChangesOncePerChoice();

private:
    // A screen (the home screen over the stored notes unless told), shown in a window of
    // phone size.
    QQuickItem *showHome(const QString &screen = QStringLiteral("ContentView"));
    // What is shown now, everywhere in the window.
    QList<Seen> seen() const;
    // The shown object with this role and name, or nothing.
    std::optional<Seen> find(QAccessible::Role role, const QString &name) const;
    // Needs m_home, so showHome() must have succeeded. A check that fails inside ends open()
    // alone: the failure is recorded, but the calling test runs on.
    void open(const QString &screen);
    // True means that the object was found and the action handed to it, not that anything came of
    // it. It shares its name with the test slot press(), which takes no arguments.
    bool press(QAccessible::Role role, const QString &name, const QString &action);

    // Declared before m_data, so it is destroyed after it: the folder is removed once the app's
    // data no longer uses its file.
    QTemporaryDir m_dir;
    LocalizationTranslator m_translator;
    // The app's data for the view's engine; outlives the view.
    std::unique_ptr<AppData> m_data;
    std::unique_ptr<QQuickView> m_view;
    // Owned by the view. It is set once showHome() has loaded and shown the screen, and is null
    // again after cleanup().
    QQuickItem *m_home = nullptr;
    // Numbers the defaults files: the first row uses defaults-1.sqlite3, the second
    // defaults-2.sqlite3, so nothing stored by one row reaches the next.
    int m_files = 0;
};

void tst_Accessibility::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::installTranslator(&m_translator);
    // The controls expose their roles and states only while assistive technology listens.
    QAccessible::setActive(true);
}

void tst_Accessibility::cleanupTestCase()
{
    // cleanup() drops only the view, so the data of the last row is still here. The data of
    // earlier rows was freed when init() replaced it.
    m_data.reset();
}

void tst_Accessibility::init()
{
    // The previous row's data is destroyed by this assignment, which is fine because cleanup() has
    // already destroyed the view whose engine used it.
    m_data = std::make_unique<AppData>(m_dir.filePath(QStringLiteral("defaults-%1.sqlite3").arg(++m_files)));
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    // Has to come before TestSupport is used, since that works on the AppData serving the engine
    // it is given.
    m_data->serve(m_view->engine());
    TestSupport support(m_view->engine());
    // The order matters: the reset empties the stored notes, so the samples must be stored after
    // it. False marks the store as past its first launch.
    support.resetDefaults(false);
    support.storeSampleNotes();
}

void tst_Accessibility::cleanup()
{
    // The root object dies with the view in the next line, so the pointer must not be kept.
    m_home = nullptr;
    m_view.reset();
}

// `screen` is the QML file's name without its ending: "ContentView" loads
// qrc:/Plovi/ContentView.qml. Returns null when the file does not load or the window is not
// exposed in time, and m_home then stays null too, so callers check the result before they go on.
QQuickItem *tst_Accessibility::showHome(const QString &screen)
{
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(390, 844);
    m_view->setInitialProperties({});
    m_view->setSource(QUrl(QStringLiteral("qrc:/Plovi/%1.qml").arg(screen)));
    // A qrc source is loaded synchronously, so the status can be judged right after setSource().
    // The warning carries the QML errors, which the caller's failed check would not show.
    if (m_view->status() != QQuickView::Ready) {
        qWarning() << m_view->errors();
        return nullptr;
    }
    m_view->show();
    if (!QTest::qWaitForWindowExposed(m_view.get()))
        return nullptr;
    m_home = m_view->rootObject();
    return m_home;
}

QList<Seen> tst_Accessibility::seen() const
{
    QList<Seen> out;
    // The tree is walked anew at every call, with nothing kept between calls. That is what lets a
    // QTRY macro around find() or seen() notice a screen that has appeared since.
    collect(QAccessible::queryAccessibleInterface(m_view.get()), out);
    return out;
}

std::optional<Seen> tst_Accessibility::find(QAccessible::Role role, const QString &name) const
{
    // The last one: a sheet comes after the home screen it covers.
    const QList<Seen> all = seen();
    // Role and name must both match exactly. The role is needed because names repeat: with the
    // menu open, "More" is the name of a Button and of a PopupMenu. The result is a snapshot, not
    // a live object.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if (it->role == role && it->name == name)
            return *it;
    }
    return std::nullopt;
}

bool tst_Accessibility::press(QAccessible::Role role, const QString &name, const QString &action)
{
    const std::optional<Seen> target = find(role, name);
    if (!target || !target->iface->actionInterface())
        return false;
    // doAction() reports nothing back, and whether the object offers `action` is not tested here.
    // Callers check the action list beforehand or the effect afterwards.
    target->iface->actionInterface()->doAction(action);
    return true;
}

// Opens a screen as a user would, by the home screen's own state.
void tst_Accessibility::open(const QString &screen)
{
    // These branches only start a screen opening, so callers must wait for its objects. A name
    // that matches no branch leaves the home screen as it is, and the test then fails at its first
    // wait.
    if (screen == QLatin1String("detail")) {
        NoteStore *store = QQmlProperty::read(m_home, QStringLiteral("noteStore")).value<NoteStore *>();
        QVERIFY(store);
        // The first of the sample notes is Groceries, with the text "Milk, eggs", which is what
        // the data tables expect on the detail screen.
        m_home->setProperty("selectedNote", QVariant::fromValue(store->notes().first()));
    } else if (screen == QLatin1String("add note")) {
        m_home->setProperty("isAddingNote", true);
    } else if (screen == QLatin1String("add category")) {
        m_home->setProperty("isAddingCategory", true);
    } else if (screen == QLatin1String("recently deleted")) {
        NoteStore *store = QQmlProperty::read(m_home, QStringLiteral("noteStore")).value<NoteStore *>();
        QVERIFY(store);
        // With Groceries deleted, three notes remain and one is in Recently Deleted. The "1
        // deleted note" and noteCount values in the tables rest on these numbers.
        QVERIFY(store->deleteNoteWithId(store->notes().first().id));
        m_home->setProperty("isShowingRecentlyDeleted", true);
    } else if (screen == QLatin1String("earlier versions")) {
        NoteStore *store = QQmlProperty::read(m_home, QStringLiteral("noteStore")).value<NoteStore *>();
        QVERIFY(store);
        // A copy, so it keeps the id, category and old text while the store's note changes. The
        // update makes the text "Groceries" / "Milk, eggs" an earlier version, and that is what
        // the screen is expected to show.
        const Note first = store->notes().first();
        store->updateNote(first.id, QStringLiteral("Shopping"), QStringLiteral("Bread"), first.category);
        // Read from the store again, because `first` still holds the text from before the update.
        m_home->setProperty("selectedNote", QVariant::fromValue(store->notes().first()));
        m_home->setProperty("isShowingVersions", true);
    } else if (screen == QLatin1String("colour picker")) {
        m_home->setProperty("isAddingCategory", true);
        // The colour picker is reached from the new category sheet, so that sheet's button must be
        // there before it can be pressed.
        QTRY_VERIFY(find(QAccessible::Button, QStringLiteral("Color")));
        QVERIFY(press(QAccessible::Button, QStringLiteral("Color"), QAccessibleActionInterface::pressAction()));
    } else if (screen == QLatin1String("menu")) {
        // The menu has no property to set here; the More button opens it, and
        // closedScreensLeaveTheTree() presses the same button to close it.
        QTRY_VERIFY(find(QAccessible::Button, QStringLiteral("More")));
        QVERIFY(press(QAccessible::Button, QStringLiteral("More"), QAccessibleActionInterface::pressAction()));
    }
}

// Each expected object: role, name, and what it must say: "checked" / "unchecked" (a
// checkable control), "disabled", "expanded" / "collapsed" (a button that opens a popup),
// "shortcut:<keys>" (in its description and as the key of its press action),
// "action:<name>" (an action of its own besides pressing), "absent" (not in the tree at
// all, shown or not), any other text the description it must have.
using Expected = QList<QStringList>;

// The rows of a screen are checked in the order given, and each makes one demand. An object with
// two demands is therefore listed twice, as Groceries is on the home screen: once for its
// description and once for its Delete action.
void tst_Accessibility::screens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("home") << QStringLiteral("home") << Expected{
        { "Button", "More", "collapsed" },
        { "Heading", "Plovi.Notes" },
        { "EditableText", "Search" },
        { "Grouping", "Categories" },
        { "RadioButton", "All", "checked" },
        { "RadioButton", "Personal", "unchecked" },
        { "RadioButton", "Work", "unchecked" },
        { "List", "4 notes" },
        { "Button", "Groceries", "Milk, eggs" },
        { "Button", "Groceries", "action:Delete" },
        { "Button", "Delete note Groceries", "absent" },
        { "Button", "Budget", "Numbers" },
    };
    // Groceries has not been edited in this row, so there is no earlier version to show and the
    // button for them is expected to be disabled.
    QTest::newRow("detail") << QStringLiteral("detail") << Expected{
        { "Dialog", "Groceries" },
        { "Heading", "Groceries" },
        { "StaticText", "Milk, eggs" },
        { "Button", "Edit" },
        { "Button", "Earlier Versions", "disabled" },
    };
    // The note is deleted moments before the check, so the full 30 days are left. Its description
    // is the note's text and the days, joined by a line break.
    QTest::newRow("recently deleted") << QStringLiteral("recently deleted") << Expected{
        { "Dialog", "Recently Deleted" },
        { "Heading", "Recently Deleted" },
        { "Button", "Delete All" },
        { "EditableText", "Search" },
        { "List", "1 deleted note" },
        { "ListItem", "Groceries", "Milk, eggs\n30 days left" },
        { "Button", "Restore note Groceries" },
        { "Button", "Delete note Groceries now" },
        { "Notification", "1 deleted note" },
    };
    // The note is called "Shopping" by now. Expecting "Groceries" and "Milk, eggs" proves that the
    // screen shows the earlier version and not the current text.
    QTest::newRow("earlier versions") << QStringLiteral("earlier versions") << Expected{
        { "Dialog", "Earlier Versions" },
        { "Heading", "Earlier Versions" },
        { "Button", "Restore This Version" },
        { "Heading", "Groceries" },
        { "StaticText", "Milk, eggs" },
    };
    // Nothing has been typed, so Save is disabled, while a category is already chosen: Personal is
    // checked from the start.
    QTest::newRow("add note") << QStringLiteral("add note") << Expected{
        { "Dialog", "New Note" },
        { "Heading", "New Note" },
        { "Button", "Cancel" },
        { "Button", "Save", "disabled" },
        { "EditableText", "Title" },
        { "EditableText", "Content" },
        { "RadioButton", "Personal", "checked" },
        { "RadioButton", "Work", "unchecked" },
    };
    QTest::newRow("add category") << QStringLiteral("add category") << Expected{
        { "Dialog", "New Category" },
        { "Button", "Cancel" },
        { "Button", "Save", "disabled" },
        { "EditableText", "Category Name" },
        { "EditableText", "Icon" },
        { "Button", "Color", "#007AFF, opacity 100%" },
    };
    // The sliders must agree with the starting blue, #007AFF, which is (0, 122, 255). Its hue is
    // 60 * (4 - 122 / 255) = 211.3, worded as 211 degrees; saturation is (255 - 0) / 255 and
    // brightness 255 / 255, both 100%. "#RRGGBB" is the description of the Hex field, not its
    // content.
    QTest::newRow("colour picker") << QStringLiteral("colour picker") << Expected{
        { "Dialog", "Color" },
        { "Button", "Cancel" },
        { "Button", "Done" },
        { "Grouping", "Standard colors" },
        { "RadioButton", "Blue", "checked" },
        { "RadioButton", "Green", "unchecked" },
        { "RadioButton", "Black", "unchecked" },
        { "Slider", "Hue", "211 degrees" },
        { "Slider", "Saturation", "100%" },
        { "Slider", "Brightness", "100%" },
        { "Slider", "Opacity", "100%" },
        { "EditableText", "Hex", "#RRGGBB" },
    };
    // The one row that does not start from the home screen: screens() loads LanguageSelectionView
    // for it.
    QTest::newRow("language") << QStringLiteral("language") << Expected{
        { "Heading", "Language Selection" },
        { "Button", "English" },
        { "Button", "Русский (Russian)" },
        { "Button", "中文 (Chinese)" },
    };
    // The last entry demands that the open menu is exposed as a popup menu and not as a dialog of
    // the same name as well.
    QTest::newRow("menu open") << QStringLiteral("menu") << Expected{
        { "Button", "More", "expanded" },
        { "PopupMenu", "More" },
        { "MenuItem", "Add Note", "shortcut:Ctrl+N" },
        { "MenuItem", "Add Category", "shortcut:Ctrl+Shift+N" },
        { "MenuItem", "Recently Deleted" },
        { "Dialog", "More", "absent" },
    };
}

void tst_Accessibility::screens()
{
    QFETCH(QString, screen);
    QFETCH(Expected, expected);
    QVERIFY(showHome(screen == QLatin1String("language") ? QStringLiteral("LanguageSelectionView")
                                                          : QStringLiteral("ContentView")));
    // open() works through properties of the home screen, which the language screen does not have.
    if (screen != QLatin1String("language"))
        open(screen);

    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    for (const QStringList &e : expected) {
        bool ok = false;
        // `ok` catches a misspelt role in the table, which would otherwise become a value that no
        // object has and show up as a missing object.
        const auto role = QAccessible::Role(roles.keyToValue(e[0].toLatin1().constData(), &ok));
        QVERIFY2(ok, qPrintable(e[0]));
        // value() gives an empty string for an entry of two parts, where e[2] would be out of
        // range.
        const QString want = e.value(2);
        if (want == QLatin1String("absent")) {
            // The rows before it have waited for the screen to be up.
            QList<Seen> all;
            collectAll(QAccessible::queryAccessibleInterface(m_view.get()), all);
            for (const Seen &s : std::as_const(all))
                QVERIFY2(s.role != role || s.name != e[1], qPrintable(e[0] + QLatin1Char(' ') + e[1]));
            continue;
        }
        // Sheets and the menu slide in: wait until the object is there.
        QTRY_VERIFY2(find(role, e[1]), qPrintable(QStringLiteral("%1 \"%2\" not found in:\n%3")
                                                          .arg(e[0], e[1], describe(seen()))));
        const Seen s = *find(role, e[1]);
        // Compared in both directions: an entry that does not say "disabled" also demands that its
        // object is enabled.
        QCOMPARE(bool(s.state.disabled), want == QLatin1String("disabled"));
        if (want == QLatin1String("checked") || want == QLatin1String("unchecked")) {
            // A checked state means something only on a checkable object, and the control must
            // also offer the toggle action so that a reader can change it.
            QVERIFY2(s.state.checkable, qPrintable(e[1]));
            QCOMPARE(bool(s.state.checked), want == QLatin1String("checked"));
            QVERIFY2(s.actions.contains(QAccessibleActionInterface::toggleAction()), qPrintable(e[1]));
        } else if (want == QLatin1String("expanded") || want == QLatin1String("collapsed")) {
            QVERIFY2(s.state.hasPopup && s.state.expandable, qPrintable(e[1]));
            QCOMPARE(bool(s.state.expanded), want == QLatin1String("expanded"));
            // Whether the popup is open is told by the state, so the description must not say it
            // as well.
            QCOMPARE(s.description, QString());
        } else if (want.startsWith(QLatin1String("shortcut:"))) {
            // "shortcut:" has nine characters, so "shortcut:Ctrl+N" leaves "Ctrl+N". The keys must
            // appear both as the description and as the binding of the press action.
            const QString keys = want.mid(9);
            QCOMPARE(s.description, keys);
            QCOMPARE(s.iface->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
                     QStringList{ keys });
        } else if (want.startsWith(QLatin1String("action:"))) {
            // "action:" has seven characters, so "action:Delete" looks for an action named
            // "Delete" among those the object offers.
            QVERIFY2(s.actions.contains(want.mid(7)), qPrintable(s.actions.join(QLatin1Char(','))));
        } else if (want == QLatin1String("disabled")) {
            QCOMPARE(s.description, QString());
        } else if (!want.isEmpty()) {
            QCOMPARE(s.description, want);
        } else if (role == QAccessible::Button) {
            // A button listed without a third part must have no description. For other roles a
            // missing third part demands nothing, so a field or heading may have one.
            QCOMPARE(s.description, QString());
        }
        // Holds for disabled controls too: Save in an empty note must still list its press action.
        if (role == QAccessible::Button || role == QAccessible::RadioButton || role == QAccessible::MenuItem)
            QVERIFY2(s.actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(e[1]));
        if (role == QAccessible::Slider) {
            // The number a reader's value interface gives is the one the description words.
            QAccessibleValueInterface *value = s.iface->valueInterface();
            QVERIFY2(value, qPrintable(e[1]));
            QVERIFY2(s.description.startsWith(value->currentValue().toString()), qPrintable(e[1]));
            // A reader places the current value within this range, so it must not be empty.
            QVERIFY(value->minimumValue().toReal() < value->maximumValue().toReal());
            QVERIFY(s.actions.contains(QAccessibleActionInterface::increaseAction()));
        }
        // Each action once; a menu entry's first is pressing it.
        QCOMPARE(QStringList(s.actions).removeDuplicates(), 0);
        if (role == QAccessible::MenuItem)
            QCOMPARE(s.actions.value(0), QAccessibleActionInterface::pressAction());
    }
    // PLOVI_DUMP_ACCESSIBILITY=1 prints the whole tree of each screen, to read.
    if (qEnvironmentVariableIsSet("PLOVI_DUMP_ACCESSIBILITY"))
        qInfo().noquote() << describe(seen());
}

void tst_Accessibility::press_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("action");
    // What must hold afterwards: a property of the home screen and its value as text.
    QTest::addColumn<QString>("property");
    // Text because the property values are compared by QVariant::toString(): a count is "2", a
    // Boolean "true" or "false".
    QTest::addColumn<QString>("value");

    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    // Two of the four sample notes are in each category, so the count goes from 4 to 2 for either
    // chip. One row uses the press action and the other toggle, since both must choose.
    QTest::newRow("chip press") << "home" << "RadioButton" << "Work" << press << "filteredNotes.count" << "2";
    QTest::newRow("chip toggle") << "home" << "RadioButton" << "Personal" << toggle << "filteredNotes.count"
                                 << "2";
    QTest::newRow("card") << "home" << "Button" << "Roadmap" << press << "selectedNote.title" << "Roadmap";
    // Pressing the card would open the note; its own Delete action removes it without that,
    // leaving 3 of 4 notes.
    QTest::newRow("card's delete") << "home" << "Button" << "Roadmap" << "Delete" << "noteStore.noteCount"
                                   << "3";
    QTest::newRow("clear search") << "search" << "Button" << "Clear search" << press << "searchQuery" << "";
    QTest::newRow("menu entry") << "menu" << "MenuItem" << "Add Category" << press << "isAddingCategory"
                                << "true";
    QTest::newRow("cancel") << "add note" << "Button" << "Cancel" << press << "isAddingNote" << "false";
    // The expected value is the one from before the press: a disabled Save must leave the sheet
    // open.
    QTest::newRow("disabled save") << "add note" << "Button" << "Save" << press << "isAddingNote" << "true";
    // The selected note is the same before and after, so press() adds a check of its own for this
    // row.
    QTest::newRow("edit") << "detail" << "Button" << "Edit" << press << "selectedNote.title" << "Groceries";
    QTest::newRow("restore deleted") << "recently deleted" << "Button" << "Restore note Groceries" << press
                                     << "noteStore.noteCount" << "4";
    // The count stays at 1 because the button must ask first and not delete at once.
    QTest::newRow("delete all asks") << "recently deleted" << "Button" << "Delete All" << press
                                     << "noteStore.deletedCount" << "1";
    QTest::newRow("restore version") << "earlier versions" << "Button" << "Restore This Version" << press
                                     << "isShowingVersions" << "false";
}

void tst_Accessibility::press()
{
    QFETCH(QString, screen);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(QString, action);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QVERIFY(showHome());
    // "search" is not a screen that open() knows. A query is set so that there is something to
    // clear, and the row expects it to be empty afterwards.
    if (screen == QLatin1String("search"))
        m_home->setProperty("searchQuery", QStringLiteral("o"));
    else if (screen != QLatin1String("home"))
        open(screen);

    bool ok = false;
    const auto r = QAccessible::Role(QMetaEnum::fromType<QAccessible::Role>().keyToValue(role.toLatin1(), &ok));
    QVERIFY(ok);
    QTRY_VERIFY2(find(r, name), qPrintable(describe(seen())));
    // Checked here because press() below would hand over an action that the object does not list
    // and still return true.
    QVERIFY(find(r, name)->actions.contains(action));
    QVERIFY(press(r, name, action));

    // Follows a dotted path from the home screen and gives the end value as text.
    // "noteStore.noteCount" goes from the screen to the store object and on to its count, "4". The
    // whole path is read again at every poll, so an object replaced on the way is noticed.
    const auto read = [&] {
        QVariant v = QVariant::fromValue<QObject *>(m_home);
        for (const QString &part : property.split(QLatin1Char('.'))) {
            QObject *o = v.value<QObject *>();
            if (o) {
                // A QObject is read by property name. An unknown name gives an invalid QVariant,
                // which ends up as an empty string.
                v = o->property(part.toLatin1().constData());
            } else if (v.metaType().flags() & QMetaType::IsGadget) {
                // A value type such as a note is no QObject; its properties are reached through
                // the meta-object of its type and read straight from the variant's data.
                const QMetaObject *mo = v.metaType().metaObject();
                const int i = mo->indexOfProperty(part.toLatin1().constData());
                v = i < 0 ? QVariant() : mo->property(i).readOnGadget(v.constData());
            } else {
                // Neither an object nor a gadget, for example a selected note that is null: the
                // path cannot go on. The empty text fails the comparison unless it is the value
                // expected.
                return QString();
            }
        }
        return v.toString();
    };
    // Polled, since the action may take effect only after the event loop has run.
    QTRY_COMPARE(read(), value);
    if (name == QLatin1String("Edit")) {
        // The detail screen switched to editing: its fields are shown.
        QTRY_VERIFY(find(QAccessible::EditableText, QStringLiteral("Title")));
    }
}

void tst_Accessibility::listOrderFollowsTheFilter()
{
    QVERIFY(showHome());
    // The cards, in the order the list's accessible children come.
    const auto cards = [this] {
        // Finds the list first and then walks it alone, so buttons outside it, such as More, are
        // not taken for cards. Names starting with "Delete note" belong to a card's delete button
        // and are skipped.
        QStringList names;
        for (const Seen &s : seen()) {
            if (s.role != QAccessible::List)
                continue;
            QList<Seen> rows;
            collect(s.iface, rows);
            for (const Seen &r : rows) {
                if (r.role == QAccessible::Button && !r.name.startsWith(QLatin1String("Delete note")))
                    names << r.name;
            }
        }
        return names;
    };
    // Personal and work notes alternate in this order, so the filter has to take rows out from
    // between others, leaving Roadmap and Budget.
    QTRY_COMPARE(cards(), QStringList({ "Groceries", "Roadmap", "Dentist", "Budget" }));
    QVERIFY(press(QAccessible::RadioButton, QStringLiteral("Work"), QAccessibleActionInterface::pressAction()));
    QTRY_COMPARE(cards(), QStringList({ "Roadmap", "Budget" }));
    QVERIFY(press(QAccessible::RadioButton, QStringLiteral("All"), QAccessibleActionInterface::pressAction()));
    // Back to all four: the returning cards must take their old places between the others and not
    // be put at the end.
    QTRY_COMPARE(cards(), QStringList({ "Groceries", "Roadmap", "Dentist", "Budget" }));
}

void tst_Accessibility::resultCountIsAnnounced_data()
{
    // An empty chip or search means that this step is left out. Chips are named in the language of
    // the row, because find() compares the names as shown.
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");

    QTest::newRow("filter") << "Work" << "" << "en" << "2 notes";
    QTest::newRow("search, one") << "" << "Groc" << "en" << "1 note";
    QTest::newRow("search, none") << "" << "zzz" << "en" << "0 notes";
    // Russian needs three plural forms, and the counts 1, 2 and 0 pick a different one each.
    // Chinese uses one form for every number, so a single row covers it.
    QTest::newRow("ru, one") << "" << "Groc" << "ru" << "1 заметка";
    QTest::newRow("ru, few") << "Работа" << "" << "ru" << "2 заметки";
    QTest::newRow("ru, many") << "" << "zzz" << "ru" << "0 заметок";
    QTest::newRow("zh") << "工作" << "" << "zh" << "2 条笔记";
}

void tst_Accessibility::resultCountIsAnnounced()
{
    QFETCH(QString, chip);
    QFETCH(QString, search);
    QFETCH(QString, language);
    QFETCH(QString, message);
    // Set before the screen is loaded, so its texts are looked up in this language from the start.
    TestSupport(m_view->engine()).setLanguage(language);
    QVERIFY(showHome());
    // press() returns false until the chip exists, so this waits for it. QTRY_VERIFY may evaluate
    // its expression more than once and so press again, which is harmless: choosing a chosen chip
    // changes nothing, as chipCheckedChangesOncePerChoice() checks.
    if (!chip.isEmpty())
        QTRY_VERIFY(press(QAccessible::RadioButton, chip, QAccessibleActionInterface::pressAction()));
    if (!search.isEmpty())
        m_home->setProperty("searchQuery", search);
    // A notification with the count is shown: what a screen reader reads out without focus.
    // (The offscreen platform has no accessibility bridge, so Qt delivers no events here;
    // tst_atspi listens for them on a real AT-SPI bus.)
    QTRY_VERIFY2(find(QAccessible::Notification, message), qPrintable(describe(seen())));
}

// Only the innermost object that has the keyboard reports focused: not the sheet around a
// field, the list around a card, the menu around an entry.
void tst_Accessibility::oneObjectIsFocused_data()
{
    QTest::addColumn<QString>("screen");
    // An object to give the focus through its own action, as assistive technology would.
    QTest::addColumn<QString>("focusRole");
    // Empty, like focusRole, when the focus is to be where the screen itself puts it on opening.
    QTest::addColumn<QString>("focusName");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");

    // Nothing is pressed in this row: the search field must have the focus as soon as the home
    // screen is up.
    QTest::newRow("home as it opens") << "home" << "" << "" << "EditableText" << "Search";
    QTest::newRow("a card in the list") << "home" << "Button" << "Roadmap" << "Button" << "Roadmap";
    QTest::newRow("a chip in its row") << "home" << "RadioButton" << "All" << "RadioButton" << "All";
    QTest::newRow("a field in a sheet") << "add note" << "" << "" << "EditableText" << "Title";
    QTest::newRow("an entry of the menu") << "menu" << "" << "" << "MenuItem" << "Add Note";
}

void tst_Accessibility::oneObjectIsFocused()
{
    QFETCH(QString, screen);
    QFETCH(QString, focusRole);
    QFETCH(QString, focusName);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QVERIFY(showHome());
    if (screen != QLatin1String("home"))
        open(screen);
    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    if (!focusRole.isEmpty()) {
        const auto r = QAccessible::Role(roles.keyToValue(focusRole.toLatin1().constData()));
        QTRY_VERIFY(find(r, focusName));
        // Uses the focus action and not press, since pressing a card would open its note.
        QVERIFY(press(r, focusName, QAccessibleActionInterface::setFocusAction()));
    }
    const auto focused = [this] {
        QList<Seen> all;
        // Hidden objects are walked too, so one that still reports the focus after it is covered
        // or closed counts as a second and fails the test.
        collectAll(QAccessible::queryAccessibleInterface(m_view.get()), all);
        QList<Seen> out;
        for (const Seen &s : std::as_const(all)) {
            if (s.state.focused)
                out.append(s);
        }
        return out;
    };
    const auto wanted = QAccessible::Role(roles.keyToValue(role.toLatin1().constData()));
    // The size is tested first, because first() must not be called on an empty list, and the list
    // is empty until something takes the focus.
    QTRY_VERIFY2(focused().size() == 1 && focused().first().role == wanted && focused().first().name == name,
                 qPrintable(describe(focused())));
}

// A closed sheet or menu leaves nothing in the tree, shown or not: no dialog, no menu, no
// text of the note it showed.
void tst_Accessibility::closedScreensLeaveTheTree_data()
{
    QTest::addColumn<QString>("screen");
    // The property of the home screen that closes it, or empty for the menu's own button.
    QTest::addColumn<QString>("closer");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("name");

    // Role and name pick one object that belongs to the open screen. It must be seen before
    // closing, or its absence afterwards would prove nothing.
    QTest::newRow("note detail") << "detail" << "selectedNote" << "StaticText" << "Milk, eggs";
    QTest::newRow("add note") << "add note" << "isAddingNote" << "Dialog" << "New Note";
    QTest::newRow("add category") << "add category" << "isAddingCategory" << "EditableText" << "Category Name";
    QTest::newRow("menu") << "menu" << "" << "MenuItem" << "Add Note";
}

void tst_Accessibility::closedScreensLeaveTheTree()
{
    QFETCH(QString, screen);
    QFETCH(QString, closer);
    QFETCH(QString, role);
    QFETCH(QString, name);
    QVERIFY(showHome());
    open(screen);
    const auto r = QAccessible::Role(QMetaEnum::fromType<QAccessible::Role>().keyToValue(role.toLatin1().constData()));
    QTRY_VERIFY2(find(r, name), qPrintable(describe(seen())));

    // The menu has no closing property in the table, so it is closed by pressing the button that
    // opened it.
    if (closer.isEmpty())
        QVERIFY(press(QAccessible::Button, QStringLiteral("More"), QAccessibleActionInterface::pressAction()));
    else if (closer == QLatin1String("selectedNote"))
        m_home->setProperty("selectedNote", QVariant::fromValue(nullptr));
    else
        m_home->setProperty(closer.toLatin1().constData(), false);

    const auto left = [this, r, &name] {
        QList<Seen> all;
        collectAll(QAccessible::queryAccessibleInterface(m_view.get()), all);
        QList<Seen> out;
        for (const Seen &s : std::as_const(all)) {
            // Besides the object of the row, any dialog or popup menu counts as left over,
            // whatever its name. For the menu row that covers both the entry "Add Note" and the
            // menu around it.
            if ((s.role == r && s.name == name) || s.role == QAccessible::Dialog || s.role == QAccessible::PopupMenu)
                out.append(s);
        }
        return out;
    };
    // Polled until the tree is free of them, as a closing screen may stay for a while. On failure
    // the message lists what is still there.
    QTRY_VERIFY2(left().isEmpty(), qPrintable(describe(left())));
}

// Choosing a chip changes its checked state once (off to on), and choosing it again changes
// nothing: never off and on again.
void tst_Accessibility::chipCheckedChangesOncePerChoice()
{
    QVERIFY(showHome());
    QTRY_VERIFY(find(QAccessible::RadioButton, QStringLiteral("Work")));
    // The item behind the accessible interface, known here only as a QObject. That is why the
    // spies below name the signal by its text and not by a member pointer.
    QObject *work = find(QAccessible::RadioButton, QStringLiteral("Work"))->iface->object();
    QObject *all = find(QAccessible::RadioButton, QStringLiteral("All"))->iface->object();
    // The spies must exist before the first press, or the change they are to count would be
    // missed.
    QSignalSpy workChanges(work, SIGNAL(checkedChanged()));
    QSignalSpy allChanges(all, SIGNAL(checkedChanged()));

    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString press = QAccessibleActionInterface::pressAction();
    // Written with this-> because the local string `press` hides the method of that name.
    QVERIFY(this->press(QAccessible::RadioButton, QStringLiteral("Work"), toggle));
    QTRY_VERIFY(find(QAccessible::RadioButton, QStringLiteral("Work"))->state.checked);
    // Work goes from off to on and All from on to off, one signal each. A chip that flickered off
    // and on again would have the right state at the end but a count of 3.
    QCOMPARE(workChanges.count(), 1);
    QCOMPARE(allChanges.count(), 1);
    QVERIFY(!find(QAccessible::RadioButton, QStringLiteral("All"))->state.checked);

    // Chosen again, by either action: no change at all (the actions run at once).
    QVERIFY(this->press(QAccessible::RadioButton, QStringLiteral("Work"), toggle));
    QVERIFY(this->press(QAccessible::RadioButton, QStringLiteral("Work"), press));
    // Still the one change from the first choice. The state alone could not show this, since it
    // would be checked again after an off and on.
    QCOMPARE(workChanges.count(), 1);
    QVERIFY(find(QAccessible::RadioButton, QStringLiteral("Work"))->state.checked);
}

QTEST_MAIN(tst_Accessibility)

#include "tst_accessibility.moc"
