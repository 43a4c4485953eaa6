#include "categories.h"
#include "notelistmodel.h"
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
const QUuid travelId = QUuid::fromString(QStringLiteral("6F1C2D3E-4A5B-4C6D-8E7F-901234567890"));
const CustomCategory travel(travelId, QStringLiteral("Travel"), QStringLiteral("airplane"), Color(1, 0, 0));
// Same id, name and icon as `travel`, another colour: a different category.
const CustomCategory travelBlue(travelId, QStringLiteral("Travel"), QStringLiteral("airplane"), Color(0, 0, 1));

QStringList titles(const NoteListModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row), NoteListModel::TitleRole).toString();
    return result;
}
} // namespace

Q_DECLARE_METATYPE(std::optional<Category>)

class TestNoteListModel : public QObject
{
    Q_OBJECT

private:
    // Five notes covering title and body matches, spaces, built-in and custom categories.
    void fill(NoteStore &store)
    {
        store.addNote(QStringLiteral("Team meeting"), QStringLiteral("agenda"), Category::work());
        store.addNote(QStringLiteral("Lunch"), QStringLiteral("meeting at noon"), Category::personal());
        store.addNote(QStringLiteral("Milk"), QStringLiteral("buy"), Category::personal());
        store.addNote(QStringLiteral("Trip"), QStringLiteral("pack"), Category::custom(travel));
        store.addNote(QStringLiteral("Flight"), QStringLiteral("gate"), Category::custom(travelBlue));
    }

private slots:
    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<Category>>("category");
        QTest::addColumn<QStringList>("expected");
        const QStringList all { "Team meeting", "Lunch", "Milk", "Trip", "Flight" };
        QTest::newRow("empty query lists all") << QString() << std::optional<Category>() << all;
        QTest::newRow("case-insensitive in title or body")
            << QStringLiteral("MEET") << std::optional<Category>() << QStringList { "Team meeting", "Lunch" };
        QTest::newRow("one space is searched, not empty")
            << QStringLiteral(" ") << std::optional<Category>() << QStringList { "Team meeting", "Lunch" };
        QTest::newRow("category and search both apply")
            << QStringLiteral("meet") << std::optional<Category>(Category::work()) << QStringList { "Team meeting" };
        QTest::newRow("category alone") << QString() << std::optional<Category>(Category::personal())
                                        << QStringList { "Lunch", "Milk" };
        QTest::newRow("custom category by full equality")
            << QString() << std::optional<Category>(Category::custom(travel)) << QStringList { "Trip" };
        QTest::newRow("same id, other colour is another category")
            << QString() << std::optional<Category>(Category::custom(travelBlue)) << QStringList { "Flight" };
        QTest::newRow("category name is not searched")
            << QStringLiteral("Work") << std::optional<Category>() << QStringList {};
        QTest::newRow("no match") << QStringLiteral("zzz") << std::optional<Category>() << QStringList {};
        QTest::newRow("built-in with no notes")
            << QString() << std::optional<Category>(Category::ideas()) << QStringList {};
    }

    void filter()
    {
        QFETCH(QString, query);
        QFETCH(std::optional<Category>, category);
        QFETCH(QStringList, expected);
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        fill(store);

        // Set before and after the store: the same rows either way.
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        model.setSearchQuery(query);
        model.setSelectedCategory(category);
        QCOMPARE(titles(model), expected);
        QCOMPARE(model.count(), expected.size());

        NoteListModel late;
        late.setSearchQuery(query);
        late.setSelectedCategory(category);
        late.setStore(&store);
        QCOMPARE(titles(late), expected);

        // The same answer as the store's own search narrowed by category.
        QStringList reference;
        for (const Note &n : store.searchNotes(query)) {
            if (!category || n.category == *category)
                reference << n.title;
        }
        QCOMPARE(titles(model), reference);
    }

    // A keystroke removes or inserts only the rows that change; the rest keep their
    // delegates (no reset) and the model stays consistent throughout.
    void keystrokesMoveOnlyChangedRows()
    {
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        fill(store);
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        model.setSearchQuery(QStringLiteral("m"));
        QCOMPARE(titles(model), (QStringList { "Team meeting", "Lunch", "Milk" }));
        model.setSearchQuery(QStringLiteral("me"));
        QCOMPARE(titles(model), (QStringList { "Team meeting", "Lunch" }));
        model.setSearchQuery(QStringLiteral("mi"));
        QCOMPARE(titles(model), (QStringList { "Milk" }));
        model.setSearchQuery(QString());
        QCOMPARE(titles(model).size(), 5);
        QCOMPARE(resets.count(), 0);
        QVERIFY(removed.count() > 0);
        QVERIFY(inserted.count() > 0);
    }

    void followsStoreChanges()
    {
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        fill(store);
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        model.setSearchQuery(QStringLiteral("meet"));
        QCOMPARE(titles(model), (QStringList { "Team meeting", "Lunch" }));

        store.addNote(QStringLiteral("Meetup"), QString(), Category::ideas());
        store.addNote(QStringLiteral("Other"), QString(), Category::ideas());
        QCOMPARE(titles(model), (QStringList { "Team meeting", "Lunch", "Meetup" }));

        // An edit that stops matching drops the row; one that starts matching adds it in store order.
        const QUuid lunch = store.notes()[1].id;
        store.updateNote(lunch, QStringLiteral("Lunch"), QStringLiteral("noon"), Category::personal());
        QCOMPARE(titles(model), (QStringList { "Team meeting", "Meetup" }));
        store.updateNote(store.notes()[2].id, QStringLiteral("Milk meet"), QStringLiteral("buy"), Category::personal());
        QCOMPARE(titles(model), (QStringList { "Team meeting", "Milk meet", "Meetup" }));

        // Deleting shifts the store positions behind the row; the rows still show the right notes.
        QVERIFY(store.deleteNoteWithId(store.notes()[0].id));
        QCOMPARE(titles(model), (QStringList { "Milk meet", "Meetup" }));
        store.deleteNote({ 0, 2 }); // Lunch and Trip: neither listed
        QCOMPARE(titles(model), (QStringList { "Milk meet", "Meetup" }));
        QCOMPARE(model.positions(), (QList<int> { 0, 2 }));
        store.deleteNote({ 0, 1, 2, 3 });
        QCOMPARE(model.count(), 0);
    }

    void reloadResetsRows()
    {
        TemporaryDefaults defaults;
        NoteStore writer(defaults.store());
        fill(writer);
        NoteStore store(defaults.store());
        NoteListModel model;
        model.setStore(&store);
        model.setSelectedCategory(std::optional<Category>(Category::personal()));
        QCOMPARE(model.count(), 0);
        QSignalSpy count(&model, &NoteListModel::countChanged);
        store.loadNotes();
        QCOMPARE(titles(model), (QStringList { "Lunch", "Milk" }));
        QCOMPARE(count.count(), 1);
    }

    // Notes a background load adds in batches join the rows that the query and the
    // category let through, after the rows already listed.
    void backgroundLoadAppendsRows()
    {
        TemporaryDefaults defaults;
        QList<Note> notes;
        for (int i = 0; i < 6000; ++i)
            notes.append(Note(QStringLiteral("note %1").arg(i), QString(600, QChar(u'a' + i % 26)),
                              i % 3 ? Category::work() : Category::personal()));
        QVERIFY(defaults.store().setDataParts(QStringLiteral("notes"), storedParts(notes)));
        NoteStore store(defaults.store());
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        model.setSearchQuery(QStringLiteral("NOTE 1"));
        model.setSelectedCategory(std::optional<Category>(Category::personal()));
        store.loadNotesInBackground();
        QVERIFY(store.isLoading());
        QTRY_VERIFY(!store.isLoading());
        QStringList expected;
        for (int i = 0; i < notes.size(); ++i) {
            if (i % 3 == 0 && notes[i].title.startsWith(QStringLiteral("note 1")))
                expected << notes[i].title;
        }
        QCOMPARE(titles(model), expected);
        QCOMPARE(model.count(), expected.size());
    }

    void rolesCarryTheNote()
    {
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        fill(store);
        NoteListModel model;
        model.setStore(&store);
        model.setSelectedCategory(QVariant::fromValue(Category::custom(travel)));
        QCOMPARE(model.count(), 1);
        const Note note = model.get(0).value<Note>();
        QCOMPARE(note.id, store.notes()[3].id);
        QCOMPARE(model.data(model.index(0), NoteListModel::NoteIdRole).toString(),
                 note.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(model.data(model.index(0), NoteListModel::CategoryRole).value<Category>(), Category::custom(travel));
        // A null or undefined category from QML means all categories.
        model.setSelectedCategory(QVariant());
        QCOMPARE(model.count(), 5);
    }

    // The list finds what the store's search finds: case folded fully, canonically
    // equivalent texts alike, accents kept; also when a query grows from an earlier one
    // (the narrowing pass tests only the rows listed for it).
    void searchFoldsLikeTheStore_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("expected");
        const QString composed = QStringLiteral("Caf\u00e9 menu");
        const QString decomposed = QStringLiteral("Cafe\u0301 au lait");
        QTest::newRow("composed query finds both forms")
            << QStringList { QStringLiteral("caf\u00e9") } << QStringList { composed, decomposed };
        QTest::newRow("decomposed query finds both forms")
            << QStringList { QStringLiteral("CAFE\u0301") } << QStringList { composed, decomposed };
        QTest::newRow("accent matters") << QStringList { QStringLiteral("cafe") } << QStringList { QStringLiteral("cafeteria") };
        QTest::newRow("sharp s and ss") << QStringList { QStringLiteral("STRASSE") } << QStringList { QStringLiteral("Stra\u00dfe 5") };
        QTest::newRow("typed letter by letter")
            << QStringList { QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"), QStringLiteral("cafe") }
            << QStringList { QStringLiteral("cafeteria") };
        QTest::newRow("accent typed last")
            << QStringList { QStringLiteral("caf"), QStringLiteral("cafe"), QStringLiteral("cafe\u0301") }
            << QStringList { composed, decomposed };
        QTest::newRow("Cyrillic upper and lower")
            << QStringList { QStringLiteral("\u0412"), QStringLiteral("\u0412\u0421\u0422") }
            << QStringList { QStringLiteral("\u0432\u0441\u0442\u0440\u0435\u0447\u0430") };
    }
    void searchFoldsLikeTheStore()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expected);
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        for (const QString &title : { QStringLiteral("Caf\u00e9 menu"), QStringLiteral("Cafe\u0301 au lait"),
                                      QStringLiteral("cafeteria"), QStringLiteral("Stra\u00dfe 5"),
                                      QStringLiteral("\u0432\u0441\u0442\u0440\u0435\u0447\u0430") })
            store.addNote(title, QString(), Category::other());
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        for (const QString &text : typed)
            model.setSearchQuery(text);
        QCOMPARE(titles(model), expected);
    }

    // At many thousands of scattered changes the first ones reach the view one by one and
    // the rest as one removal and one insertion: never a reset (which would rebuild every
    // shown delegate), a bounded number of changes, and the rows right throughout.
    void largeScatteredChangeIsBounded_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("listed");
        QTest::newRow("every other row leaves") << "odd" << 2000;
        QTest::newRow("all but a few leave") << "odd 3999" << 1;
    }
    void largeScatteredChangeIsBounded()
    {
        QFETCH(QString, query);
        QFETCH(int, listed);
        TemporaryDefaults defaults;
        QList<Note> notes;
        for (int i = 0; i < 4000; ++i)
            notes.append(Note(i % 2 ? QStringLiteral("odd %1").arg(i) : QStringLiteral("even %1").arg(i), QString(),
                              Category::other()));
        QVERIFY(defaults.store().setData(QString::fromLatin1(NoteStore::notesKey), StoredForm::encodeNotes(notes)));
        NoteStore store(defaults.store());
        store.loadNotes();
        QCOMPARE(store.noteCount(), 4000);
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy counts(&model, &NoteListModel::countChanged);
        model.setSearchQuery(query);
        QCOMPARE(model.count(), listed);
        QCOMPARE(model.positions(), store.searchPositions(query));
        QCOMPARE(counts.count(), 1);
        QVERIFY2(removed.count() + inserted.count() <= 102, qPrintable(QString::number(removed.count() + inserted.count())));
        model.setSearchQuery(QString());
        QCOMPARE(model.count(), 4000);
        QCOMPARE(model.positions(), store.searchPositions(QString()));
        QVERIFY(removed.count() + inserted.count() <= 2 * 102);
        QCOMPARE(resets.count(), 0);
    }

    // Many scattered runs of changes at once: the rows are still right, without a reset.
    void manyRunsStillCorrect()
    {
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        for (int i = 0; i < 400; ++i)
            store.addNote(i % 2 ? QStringLiteral("odd %1").arg(i) : QStringLiteral("even %1").arg(i), QString(),
                          Category::other());
        NoteListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setSearchQuery(QStringLiteral("odd"));
        QCOMPARE(model.count(), 200);
        model.setSearchQuery(QStringLiteral("o"));
        QCOMPARE(model.count(), 200);
        model.setSearchQuery(QString());
        QCOMPARE(model.count(), 400);
        model.setSearchQuery(QStringLiteral("even 1"));
        QCOMPARE(titles(model).first(), QStringLiteral("even 10"));
        QCOMPARE(resets.count(), 0);
    }

    void categoryFactory()
    {
        const Category c = Categories::custom(QStringLiteral("   "), QStringLiteral(" "), Categories::standardBlue());
        QVERIFY(c.isCustom());
        QCOMPARE(c.name(), QStringLiteral("   "));
        QCOMPARE(c.icon(), QStringLiteral(" "));
        QCOMPARE(c.color(), Color::standardBlue());
        QCOMPARE(c.color().toHex(), QStringLiteral("#007aff"));
        QVERIFY(c.id().version() == QUuid::Random);
        QVERIFY(Categories::custom(QStringLiteral("a"), QStringLiteral("b"), Qt::red).id() != c.id());

        const QColor translucent = QColor::fromRgbF(1, 0, 0, 0.5);
        // The picker's colour keeps 16 bits a channel.
        QVERIFY(qAbs(Categories::custom(QStringLiteral("a"), QStringLiteral("b"), translucent).color().alpha - 0.5)
                < 0.001);

        QVERIFY(Categories::equal(QVariant(), QVariant()));
        QVERIFY(!Categories::equal(QVariant::fromValue(Category::work()), QVariant()));
        QVERIFY(Categories::equal(QVariant::fromValue(Category::work()), QVariant::fromValue(Category::work())));
        QVERIFY(!Categories::equal(QVariant::fromValue(Category::custom(travel)),
                                   QVariant::fromValue(Category::custom(travelBlue))));
        QCOMPARE(Categories::idOf(QVariant::fromValue(Category::other())),
                 QStringLiteral("00000000-0000-0000-0000-000000000004"));
    }
};

QTEST_MAIN(TestNoteListModel)
#include "tst_notelistmodel.moc"
