// Changing and removing custom categories: every note of the category follows, in memory and
// in the store, in the one transaction that changes the list; names stay unique.
#include "faultinjection.h"
#include "notestore.h"
#include "testsupport.h"

namespace {

// Shared by all tests in the program. The id is made once, at start-up, so stores filled by
// different tests and stores opened again all refer to the same category.
const CustomCategory travel(QStringLiteral("Travel"), QStringLiteral("airplane"), Color::standardGreen());
const CustomCategory recipes(QStringLiteral("Recipes"), QStringLiteral("fork.knife"), Color::standardOrange());

// 10,000 notes, every third in Travel, the others in Work; and the two custom categories.
void fill(NoteStore &store)
{
    store.addCategory(Category::custom(travel));
    store.addCategory(Category::custom(recipes));
    ImportSet set;
    // The multiples of 3 from 0 to 9999 number 3334, which leaves 6666 notes in Work. The tests
    // below rely on both counts.
    for (int i = 0; i < 10000; ++i)
        set.notes.append(Note(QStringLiteral("n%1").arg(i), QString(), i % 3 == 0 ? Category::custom(travel) : Category::work()));
    // On failure this returns from fill only. The calling test is marked as failed but carries on.
    QVERIFY(store.importSet(set).saved);
}

// Compares whole categories, not ids, so a note that still carries the old name, icon or colour
// after a rename isn't counted.
int countIn(const QList<Note> &notes, const Category &category)
{
    return int(std::count_if(notes.cbegin(), notes.cend(), [&](const Note &n) { return n.category == category; }));
}

} // namespace

