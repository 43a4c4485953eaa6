// Bringing notes in: the backup file read back, and the merge of what an import read into the
// lists (what is skipped, what is added, how categories are matched), in one transaction.
#include "backupform.h"
#include "faultinjection.h"
#include "notestore.h"
#include "testsupport.h"

#include <QSignalSpy>

namespace {

// Fixed ids, so a row can build a note that clashes on purpose with one already stored. They must
// stay distinct, because idA and idB tell the two notes of Filled apart.
const QUuid idA = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));
const QUuid idB = QUuid::fromString(QStringLiteral("{22222222-2222-4222-8222-222222222222}"));
const QUuid workId = QUuid::fromString(QStringLiteral("{33333333-3333-4333-8333-333333333333}"));
// Carries workId although its name is Travel; the built-in work category is a separate thing. It
// must stay below workId, since constants of one source file are initialised in the order they are
// written.
const CustomCategory travel(workId, QStringLiteral("Travel"), QStringLiteral("airplane"), Color::fromHex(QStringLiteral("#336699")));

QStringList titlesOf(const QList<Note> &notes)
{
    QStringList titles;
    for (const Note &n : notes)
        titles << n.title;
    return titles;
}

// Built-ins appear under their case key and custom categories under their name, so the expected
// lists do not depend on the display language. A custom category named work would look the same as
// the built-in one here.
QStringList namesOf(const QList<Category> &categories)
{
    QStringList names;
    for (const Category &c : categories)
        names << (c.isCustom() ? c.customCategory().name : QString::fromLatin1(Category::caseKey(c.kind())));
    return names;
}

// A store with two notes, one in a custom category, one deleted note and one earlier version.
struct Filled
{
    // Declared before the store because members are built in this order and destroyed in reverse:
    // the store is opened on what temp provides and goes away before it.
    TemporaryDefaults temp;
    NoteStore store { temp.store() };

