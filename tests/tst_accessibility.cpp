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

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

// One accessible object as a screen reader sees it.
struct Seen
{
    QAccessible::Role role;
    QString name;
    QString description;
    QAccessible::State state;
    QStringList actions;
    QAccessibleInterface *iface;
};

QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Every shown object under `iface`, depth first in the order assistive technology reads.
void collect(QAccessibleInterface *iface, QList<Seen> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    QStringList actions;
    if (QAccessibleActionInterface *a = iface->actionInterface())
        actions = a->actionNames();
    out.append({ iface->role(), iface->text(QAccessible::Name), iface->text(QAccessible::Description), state,
                 actions, iface });
    for (int i = 0; i < iface->childCount(); ++i)
        collect(iface->child(i), out, depth + 1);
}

QString describe(const QList<Seen> &seen)
{
    QStringList lines;
    for (const Seen &s : seen) {
        lines << QStringLiteral("%1 \"%2\" [%3]%4").arg(roleName(s.role), s.name, s.description,
                                                      s.state.checked ? QStringLiteral(" checked") : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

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

private:
    // A screen (the home screen over the stored notes unless told), shown in a window of
    // phone size.
    QQuickItem *showHome(const QString &screen = QStringLiteral("ContentView"));
    // What is shown now, everywhere in the window.
    QList<Seen> seen() const;
    // The shown object with this role and name, or nothing.
    std::optional<Seen> find(QAccessible::Role role, const QString &name) const;
    void open(const QString &screen);
    bool press(QAccessible::Role role, const QString &name, const QString &action);

    QTemporaryDir m_dir;
    LocalizationTranslator m_translator;
    // The app's data for the view's engine; outlives the view.
    std::unique_ptr<AppData> m_data;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_home = nullptr;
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
    m_data.reset();
}

void tst_Accessibility::init()
{
    m_data = std::make_unique<AppData>(m_dir.filePath(QStringLiteral("defaults-%1.sqlite3").arg(++m_files)));
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    m_data->serve(m_view->engine());
    TestSupport support(m_view->engine());
    support.resetDefaults(false);
    NoteStore store(m_data->defaults());
    store.loadNotes();
    store.loadCategories();
    store.addNote(QStringLiteral("Groceries"), QStringLiteral("Milk, eggs"), Category::personal());
    store.addNote(QStringLiteral("Roadmap"), QStringLiteral("Ship it"), Category::work());
    store.addNote(QStringLiteral("Dentist"), QStringLiteral("Tuesday"), Category::personal());
    store.addNote(QStringLiteral("Budget"), QStringLiteral("Numbers"), Category::work());
}

void tst_Accessibility::cleanup()
{
    m_home = nullptr;
    m_view.reset();
}

QQuickItem *tst_Accessibility::showHome(const QString &screen)
{
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(390, 844);
    m_view->setInitialProperties({});
    m_view->setSource(QUrl(QStringLiteral("qrc:/Plovi/%1.qml").arg(screen)));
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
    collect(QAccessible::queryAccessibleInterface(m_view.get()), out);
    return out;
}

std::optional<Seen> tst_Accessibility::find(QAccessible::Role role, const QString &name) const
{
    // The last one: a sheet comes after the home screen it covers.
    const QList<Seen> all = seen();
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
    target->iface->actionInterface()->doAction(action);
    return true;
}

// Opens a screen as a user would, by the home screen's own state.
void tst_Accessibility::open(const QString &screen)
{
    if (screen == QLatin1String("detail")) {
        NoteStore *store = QQmlProperty::read(m_home, QStringLiteral("noteStore")).value<NoteStore *>();
        QVERIFY(store);
        m_home->setProperty("selectedNote", QVariant::fromValue(store->notes().first()));
    } else if (screen == QLatin1String("add note")) {
        m_home->setProperty("isAddingNote", true);
    } else if (screen == QLatin1String("add category")) {
        m_home->setProperty("isAddingCategory", true);
    } else if (screen == QLatin1String("recently deleted")) {
        NoteStore *store = QQmlProperty::read(m_home, QStringLiteral("noteStore")).value<NoteStore *>();
        QVERIFY(store);
        QVERIFY(store->deleteNoteWithId(store->notes().first().id));
        m_home->setProperty("isShowingRecentlyDeleted", true);
    } else if (screen == QLatin1String("earlier versions")) {
        NoteStore *store = QQmlProperty::read(m_home, QStringLiteral("noteStore")).value<NoteStore *>();
        QVERIFY(store);
        const Note first = store->notes().first();
        store->updateNote(first.id, QStringLiteral("Shopping"), QStringLiteral("Bread"), first.category);
        m_home->setProperty("selectedNote", QVariant::fromValue(store->notes().first()));
        m_home->setProperty("isShowingVersions", true);
    } else if (screen == QLatin1String("menu")) {
        QTRY_VERIFY(find(QAccessible::Button, QStringLiteral("More")));
        QVERIFY(press(QAccessible::Button, QStringLiteral("More"), QAccessibleActionInterface::pressAction()));
    }
}

// Each expected object: role, name, and what it must say: "checked" / "unchecked" (a
// checkable control), "unavailable" / "expanded" / "collapsed" (in its description, where
// Qt 6.4 cannot set the state), any other text the description it must have.
using Expected = QList<QStringList>;

void tst_Accessibility::screens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<Expected>("expected");

    QTest::newRow("home") << QStringLiteral("home") << Expected{
        { "Button", "More", "collapsed" },
        { "Heading", "Plovi.Notes" },
        { "EditableText", "Search" },
        { "Grouping", "Categories" },
        { "CheckBox", "All", "checked" },
        { "CheckBox", "Personal", "unchecked" },
        { "CheckBox", "Work", "unchecked" },
        { "List", "4 notes" },
        { "Button", "Groceries", "Milk, eggs" },
        { "Button", "Delete note Groceries" },
        { "Button", "Budget", "Numbers" },
    };
    QTest::newRow("detail") << QStringLiteral("detail") << Expected{
        { "Dialog", "Groceries" },
        { "Heading", "Groceries" },
        { "StaticText", "Milk, eggs" },
        { "Button", "Edit" },
        { "Button", "Earlier Versions", "unavailable" },
    };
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
    QTest::newRow("earlier versions") << QStringLiteral("earlier versions") << Expected{
        { "Dialog", "Earlier Versions" },
        { "Heading", "Earlier Versions" },
        { "Button", "Restore This Version" },
        { "Heading", "Groceries" },
        { "StaticText", "Milk, eggs" },
    };
    QTest::newRow("add note") << QStringLiteral("add note") << Expected{
        { "Dialog", "New Note" },
        { "Heading", "New Note" },
        { "Button", "Cancel" },
        { "Button", "Save", "unavailable" },
        { "EditableText", "Title" },
        { "EditableText", "Content" },
        { "CheckBox", "Personal", "checked" },
        { "CheckBox", "Work", "unchecked" },
    };
    QTest::newRow("add category") << QStringLiteral("add category") << Expected{
        { "Dialog", "New Category" },
        { "Button", "Cancel" },
        { "Button", "Save", "unavailable" },
        { "EditableText", "Category Name" },
        { "EditableText", "Icon" },
        { "Button", "Color", "#007AFF, opacity 100%" },
    };
    QTest::newRow("language") << QStringLiteral("language") << Expected{
        { "Heading", "Language Selection" },
        { "Button", "English" },
        { "Button", "Русский (Russian)" },
        { "Button", "中文 (Chinese)" },
    };
    QTest::newRow("menu open") << QStringLiteral("menu") << Expected{
        { "Button", "More", "expanded" },
        { "Dialog", "More" },
        { "Button", "Add Note" },
        { "Button", "Add Category" },
        { "Button", "Recently Deleted" },
    };
}

void tst_Accessibility::screens()
{
    QFETCH(QString, screen);
    QFETCH(Expected, expected);
    QVERIFY(showHome(screen == QLatin1String("language") ? QStringLiteral("LanguageSelectionView")
                                                          : QStringLiteral("ContentView")));
    if (screen != QLatin1String("language"))
        open(screen);

    const QMetaEnum roles = QMetaEnum::fromType<QAccessible::Role>();
    for (const QStringList &e : expected) {
        bool ok = false;
        const auto role = QAccessible::Role(roles.keyToValue(e[0].toLatin1().constData(), &ok));
        QVERIFY2(ok, qPrintable(e[0]));
        // Sheets and the menu slide in: wait until the object is there.
        QTRY_VERIFY2(find(role, e[1]), qPrintable(QStringLiteral("%1 \"%2\" not found in:\n%3")
                                                          .arg(e[0], e[1], describe(seen()))));
        const Seen s = *find(role, e[1]);
        const QString want = e.value(2);
        if (want == QLatin1String("checked") || want == QLatin1String("unchecked")) {
            QVERIFY2(s.state.checkable, qPrintable(e[1]));
            QCOMPARE(bool(s.state.checked), want == QLatin1String("checked"));
            QVERIFY2(s.actions.contains(QAccessibleActionInterface::toggleAction()), qPrintable(e[1]));
        } else if (want == QLatin1String("unavailable")) {
            QCOMPARE(s.description, QStringLiteral("Unavailable"));
        } else if (want == QLatin1String("expanded") || want == QLatin1String("collapsed")) {
            QCOMPARE(s.description.toLower(), want);
        } else if (!want.isEmpty()) {
            QCOMPARE(s.description, want);
        } else if (role == QAccessible::Button) {
            QCOMPARE(s.description, QString());
        }
        if (role == QAccessible::Button || role == QAccessible::CheckBox)
            QVERIFY2(s.actions.contains(QAccessibleActionInterface::pressAction()), qPrintable(e[1]));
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
    QTest::addColumn<QString>("value");

    const QString press = QAccessibleActionInterface::pressAction();
    const QString toggle = QAccessibleActionInterface::toggleAction();
    QTest::newRow("chip press") << "home" << "CheckBox" << "Work" << press << "filteredNotes.count" << "2";
    QTest::newRow("chip toggle") << "home" << "CheckBox" << "Personal" << toggle << "filteredNotes.count"
                                 << "2";
    QTest::newRow("card") << "home" << "Button" << "Roadmap" << press << "selectedNote.title" << "Roadmap";
    QTest::newRow("delete note") << "home" << "Button" << "Delete note Roadmap" << press
                                 << "noteStore.noteCount" << "3";
    QTest::newRow("clear search") << "search" << "Button" << "Clear search" << press << "searchQuery" << "";
    QTest::newRow("menu entry") << "menu" << "Button" << "Add Category" << press << "isAddingCategory"
                                << "true";
    QTest::newRow("cancel") << "add note" << "Button" << "Cancel" << press << "isAddingNote" << "false";
    QTest::newRow("disabled save") << "add note" << "Button" << "Save" << press << "isAddingNote" << "true";
    QTest::newRow("edit") << "detail" << "Button" << "Edit" << press << "selectedNote.title" << "Groceries";
    QTest::newRow("restore deleted") << "recently deleted" << "Button" << "Restore note Groceries" << press
                                     << "noteStore.noteCount" << "4";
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
    if (screen == QLatin1String("search"))
        m_home->setProperty("searchQuery", QStringLiteral("o"));
    else if (screen != QLatin1String("home"))
        open(screen);

    bool ok = false;
    const auto r = QAccessible::Role(QMetaEnum::fromType<QAccessible::Role>().keyToValue(role.toLatin1(), &ok));
    QVERIFY(ok);
    QTRY_VERIFY2(find(r, name), qPrintable(describe(seen())));
    QVERIFY(find(r, name)->actions.contains(action));
    QVERIFY(press(r, name, action));

    const auto read = [&] {
        QVariant v = QVariant::fromValue<QObject *>(m_home);
        for (const QString &part : property.split(QLatin1Char('.'))) {
            QObject *o = v.value<QObject *>();
            if (o) {
                v = o->property(part.toLatin1().constData());
            } else if (v.metaType().flags() & QMetaType::IsGadget) {
                const QMetaObject *mo = v.metaType().metaObject();
                const int i = mo->indexOfProperty(part.toLatin1().constData());
                v = i < 0 ? QVariant() : mo->property(i).readOnGadget(v.constData());
            } else {
                return QString();
            }
        }
        return v.toString();
    };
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
    QTRY_COMPARE(cards(), QStringList({ "Groceries", "Roadmap", "Dentist", "Budget" }));
    QVERIFY(press(QAccessible::CheckBox, QStringLiteral("Work"), QAccessibleActionInterface::pressAction()));
    QTRY_COMPARE(cards(), QStringList({ "Roadmap", "Budget" }));
    QVERIFY(press(QAccessible::CheckBox, QStringLiteral("All"), QAccessibleActionInterface::pressAction()));
    QTRY_COMPARE(cards(), QStringList({ "Groceries", "Roadmap", "Dentist", "Budget" }));
}

void tst_Accessibility::resultCountIsAnnounced_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");

    QTest::newRow("filter") << "Work" << "" << "en" << "2 notes";
    QTest::newRow("search, one") << "" << "Groc" << "en" << "1 note";
    QTest::newRow("search, none") << "" << "zzz" << "en" << "0 notes";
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
    TestSupport(m_view->engine()).setLanguage(language);
    QVERIFY(showHome());
    if (!chip.isEmpty())
        QTRY_VERIFY(press(QAccessible::CheckBox, chip, QAccessibleActionInterface::pressAction()));
    if (!search.isEmpty())
        m_home->setProperty("searchQuery", search);
    // A notification with the count is shown: what a screen reader reads out without focus.
    // (The offscreen platform has no accessibility bridge, so Qt delivers no events here;
    // tst_atspi listens for them on a real AT-SPI bus.)
    QTRY_VERIFY2(find(QAccessible::Notification, message), qPrintable(describe(seen())));
}

QTEST_MAIN(tst_Accessibility)

#include "tst_accessibility.moc"