// Each test opens a NoteStore at the path given by its own TemporaryDefaults, changes or removes
// Travel, and checks the result code together with the lists in memory. Two of the tests then open
// a second store at the same path to see what was written.
class TestCategoryEdit : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test, so the faulty file layer is in place before any store is
    // opened.
    void initTestCase() { FaultyVfs::install(); }
    // Runs after a failed check too, so a simulated write error can't leak into the next test.
    void cleanup() { FaultyVfs::failWrites(SQLITE_OK); }

    void changeAndRemove_data()
    {
        QTest::addColumn<QString>("action"); // rename, delete-to-other, delete-to-recipes, delete-to-itself
        // Four built-in categories and two custom ones make 6, and a deletion leaves 5.
        QTest::addColumn<int>("categoriesAfter");
        QTest::newRow("rename, new icon and colour") << "rename" << 6;
        QTest::newRow("delete: notes to Other") << "delete-to-other" << 5;
        QTest::newRow("delete: notes to another custom category") << "delete-to-recipes" << 5;
        QTest::newRow("delete: notes sent to the category itself go to Other") << "delete-to-itself" << 5;
    }
    void changeAndRemove()
    {
        QFETCH(QString, action);
        TemporaryDefaults temp;
        NoteStore store(temp.store());
        fill(store);
        QCOMPARE(store.notesInCategory(travel.id), 3334);
        Category expected;
        NoteStore::CategoryChange result;
        if (action == QLatin1String("rename")) {
            // The expected category keeps the id of Travel and has the trimmed name, although the
            // call below passes "Trips" with spaces around it.
            expected = Category::custom(CustomCategory(travel.id, QStringLiteral("Trips"), QStringLiteral("car"),
                                                       Color::fromHex(QStringLiteral("#336699"))));
            result = store.updateCategory(travel.id, QStringLiteral("  Trips "), QStringLiteral("car"), QColor("#336699"));
        } else {
            expected = action == QLatin1String("delete-to-recipes") ? Category::custom(recipes) : Category::other();
            // Only the delete-to-itself row passes a target that differs from the expected one:
            // notes can't stay in a category that is going away, so they end up in Other.
            result = store.deleteCategory(travel.id, action == QLatin1String("delete-to-itself") ? Category::custom(travel)
                                                                                                 : expected);
        }
        QCOMPARE(result, NoteStore::CategoryChange::Done);
        QTEST(int(store.categories().size()), "categoriesAfter");
        QCOMPARE(countIn(store.notes(), expected), 3334);
        QCOMPARE(store.notesInCategory(travel.id), action == QLatin1String("rename") ? 3334 : 0);
        // On disk, read by a fresh store: the same.
        NoteStore again(temp.store());
        // The first store is still open here, so what this one finds was written by the change
        // itself and not on closing.
        again.loadNotes();
        again.loadCategories();
        QCOMPARE(again.categories(), store.categories());
        QCOMPARE(countIn(again.notes(), expected), 3334);
        QCOMPARE(countIn(again.notes(), Category::work()), 6666);
    }

    void refused_data()
    {
        // Names are compared after trimming and without regard to case, and the category being
        // renamed doesn't count as its own duplicate. So "TRAVEL" is accepted for Travel, while "
        // recipes  " collides with Recipes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<NoteStore::CategoryChange>("result");
        QTest::newRow("the other's name") << "Recipes" << NoteStore::CategoryChange::DuplicateName;
        QTest::newRow("in other case") << "rECIPES" << NoteStore::CategoryChange::DuplicateName;
        QTest::newRow("with spaces around") << " recipes  " << NoteStore::CategoryChange::DuplicateName;
        QTest::newRow("empty") << "   " << NoteStore::CategoryChange::EmptyName;
        QTest::newRow("its own name in other case") << "TRAVEL" << NoteStore::CategoryChange::Done;
    }
    void refused()
    {
        QFETCH(QString, name);
        TemporaryDefaults temp;
        NoteStore store(temp.store());
        store.addCategory(Category::custom(travel));
        store.addCategory(Category::custom(recipes));
        store.addNote(QStringLiteral("Lisbon"), QString(), Category::custom(travel));
        QTEST(store.updateCategory(travel.id, name, travel.icon, travel.color.toQColor()), "result");
        // The accepted row really does rename the category, so the check that nothing changed
        // applies only to the others.
        if (QTest::currentDataTag() != QByteArray("its own name in other case")) {
            // Index 4 is the first place after the four built-in categories, and Travel was added
            // first.
            QCOMPARE(store.categories()[4], Category::custom(travel));
            QCOMPARE(store.notes()[0].category, Category::custom(travel));
        }
        // Built-in categories and unknown ids are not custom categories of the list.
        QCOMPARE(store.updateCategory(Category::work().id(), QStringLiteral("Job"), QString(), QColor()),
                 NoteStore::CategoryChange::NotFound);
        QCOMPARE(store.deleteCategory(QUuid::createUuid()), NoteStore::CategoryChange::NotFound);
    }

    // A change that cannot be saved is taken back whole: list and notes, in memory and on disk.
    void aChangeThatCannotBeSavedIsTakenBack_data()
    {
        QTest::addColumn<bool>("remove");
        QTest::newRow("rename") << false;
        QTest::newRow("delete") << true;
    }
    void aChangeThatCannotBeSavedIsTakenBack()
    {
        QFETCH(bool, remove);
        TemporaryDefaults temp;
        NoteStore store(temp.store());
        fill(store);
        const QList<Category> before = store.categories();
        // Set only after fill, whose import has to succeed. From here on writes fail as they would
        // on a full disk.
        FaultyVfs::failWrites(SQLITE_FULL);
        const NoteStore::CategoryChange result = remove
            ? store.deleteCategory(travel.id)
            : store.updateCategory(travel.id, QStringLiteral("Trips"), travel.icon, travel.color.toQColor());
        // Writes work again before the first check, so the second store opens under normal
        // conditions.
        FaultyVfs::failWrites(SQLITE_OK);
        QCOMPARE(result, NoteStore::CategoryChange::NotSaved);
        QCOMPARE(store.categories(), before);
        QCOMPARE(countIn(store.notes(), Category::custom(travel)), 3334);
        // Taking the change back leaves nothing pending, so the failed edit isn't kept for a later
        // save.
        QVERIFY(!store.hasUnsavedChanges());
        NoteStore again(temp.store());
        again.loadNotes();
        again.loadCategories();
        QCOMPARE(again.categories(), before);
        QCOMPARE(countIn(again.notes(), Category::custom(travel)), 3334);
    }
};

QTEST_GUILESS_MAIN(TestCategoryEdit)
#include "tst_categoryedit.moc"