    Filled()
    {
        store.setClock([] { return QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC); });
        store.addCategory(Category::custom(travel));
        store.restoreNote(Note(idA, QStringLiteral("Buy milk"), QStringLiteral("and eggs"), Category::work()), 0);
        store.restoreNote(Note(idB, QStringLiteral("Lisbon"), QStringLiteral("tram 28"), Category::custom(travel)), 1);
        // The third note sits at index 2 only until the next line deletes it, so two notes stay in
        // the list and one moves to the recently deleted.
        store.addNote(QStringLiteral("Gone"), QStringLiteral("bye"), Category::ideas());
        store.deleteNote({ 2 });
        // Changing the title leaves the old text behind as the one earlier version of idA, titled
        // Buy milk, which the round trip counts and reads back.
        store.updateNote(idA, QStringLiteral("Buy oat milk"), QStringLiteral("and eggs"), Category::work());
    }
};

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FaultyVfs::install(); }
    // Runs after each test and each data row, also after a failed check, so a write failure
    // switched on by one of them cannot spill into the next.
    void cleanup() { FaultyVfs::failWrites(SQLITE_OK); }

    void test_backupRoundTripIntoAnEmptyStore()
    {
        Filled filled;
        // Only the versions of idA are put in, since idB was never edited. The size check below
        // guards the set-up: without a version the later version checks would prove nothing.
        BackupForm::Backup backup { filled.store.categories(), filled.store.notes(), filled.store.recentlyDeleted(),
                                    filled.store.versionsOf(idA), QDateTime::currentDateTimeUtc() };
        QCOMPARE(backup.versions.size(), 1);
        const QByteArray bytes = BackupForm::encode(backup);
        QVERIFY(BackupForm::looksLikeBackup(bytes));
        QVERIFY(bytes.startsWith("{\"format\":\"plovi-notes-backup\",\"version\":1,\"exportedAt\":\""));

        ImportSet set;
        QVERIFY(BackupForm::read(bytes, QStringLiteral("backup.json"), set));
        QCOMPARE(set.unreadable, 0);

        // Outlives the block below, in which the importing store is destroyed, so the second store
        // can only get the data from disk.
        TemporaryDefaults temp;
        {
            NoteStore store(temp.store());
            const NoteStore::ImportOutcome outcome = store.importSet(set);
            QVERIFY(outcome.saved);
            QCOMPARE(outcome.notes, 2);
            // The backup was given the built-in categories too, but only Travel is new to an empty
            // store, hence 1.
            QCOMPARE(outcome.categories, 1);
            QCOMPARE(outcome.alreadyThere, 0);
        }
        // Read back from the file by a new store: ids, texts, categories and order.
        NoteStore again(temp.store());
        again.loadNotes();
        again.loadCategories();
        QCOMPARE(again.notes().size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(again.notes()[i].id, filled.store.notes()[i].id);
            QCOMPARE(again.notes()[i].title, filled.store.notes()[i].title);
            QCOMPARE(again.notes()[i].content, filled.store.notes()[i].content);
            QCOMPARE(again.notes()[i].category, filled.store.notes()[i].category);
        }
        QCOMPARE(again.categories(), filled.store.categories());
        QCOMPARE(titlesOf({ again.recentlyDeleted()[0].note }), QStringList { QStringLiteral("Gone") });
        QCOMPARE(again.recentlyDeleted()[0].deletedAt, filled.store.recentlyDeleted()[0].deletedAt);
        const QList<NoteVersion> versions = again.versionsOf(idA);
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions[0].note.title, QStringLiteral("Buy milk"));

        // The same backup again adds nothing: every note is already there.
        const NoteStore::ImportOutcome twice = again.importSet(set);
        QVERIFY(twice.saved);
        QCOMPARE(twice.notes, 0);
        QCOMPARE(twice.categories, 0);
        QCOMPARE(twice.alreadyThere, 2);
        QCOMPARE(again.recentlyDeleted().size(), 1);
        QCOMPARE(again.versionsOf(idA).size(), 1);
    }

    void test_mergeRule_data()
    {
        QTest::addColumn<Note>("imported");
        QTest::addColumn<QStringList>("titles"); // the list afterwards
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("alreadyThere");
        QTest::addColumn<bool>("keepsId");
        QTest::addColumn<QString>("category"); // of the last note: case key or custom name
        QTest::addColumn<QStringList>("categories"); // the category list afterwards

        const QStringList before { QStringLiteral("Buy oat milk"), QStringLiteral("Lisbon") };
        const QStringList builtInsAndTravel { "personal", "work", "ideas", "other", "Travel" };
        // Nothing is added here, so the test skips its checks of the last note, and the keepsId
        // and category values of this row are not used.
        QTest::newRow("same id, same content: skipped")
            << Note(idA, "Buy oat milk", "and eggs", Category::work()) << before << 0 << 1 << true << "work"
            << builtInsAndTravel;
        // The content differs, so both notes stay: the stored one keeps idA and the imported one
        // goes in under another id. Equal titles in the list are allowed.
        QTest::newRow("same id, other body: added under a new id")
            << Note(idA, "Buy oat milk", "and bread", Category::work()) << before + QStringList { "Buy oat milk" }
            << 1 << 0 << false << "work" << builtInsAndTravel;
        QTest::newRow("same id, other category: added")
            << Note(idA, "Buy oat milk", "and eggs", Category::ideas()) << before + QStringList { "Buy oat milk" }
            << 1 << 0 << false << "ideas" << builtInsAndTravel;
        QTest::newRow("new id: kept")
            << Note(QUuid::createUuid(), "Fresh", "", Category::personal()) << before + QStringList { "Fresh" } << 1
            << 0 << true << "personal" << builtInsAndTravel;
        QTest::newRow("no id: a fresh one")
            << Note(QUuid(), "Plain", "text", Category::other()) << before + QStringList { "Plain" } << 1 << 0 << false
            << "other" << builtInsAndTravel;
        // The id decides before the name does: Reisen with workId becomes the stored Travel, whose
        // name stays as it was, and no sixth category appears.
        QTest::newRow("category by id, whatever its name")
            << Note(QUuid(), "Porto", "", Category::custom(CustomCategory(workId, "Reisen", "car", Color())))
            << before + QStringList { "Porto" } << 1 << 0 << false << "Travel" << builtInsAndTravel;
        QTest::newRow("category by name, case folded")
            << Note(QUuid(), "Porto", "", ImportSet::named(QStringLiteral("TRAVEL"))) << before + QStringList { "Porto" }
            << 1 << 0 << false << "Travel" << builtInsAndTravel;
        // No language is selected in this test, so the Russian name has to match whatever language
        // is in use.
        QTest::newRow("built-in by its Russian name")
            << Note(QUuid(), "Идея", "", ImportSet::named(QStringLiteral("идеи"))) << before + QStringList { "Идея" }
            << 1 << 0 << false << "ideas" << builtInsAndTravel;
        QTest::newRow("built-in by its Chinese name")
            << Note(QUuid(), "工作", "", ImportSet::named(QStringLiteral("工作"))) << before + QStringList { "工作" } << 1
            << 0 << false << "work" << builtInsAndTravel;
        QTest::newRow("built-in by its English name")
            << Note(QUuid(), "x", "", ImportSet::named(QStringLiteral("personal"))) << before + QStringList { "x" } << 1
            << 0 << false << "personal" << builtInsAndTravel;
        QTest::newRow("an unknown name adds a category")
            << Note(QUuid(), "Café", "", ImportSet::named(QStringLiteral("Cafe\u0301s")))
            << before + QStringList { "Café" } << 1 << 0 << false << "Cafe\u0301s"
            << builtInsAndTravel + QStringList { "Cafe\u0301s" };
        // Here the category is already in the base store in its decomposed form. The composed
        // U+00E9 has to find it, so the list does not grow and the stored spelling stays.
        QTest::newRow("composed and decomposed names are one category")
            << Note(QUuid(), "x", "", ImportSet::named(QStringLiteral("Caf\u00e9s"))) << before + QStringList { "x" }
            << 1 << 0 << false << "Cafe\u0301s" << builtInsAndTravel + QStringList { "Cafe\u0301s" };
    }
    // Works in two imports: the first copies the categories and notes of Filled into an empty
    // store, the second brings in the one note of the row. Only the outcome of the second is
    // compared with the columns.
    void test_mergeRule()
    {
        QFETCH(Note, imported);
        Filled filled;
        // A category added by an earlier import, to match the last two rows against.
        filled.store.addCategory(ImportSet::named(QStringLiteral("Cafe\u0301s")));
        QList<Category> categories = filled.store.categories();
        // The string must equal the name of the last row; renaming the row means changing it here
        // too. categories is a copy, so the removal leaves the filled store alone.
        if (QTest::currentDataTag() != QByteArray("composed and decomposed names are one category"))
            categories.removeLast();
        ImportSet set;
        set.notes = { imported };
        // Without the extra category for every row but the last.
        TemporaryDefaults temp;
        NoteStore store(temp.store());
        ImportSet base;
        base.categories = categories;
        base.notes = filled.store.notes();
        QVERIFY(store.importSet(base).saved);

        const NoteStore::ImportOutcome outcome = store.importSet(set);
        QVERIFY(outcome.saved);
        QTEST(titlesOf(store.notes()), "titles");
        QTEST(outcome.notes, "added");
        QTEST(outcome.alreadyThere, "alreadyThere");
        QFETCH(bool, keepsId);
        if (outcome.notes > 0) {
            QCOMPARE(store.notes().last().id == imported.id, keepsId);
            QVERIFY(!store.notes().last().id.isNull());
            const Category c = store.notes().last().category;
            QTEST(c.isCustom() ? c.customCategory().name : QString::fromLatin1(Category::caseKey(c.kind())), "category");
        }
        QTEST(namesOf(store.categories()), "categories");
        // Ids stay unique.
        QSet<QUuid> ids;
        for (const Note &n : store.notes())
            ids.insert(n.id);
        QCOMPARE(ids.size(), store.notes().size());
        // And what is in memory is what is stored.
        NoteStore again(temp.store());
        again.loadNotes();
        again.loadCategories();
        QCOMPARE(titlesOf(again.notes()), titlesOf(store.notes()));
        QCOMPARE(again.categories(), store.categories());
    }

    // An import that comes before the lists were loaded (a drop or the command line at start)
    // adds to what is stored, never writes over it.
    void test_importBeforeLoadKeepsWhatIsStored()
    {
        Filled filled;
        // Opened on the file that Filled has already written, and deliberately without loadNotes
        // or loadCategories, so importSet has to find the stored lists itself.
        NoteStore fresh(filled.temp.store());
        ImportSet set;
        set.notes = { Note(QUuid(), "Pancakes", "", ImportSet::named("travel")) };
        const NoteStore::ImportOutcome outcome = fresh.importSet(set);
        QVERIFY(outcome.saved);
        // Zero shows that the stored categories were taken into account as well: the name travel
        // matched Travel instead of making a new one.
        QCOMPARE(outcome.categories, 0);
        QCOMPARE(titlesOf(fresh.notes()), (QStringList { "Buy oat milk", "Lisbon", "Pancakes" }));
        NoteStore again(filled.temp.store());
        again.loadNotes();
        again.loadCategories();
        QCOMPARE(titlesOf(again.notes()), titlesOf(fresh.notes()));
        // Four built-ins and Travel.
        QCOMPARE(again.categories().size(), 5);
    }

    // A note that comes back under a fresh id (its id was taken by other content) brings its
    // earlier versions along; the note that had the id keeps its own.
    void test_versionsFollowANoteGivenAFreshId()
    {
        Filled filled;
        ImportSet set;
        set.notes = { Note(idA, "Other text", "", Category::work()) };
        const QDateTime savedAt(QDate(2026, 11, 1), QTime(8, 0), Qt::UTC);
        // The version names idA, as the imported note does. When that note gets a fresh id, the
        // version has to move with it, or it would end up in the history of the stored note.
        set.versions = { NoteVersion { QString(), savedAt, Note(idA, "Older other text", "", Category::work()), true } };
        const qsizetype before = filled.store.versionsOf(idA).size();
        const NoteStore::ImportOutcome outcome = filled.store.importSet(set);
        QVERIFY(outcome.saved);
        QCOMPARE(outcome.notes, 1);
        const QUuid fresh = filled.store.notes().last().id;
        QVERIFY(fresh != idA);
        QCOMPARE(filled.store.versionsOf(idA).size(), before);
        const QList<NoteVersion> moved = filled.store.versionsOf(fresh);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0].note.title, QStringLiteral("Older other text"));
    }

    void test_anAddedCategoryGetsTheDefaultLook()
    {
        TemporaryDefaults temp;
        NoteStore store(temp.store());
        ImportSet set;
        // Two spellings of one unknown name: the first creates the category and gives it its
        // spelling, the second has to find it although it was created by the same import.
        set.notes = { Note(QUuid(), "a", "", ImportSet::named("Recipes")), Note(QUuid(), "b", "", ImportSet::named("recipes")) };
        const NoteStore::ImportOutcome outcome = store.importSet(set);
        QCOMPARE(outcome.categories, 1);
        const CustomCategory added = store.categories().last().customCategory();
        QCOMPARE(added.name, QStringLiteral("Recipes"));
        QCOMPARE(added.icon, QString::fromLatin1(NoteStore::importedCategoryIcon));
        QCOMPARE(added.color.toHex(), Color::standardBlue().toHex());
        QVERIFY(!added.id.isNull());
        QCOMPARE(store.notes()[1].category, store.categories().last());
    }

    // A transaction that does not commit keeps nothing of the import, in memory or on disk.
    void test_anImportThatCannotBeSavedLeavesNothing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("merge") << false;
        QTest::newRow("replace") << true;
    }
    void test_anImportThatCannotBeSavedLeavesNothing()
    {
        QFETCH(bool, replace);
        Filled filled;
        const QList<Note> notesBefore = filled.store.notes();
        const QList<Category> categoriesBefore = filled.store.categories();
        const qsizetype deletedBefore = filled.store.recentlyDeleted().size();
        ImportSet set;
        // Brings a note, a new category and a deleted note, so each of the three lists has
        // something to take back.
        set.notes = { Note(QUuid(), "New", "", ImportSet::named("Brand new")) };
        set.deleted = { DeletedNote { Note(QUuid::createUuid(), "Old", "", Category::other()),
                                      QDateTime::currentDateTimeUtc(), 0 } };
        QSignalSpy reset(&filled.store, &NoteStore::notesChanged);
        FaultyVfs::failWrites(SQLITE_FULL);
        const NoteStore::ImportOutcome outcome = replace ? filled.store.replaceWith(set) : filled.store.importSet(set);
        // Writes work again before the checks, so what follows looks at the state after the
        // failure and not at a store that still fails.
        FaultyVfs::failWrites(SQLITE_OK);
        QVERIFY(!outcome.saved);
        QCOMPARE(outcome.notes, 0);
        QCOMPARE(titlesOf(filled.store.notes()), titlesOf(notesBefore));
        QCOMPARE(filled.store.categories(), categoriesBefore);
        QCOMPARE(filled.store.recentlyDeleted().size(), deletedBefore);
        QVERIFY(!filled.store.hasUnsavedChanges());
        QVERIFY(reset.count() >= 2); // shown, then taken back

        NoteStore again(filled.temp.store());
        again.loadNotes();
        again.loadCategories();
        QCOMPARE(titlesOf(again.notes()), titlesOf(notesBefore));
        QCOMPARE(again.categories(), categoriesBefore);
        QCOMPARE(again.recentlyDeleted().size(), deletedBefore);
    }

    void test_replaceWithPutsTheImportInPlaceOfEverything()
    {
        Filled filled;
        ImportSet set;
        set.categories = { Category::custom(travel) };
        // idB comes with a body other than the stored one. A merge would give it a fresh id, but
        // with the old lists gone there is nothing to clash with and it keeps idB.
        set.notes = { Note(idB, "Lisbon", "tram 15", Category::custom(travel)), Note(QUuid(), "Second", "", Category::ideas()) };
        const NoteStore::ImportOutcome outcome = filled.store.replaceWith(set);
        QVERIFY(outcome.saved);
        QCOMPARE(outcome.notes, 2);
        QCOMPARE(titlesOf(filled.store.notes()), (QStringList { "Lisbon", "Second" }));
        QCOMPARE(filled.store.notes()[0].id, idB);
        QCOMPARE(namesOf(filled.store.categories()), (QStringList { "personal", "work", "ideas", "other", "Travel" }));
        NoteStore again(filled.temp.store());
        again.loadNotes();
        QCOMPARE(titlesOf(again.notes()), titlesOf(filled.store.notes()));
        QCOMPARE(again.notes()[0].content, QStringLiteral("tram 15"));
    }

    void test_badBackups_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("unreadable");
        const QByteArray head = "{\"format\":\"plovi-notes-backup\",\"version\":1";
        const QByteArray note = "{\"id\":\"11111111-1111-4111-8111-111111111111\",\"title\":\"t\",\"content\":\"c\","
                                "\"category\":{\"work\":{}}}";
        QTest::newRow("empty") << QByteArray() << false << 0 << 0;
        QTest::newRow("not JSON") << QByteArray("hello") << false << 0 << 0;
        QTest::newRow("another format") << QByteArray("{\"format\":\"other\",\"notes\":[]}") << false << 0 << 0;
        // A complete note before the break does not count: a text that ends early is refused as a
        // whole, with 0 notes.
        QTest::newRow("cut short") << head + ",\"notes\":[" + note << false << 0 << 0;
        QTest::newRow("invalid UTF-8") << head + ",\"notes\":[{\"id\":\"\xff\xfe\"}]}" << false << 0 << 0;
        QTest::newRow("nested 100,000 deep")
            << head + ",\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}" << false << 0 << 0;
        // A higher version number and an unknown key do not stop the reading, so the known parts
        // still come in.
        QTest::newRow("a later version with unknown keys")
            << QByteArray("{\"format\":\"plovi-notes-backup\",\"version\":7,\"tags\":[1],\"notes\":[") + note + "]}"
            << true << 1 << 0;
        // Both good notes carry the same id and both are read, since sorting out duplicates is
        // left to the merge.
        QTest::newRow("one bad note among good ones")
            << head + ",\"notes\":[" + note + ",{\"id\":\"x\"}," + note + "]}" << true << 2 << 1;
        // A notes value of the wrong type counts as one unreadable item, while the backup itself
        // still reads.
        QTest::newRow("notes not a list") << head + ",\"notes\":\"no\"}" << true << 0 << 1;
        // Both 7 and the empty object are unreadable, giving 2 of each. Positions count from 1
        // over all entries, so the 7 is note 2 in the message.
        QTest::newRow("a number among the notes") << head + ",\"notes\":[" + note + ",7," + note + ",{}]}" << true << 2 << 2;
        QTest::newRow("no lists at all") << head + "}" << true << 0 << 0;
    }
    void test_badBackups()
    {
        QFETCH(QByteArray, bytes);
        ImportSet set;
        QTEST(BackupForm::read(bytes, QStringLiteral("b.json"), set), "read");
        // The cast is needed because QTEST compares with a column of exactly the same type, and
        // size() returns qsizetype.
        QTEST(int(set.notes.size()), "notes");
        QTEST(set.unreadable, "unreadable");
        if (set.unreadable > 0)
            QVERIFY(set.firstUnreadable.startsWith(QStringLiteral("b.json, ")));
        if (QTest::currentDataTag() == QByteArray("a number among the notes"))
            QCOMPARE(set.firstUnreadable, QStringLiteral("b.json, note 2"));
    }
};

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
