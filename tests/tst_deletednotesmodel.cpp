/*
 * Drives a DeletedNotesModel on top of a NoteStore and checks the rows, counts and signals a view
 * would get. The usual path is to fill the store and delete notes, hand the store to the model
 * with setStore, set a query, then change the store and read the model back through its roles.
 * Tests share no state: each one builds its own TemporaryDefaults, store and model. Signal spies
 * are made only after the model is set up, so they count the change under test and not the first
 * fill.
 */
#include "deletednotesmodel.h"
#include "notestore.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList titles(const DeletedNotesModel &model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row), DeletedNotesModel::TitleRole).toString();
    return result;
}

// Deletes the notes with these titles, one after another.
void deleteTitled(NoteStore &store, const QStringList &titles)
{
    for (const QString &title : titles) {
        // Searched afresh for each title, because every delete changes the list. The check for
        // cend() has to come before the iterator is dereferenced.
        const auto it = std::find_if(store.notes().cbegin(), store.notes().cend(),
                                     [&](const Note &n) { return n.title == title; });
        QVERIFY2(it != store.notes().cend(), qPrintable(title));
        QVERIFY(store.deleteNoteWithId(it->id));
    }
}

// Gives the id of the first deleted note with this title, or a null QUuid if there is none.
QUuid deletedId(NoteStore &store, const QString &title)
{
    for (const DeletedNote &d : store.recentlyDeleted()) {
        if (d.note.title == title)
            return d.note.id;
    }
    return {};
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, if there is one. Helpers such as fill() stay outside that section so that they are not
// run as tests.
class TestDeletedNotesModel : public QObject
{
    Q_OBJECT

private:
    // Four notes, deleted in the order Milk, Team meeting, Lunch, Street (newest last).
    void fill(NoteStore &store)
    {
        store.loadNotes();
        store.addNote(QStringLiteral("Team meeting"), QStringLiteral("agenda"), Category::work());
        store.addNote(QStringLiteral("Lunch"), QStringLiteral("meeting at noon"), Category::personal());
        store.addNote(QStringLiteral("Milk"), QStringLiteral("buy"), Category::personal());
        store.addNote(QStringLiteral("Street"), QStringLiteral("Hauptstraße"), Category::other());
        store.addNote(QStringLiteral("Kept"), QStringLiteral("stays"), Category::ideas());
        // The order here decides the expected rows everywhere below. "Kept" stays undeleted so
        // that changesMoveRows() still has a note to delete.
        deleteTitled(store, { "Milk", "Team meeting", "Lunch", "Street" });
    }

private slots:
    void orderAndSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("newest deletion first") << QString() << QStringList { "Street", "Lunch", "Team meeting", "Milk" };
        // "Team meeting" matches by its title, "Lunch" only by its body, "meeting at noon".
        QTest::newRow("title or body, any case") << QStringLiteral("MEET") << QStringList { "Lunch", "Team meeting" };
        // The query must not be trimmed: as an empty query it would list all four notes. Only
        // these two have a space in title or body.
        QTest::newRow("one space is a search") << QStringLiteral(" ") << QStringList { "Lunch", "Team meeting" };
        // Full case folding turns "ß" into "ss", so "STRASSE" is found in "Hauptstraße";
        // lowercasing alone would keep the "ß" and miss it.
        QTest::newRow("folded as home folds") << QStringLiteral("STRASSE") << QStringList { "Street" };
        QTest::newRow("nothing") << QStringLiteral("zzz") << QStringList {};
    }

    void orderAndSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        fill(store);
        DeletedNotesModel model;
        // Attached before setStore(), so the tester also checks the empty model and the signals of
        // the first fill.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        model.setQuery(query);
        QCOMPARE(titles(model), expected);
        QCOMPARE(model.count(), expected.size());
        // Narrowing and widening again lists the same rows as a fresh model.
        model.setQuery(QString());
        model.setQuery(query);
        QCOMPARE(titles(model), expected);
    }

    // Changes of Recently Deleted reach the model as row inserts and removals, never as a
    // reset, so a view keeps its rows (and the keyboard its place).
    void changesMoveRows_data()
    {
        QTest::addColumn<QString>("query");
        // A verb, a space and a title, or just "all".
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("a delete comes first") << QString() << "delete Kept"
                                              << QStringList { "Kept", "Street", "Lunch", "Team meeting", "Milk" } << 1 << 0;
        QTest::newRow("a delete the search hides") << "meet" << "delete Kept"
                                                   << QStringList { "Lunch", "Team meeting" } << 0 << 0;
        QTest::newRow("restore") << QString() << "restore Lunch" << QStringList { "Street", "Team meeting", "Milk" } << 0 << 1;
        QTest::newRow("restore under a search") << "meet" << "restore Team meeting" << QStringList { "Lunch" } << 0 << 1;
        QTest::newRow("delete forever") << QString() << "forever Milk" << QStringList { "Street", "Lunch", "Team meeting" }
                                        << 0 << 1;
        // The store drops four notes, but only the two rows that "meet" lets through can be
        // removed from the model.
        QTest::newRow("delete all") << "meet" << "all" << QStringList {} << 0 << 2;
    }

    void changesMoveRows()
    {
        QFETCH(QString, query);
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        fill(store);
        DeletedNotesModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(&store);
        model.setQuery(query);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy counts(&model, &DeletedNotesModel::countChanged);

        // Takes everything after the first space, so "restore Team meeting" gives "Team meeting";
        // "all" gives an empty title, which its branch does not use.
        const QString title = change.section(QLatin1Char(' '), 1);
        if (change.startsWith(QLatin1String("delete ")))
            deleteTitled(store, { title });
        else if (change.startsWith(QLatin1String("restore ")))
            QVERIFY(store.restoreDeleted(deletedId(store, title)) >= 0);
        else if (change.startsWith(QLatin1String("forever ")))
            QVERIFY(store.deleteForever(deletedId(store, title)));
        else
            QCOMPARE(store.deleteAllForever(), 4);

        QCOMPARE(titles(model), expected);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(inserts.count(), inserted);
        // Only asks whether removals were signalled, since the model may report them in one range
        // or several. The loop below adds up the rows: first and last are inclusive, so one signal
        // for rows 0 to 1 counts 2, as do two signals of one row each.
        QCOMPARE(removals.count() > 0, removed > 0);
        int rowsRemoved = 0;
        for (const QList<QVariant> &args : removals)
            rowsRemoved += args.at(2).toInt() - args.at(1).toInt() + 1;
        QCOMPARE(rowsRemoved, removed);
        // countChanged must come when visible rows changed and stay silent when the search hides
        // the change.
        QCOMPARE(counts.isEmpty(), inserted == 0 && removed == 0);
        // The rows still read the right notes.
        for (int row = 0; row < model.count(); ++row)
            QCOMPARE(model.get(row).value<DeletedNote>().note.title, expected[row]);
    }

    // Recently Deleted is read when the model is given the store, not before.
    void readsWhenGivenAStore()
    {
        TemporaryDefaults defaults;
        defaults.store().setData(QString::fromLatin1(NoteStore::recentlyDeletedKey), QByteArrayLiteral("[{\"broken"));
        NoteStore store(defaults.store());
        DeletedNotesModel model;
        // The broken JSON serves as a probe: the flag can only turn true once something has tried
        // to read it.
        QVERIFY(!store.recentlyDeletedUnreadable());
        model.setStore(&store);
        QVERIFY(store.recentlyDeletedUnreadable());
        QCOMPARE(model.count(), 0);
    }

    // Days left go by the store's clock and follow a change of how long notes are kept.
    void daysLeft()
    {
        TemporaryDefaults defaults;
        NoteStore store(defaults.store());
        QDateTime now = QDateTime(QDate(2026, 1, 10), QTime(12, 0), Qt::UTC);
        // The lambda holds now by reference, so assigning to now later moves the store's clock.
        store.setClock([&now] { return now; });
        store.loadNotes();
        store.addNote(QStringLiteral("One"), QStringLiteral("1"), Category::work());
        deleteTitled(store, { "One" });
        now = now.addDays(5);
        DeletedNotesModel model;
        model.setStore(&store);
        const QModelIndex first = model.index(0);
        // Five of 30 days have passed, which leaves 25. Keeping notes for 7 days leaves 7 - 5 = 2.
        QCOMPARE(model.data(first, DeletedNotesModel::DaysLeftRole).toInt(), 25);
        QCOMPARE(model.data(first, DeletedNotesModel::ExcerptRole).toString(), QStringLiteral("1"));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        store.setRetentionDays(7);
        // The change must arrive as dataChanged, not as moved rows or a reset, or the index in
        // first could no longer be used below.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.data(first, DeletedNotesModel::DaysLeftRole).toInt(), 2);
        store.setRetentionDays(0);
        // With 0 days the role gives the fixed value -1, not 0 - 5 = -5.
        QCOMPARE(model.data(first, DeletedNotesModel::DaysLeftRole).toInt(), -1);
    }
};

QTEST_MAIN(TestDeletedNotesModel)

#include "tst_deletednotesmodel.moc"
