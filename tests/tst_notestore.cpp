/*
 * Checks that a NoteStore and the bytes it keeps in a DefaultsStore stay in step while notes are
 * added, changed, deleted, restored, searched, loaded and recovered, also when writes fail or
 * stored bytes do not decode. A typical test puts bytes in the defaults or notes in the store,
 * acts on the store, then compares its list, its signals and the bytes read back without its help.
 * init() gives each test row fresh defaults, and cleanup() drops them and resets the locale that
 * NoteQuery shares between tests. A warning that a step must cause is announced with
 * QTest::ignoreMessage() before that step.
 */
#include "faultinjection.h"
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

// CaseRules is a column type of several data tables, and addColumn() and QFETCH pass their values
// through Qt's meta-type system.
Q_DECLARE_METATYPE(CaseRules)

namespace {
// The tests read and write the defaults directly under these two keys, so they must be the keys
// the store itself uses. Backups of unreadable values get keys that start with the same words,
// such as "notes.unreadable.".
const QString notesKey = QStringLiteral("notes");
const QString categoriesKey = QStringLiteral("categories");

// Keeps order and duplicates, so comparing the result with a list of names checks both the
// positions and the number of notes.
QStringList titles(const QList<Note> &notes)
{
    QStringList result;
    for (const Note &n : notes)
        result << n.title;
    return result;
}
} // namespace

// Qt Test runs the private slots in order of declaration, and a slot with a partner named like it
// plus "_data" once per row of that partner's table. The stores under test are local to their
// slot, so they are gone before cleanup() drops the defaults they refer to.
class TestNoteStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;
    // Usable only between init() and cleanup(); outside them m_defaults is null.
    DefaultsStore &defaults() { return m_defaults->store(); }

    // Decodes what is in the defaults rather than asking a NoteStore, so a change that stayed in
    // memory shows up as a difference. A missing value and one that does not decode both give an
    // empty list; a test that must tell them apart compares the bytes instead.
    QList<Note> storedNotes()
    {
        const auto bytes = defaults().data(notesKey);
        if (!bytes)
            return {};
        // The decoded value is an optional that stays empty when the bytes do not decode, hence
        // value_or().
        auto decoded = StoredForm::decodeNotes(*bytes);
        return decoded.value.value_or(QList<Note> {});
    }

    // A store holding notes titled by `names`, each with body "body of <name>".
    void fill(NoteStore &store, const QStringList &names)
    {
        // Each name is an addNote() of its own, so three names mean three changes and not one
        // change with three notes.
        for (const QString &name : names)
            store.addNote(name, QStringLiteral("body of ") + name, Category::personal());
    }

private slots:
    // Runs once before the first init(), so the fault-injecting file layer is in place before the
    // first defaults are opened.
    void initTestCase() { FaultyVfs::install(); }
    // Runs before each row, not just before each test function, so no row sees what an earlier one
    // stored.
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    void cleanup()
    {
        m_defaults.reset();
        NoteQuery::setLocale(std::nullopt);
    }

    // The built-in categories must be there before anything is loaded, and loading from empty
    // defaults must leave both lists as they were.
    void freshStore()
    {
        NoteStore store(defaults());
        QVERIFY(store.notes().isEmpty());
        QCOMPARE(store.categories(), Category::builtIns());
        store.loadNotes();
        store.loadCategories();
        QVERIFY(store.notes().isEmpty());
        QCOMPARE(store.categories(), Category::builtIns());
        QVERIFY(defaults().keys().isEmpty()); // loading writes nothing
    }

    // Both notes get the same title, content and category, so the ids are the one thing that can
    // tell them apart. The stored list must carry these same ids in the same order.
    void addNoteAppendsAndSaves()
    {
        NoteStore store(defaults());
        // QSignalSpy counts from its construction, so it is made before the first change; the two
        // additions must then give exactly two signals.
        QSignalSpy changed(&store, &NoteStore::notesChanged);
        store.addNote(QStringLiteral("t"), QStringLiteral("c"), Category::work());
        store.addNote(QStringLiteral("t"), QStringLiteral("c"), Category::work());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(store.notes().size(), 2);
        QVERIFY(store.notes()[0].id != store.notes()[1].id);
        const QList<Note> stored = storedNotes();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0].id, store.notes()[0].id);
        QCOMPARE(stored[1].id, store.notes()[1].id);
        QCOMPARE(stored[1].category, Category::work());
    }

    // The stored list holds the built-ins as well as the added category: four built-ins and
    // "Garden" make five, with the new one at index 4.
    void addCategoryAppendsAfterBuiltIns()
    {
        NoteStore store(defaults());
        QSignalSpy changed(&store, &NoteStore::categoriesChanged);
        const Category garden = Category::custom(CustomCategory(QStringLiteral("Garden"), QStringLiteral("leaf"), Color(0, 0.5, 0)));
        store.addCategory(garden);
        QCOMPARE(changed.count(), 1);
        const auto stored = StoredForm::decodeCategories(*defaults().data(categoriesKey));
        // Checked first because the lines below dereference the optional value, which is empty
        // when decoding failed.
        QVERIFY(stored.ok());
        QCOMPARE(stored.value->size(), 5);
        QCOMPARE(stored.value->mid(0, 4), Category::builtIns());
        QCOMPARE(stored.value->at(4).id(), garden.id());

        // A second store on the same defaults knows nothing of the first one's memory, so the
        // category it shows has come from the stored bytes.
        NoteStore next(defaults());
        next.loadCategories();
        QCOMPARE(next.categories().size(), 5);
        QCOMPARE(next.categories().at(4).name(), QStringLiteral("Garden"));
    }

    // The target is an index into the list a, b, c; for -1 the test makes a fresh UUID, which
    // matches none of the three.
    void updateNote_data()
    {
        QTest::addColumn<int>("target"); // -1: an id no note has
        QTest::newRow("second of three") << 1;
        QTest::newRow("unknown id") << -1;
    }
    // An update by a known id changes that note in place, keeping its id and position; an unknown
    // id changes nothing in memory, sends no signal and leaves the stored bytes as they were.
    void updateNote()
    {
        QFETCH(int, target);
        NoteStore store(defaults());
        fill(store, { "a", "b", "c" });
        // Taken by value before the update, so that the old contents are there to compare with
        // afterwards.
        const QList<Note> before = store.notes();
        const QByteArray storedBefore = *defaults().data(notesKey);
        const QUuid id = target < 0 ? QUuid::createUuid() : before[target].id;
        // Made after fill(), so the three additions are not counted and the unknown id can be held
        // to zero signals.
        QSignalSpy changed(&store, &NoteStore::notesChanged);
        store.updateNote(id, QStringLiteral("B"), QString(), Category::ideas());
        if (target < 0) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(titles(store.notes()), QStringList({ "a", "b", "c" }));
            // Compares bytes, not decoded notes, so a rewrite that merely looks the same once
            // decoded would still fail here.
            QCOMPARE(*defaults().data(notesKey), storedBefore);
            return;
        }
        // Asks only for at least one signal, since an update may announce itself more than once;
        // the additions above are held to an exact count.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(titles(store.notes()), QStringList({ "a", "B", "c" }));
        QCOMPARE(store.notes()[1].id, id);
        QCOMPARE(store.notes()[1].content, QString());
        QCOMPARE(store.notes()[1].category, Category::ideas());
        // The neighbour's content is checked too, because titles alone would not show an update
        // that spilled over to another note.
        QCOMPARE(store.notes()[0].content, before[0].content);
        QCOMPARE(titles(storedNotes()), QStringList({ "a", "B", "c" }));
    }

    // Two notes with one id can only come from stored bytes here, so the list is written directly.
    // The titles go from x, x to first, x after the update, then to x after the deletion: both
    // calls act on the first match.
    void updateChangesOnlyTheFirstOfDuplicateIds()
    {
        const QUuid id = QUuid::createUuid();
        const Note twin(id, QStringLiteral("x"), QStringLiteral("y"), Category::work());
        defaults().setData(notesKey, StoredForm::encodeNotes({ twin, twin }));
        NoteStore store(defaults());
        store.loadNotes();
        store.updateNote(id, QStringLiteral("first"), QStringLiteral("y"), Category::work());
        QCOMPARE(titles(store.notes()), QStringList({ "first", "x" }));
        QVERIFY(store.deleteNoteWithId(id));
        QCOMPARE(titles(store.notes()), QStringList({ "x" }));
    }

    // Positions refer to the list a, b, c, d before the deletion. With 0 and 2 given, b and d
    // stay; had the positions been applied one after another to the shrinking list, 2 would have
    // hit d instead of c.
    void deleteNote_data()
    {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("0 and 2 of four") << QList<int> { 0, 2 } << QStringList { "b", "d" };
        QTest::newRow("last") << QList<int> { 3 } << QStringList { "a", "b", "c" };
        QTest::newRow("all") << QList<int> { 3, 1, 0, 2 } << QStringList {};
        // Of 1, 4, -1 and 99 only 1 lies in 0 to 3, so b goes and the rest stays. One bad position
        // must not stop the good ones.
        QTest::newRow("out of range ignored") << QList<int> { 1, 4, -1, 99 } << QStringList { "a", "c", "d" };
        QTest::newRow("only out of range") << QList<int> { 4 } << QStringList { "a", "b", "c", "d" };
        QTest::newRow("empty set") << QList<int> {} << QStringList { "a", "b", "c", "d" };
    }
    void deleteNote()
    {
        QFETCH(QList<int>, positions);
        QFETCH(QStringList, left);
        NoteStore store(defaults());
        fill(store, { "a", "b", "c", "d" });
        // The set drops the order of the row's list, so "3, 1, 0, 2" checks that the result does
        // not depend on it.
        store.deleteNote(QSet<int>(positions.begin(), positions.end()));
        QCOMPARE(titles(store.notes()), left);
        QCOMPARE(titles(storedNotes()), left);
    }

    // A QSet has no defined iteration order, so the list in the signal has to be put in order: 3
    // and 0 go in, and 0, 3 must come out, in a single signal for the whole deletion.
    void deleteSignalsAscendingPositions()
    {
        NoteStore store(defaults());
        fill(store, { "a", "b", "c", "d" });
        QSignalSpy removed(&store, &NoteStore::notesRemoved);
        store.deleteNote({ 3, 0 });
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).value<QList<int>>(), (QList<int> { 0, 3 }));
    }

    // Undo of a delete: the note comes back where it was, whole, and is saved; a note
    // that is still there is not doubled.
    void restoreNote_data()
    {
        // The position counts in the list as it is after the deletion. Without a it is b, c, so 99
        // is brought down to 2 and a ends up last; without c it is a, b, so -5 is brought up to 0
        // and c goes first.
        QTest::addColumn<int>("deleted");
        QTest::addColumn<int>("position");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("first, back to 0") << 0 << 0 << QStringList { "a", "b", "c" };
        QTest::newRow("middle, back to 1") << 1 << 1 << QStringList { "a", "b", "c" };
        QTest::newRow("last, back to 2") << 2 << 2 << QStringList { "a", "b", "c" };
        QTest::newRow("past the end goes last") << 0 << 99 << QStringList { "b", "c", "a" };
        QTest::newRow("negative goes first") << 2 << -5 << QStringList { "c", "a", "b" };
    }
    // Checks a restore from each side: the list, the stored bytes, the signal's position and the
    // count of deleted notes. A second restore of the same note must return false and change
    // nothing.
    void restoreNote()
    {
        QFETCH(int, deleted);
        QFETCH(int, position);
        QFETCH(QStringList, after);
        NoteStore store(defaults());
        // Each note has its own body and category, so a restore that brought back only the title,
        // or another note's fields, would be noticed.
        store.addNote(QStringLiteral("a"), QStringLiteral("body a"), Category::work());
        store.addNote(QStringLiteral("b"), QStringLiteral("body b"), Category::ideas());
        store.addNote(QStringLiteral("c"), QStringLiteral("body c"), Category::other());
        // A copy, not a reference into the list, because the next line removes the note from that
        // list.
        const Note gone = store.notes()[deleted];
        QVERIFY(store.deleteNoteWithId(gone.id));
        QSignalSpy inserted(&store, &NoteStore::noteInserted);
        QCOMPARE(store.deletedCount(), 1);
        QVERIFY(store.restoreNote(gone, position));
        // Back in the list, so no longer in Recently Deleted.
        QCOMPARE(store.deletedCount(), 0);
        QCOMPARE(titles(store.notes()), after);
        QCOMPARE(titles(storedNotes()), after);
        // Asked of the store instead of taken from the row, since a position such as 99 or -5 is
        // not where the note lands.
        const int at = store.indexOfNote(gone.id);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toInt(), at);
        // The same four fields are checked on the note in memory and on the one decoded from the
        // defaults.
        for (const Note &back : { store.notes()[at], storedNotes()[at] }) {
            QCOMPARE(back.id, gone.id);
            QCOMPARE(back.title, gone.title);
            QCOMPARE(back.content, gone.content);
            QCOMPARE(back.category, gone.category);
        }
        QVERIFY(!store.restoreNote(gone, 0));
        QCOMPARE(titles(store.notes()), after);
    }

    // The expected titles stand in the order in which search() adds the notes, since results keep
    // the list's order.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("empty gives all") << "" << QStringList { "Buy milk", "Team meeting", "Work", "Привет", "Straße", "space here", "Σίσυφος" };
        // "Buy milk" matches by its title and "Team meeting" by its body "bring milk".
        QTest::newRow("MILK finds title and body") << "MILK" << QStringList { "Buy milk", "Team meeting" };
        QTest::newRow("MEET") << "MEET" << QStringList { "Team meeting", "Work" };
        // Two of the notes are in the personal category, yet none has the word in its title or
        // body.
        QTest::newRow("category name is not searched") << "personal" << QStringList {};
        // "Work" is found through the space in its body "meeting notes"; a single space is a query
        // like others and is not trimmed to an empty one, which would return the whole list.
        QTest::newRow("one space is searched") << " " << QStringList { "Buy milk", "Team meeting", "Work", "space here" };
        QTest::newRow("cyrillic case-insensitive") << "ПРИВ" << QStringList { "Привет" };
        QTest::newRow("greek final sigma folds") << "ΣΊΣΥΦΟΣ" << QStringList { "Σίσυφος" };
        QTest::newRow("sharp s folds to ss") << "STRASSE" << QStringList { "Straße" };
        QTest::newRow("accents matter") << "sigma" << QStringList {};
        QTest::newRow("no match") << "zzqx" << QStringList {};
        // The emoji lies outside the Basic Multilingual Plane, so the query is a surrogate pair of
        // two UTF-16 units, and it stands only in the body of "Привет".
        QTest::newRow("body of emoji note") << "🙂" << QStringList { "Привет" };
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        NoteStore store(defaults());
        store.addNote(QStringLiteral("Buy milk"), QStringLiteral("2 litres"), Category::personal());
        store.addNote(QStringLiteral("Team meeting"), QStringLiteral("bring milk"), Category::work());
        store.addNote(QStringLiteral("Work"), QStringLiteral("meeting notes"), Category::personal());
        store.addNote(QStringLiteral("Привет"), QStringLiteral("🙂"), Category::ideas());
        store.addNote(QStringLiteral("Straße"), QStringLiteral(""), Category::other());
        store.addNote(QStringLiteral("space here"), QStringLiteral(""), Category::other());
        store.addNote(QStringLiteral("Σίσυφος"), QStringLiteral(""), Category::other());
        QCOMPARE(titles(store.searchNotes(query)), found);
        // The two ways to search must agree at least on the number of hits.
        QCOMPARE(store.searchPositions(query).size(), found.size());
    }

    // Folding takes shortcuts for common text; they must give what the plain definition
    // gives (decompose, drop a dot above that sits on an i, fold case fully by the locale's
    // rules, compose), for every UTF-16 unit alone and in random mixes of units that
    // compose, decompose, fold to several units, fold by the Turkic rules or lie outside the
    // Basic Multilingual Plane.
    void foldAgreesWithFullFoldingAndComposing_data()
    {
        QTest::addColumn<bool>("mixes");
        QTest::addColumn<CaseRules>("rules");
        QTest::newRow("every unit alone") << false << CaseRules::Unicode;
        QTest::newRow("random mixes") << true << CaseRules::Unicode;
        QTest::newRow("every unit alone, Turkic") << false << CaseRules::Turkic;
        QTest::newRow("random mixes, Turkic") << true << CaseRules::Turkic;
    }
    // Compares NoteQuery::fold() with a slow reference built from ICU calls, first for single
    // units and then for random mixes. Both case rules go through the same code.
    void foldAgreesWithFullFoldingAndComposing()
    {
        QFETCH(bool, mixes);
        QFETCH(CaseRules, rules);
        // Folds by the plain steps: decompose to NFD, work on code points to drop the dots, turn
        // back into UTF-16, fold case, compose to NFC. The order matters, because İ shows its
        // separate dot only once it is decomposed.
        const auto reference = [rules](const QString &text) {
            // One status serves the whole chain. ICU functions do nothing once it holds an error,
            // so a single check at the end covers each step.
            UErrorCode status = U_ZERO_ERROR;
            const auto normalize = [&](const UNormalizer2 *normalizer, const QString &in) {
                // The buffer has to hold the decomposed text: eight units get 8 * 4 + 8 = 40. Were
                // it too small, ICU would set an overflow error and the result would become
                // "<error>".
                QString out(in.size() * 4 + 8, Qt::Uninitialized);
                out.resize(unorm2_normalize(normalizer, reinterpret_cast<const UChar *>(in.constData()),
                                            int32_t(in.size()), reinterpret_cast<UChar *>(out.data()),
                                            int32_t(out.size()), &status));
                return out;
            };
            QList<uint> decomposed = normalize(unorm2_getNFDInstance(&status), text).toUcs4();
            for (qsizetype k = 0; k < decomposed.size(); ++k) {
                // U+0307 is the combining dot above; the other code points need no treatment
                // before case folding.
                if (decomposed[k] != 0x0307)
                    continue;
                qsizetype base = k - 1;
                while (base >= 0 && u_getCombiningClass(UChar32(decomposed[base])) != 0
                       && u_getCombiningClass(UChar32(decomposed[base])) != 230)
                    --base;
                if (base >= 0 && (decomposed[base] == 'i' || decomposed[base] == 'I' || decomposed[base] == 0x0131)) {
                    decomposed[base] = 'i';
                    // k steps back with the removal, so the loop's increment lands on the element
                    // that moved into the gap. A second dot right after the first is thus looked
                    // at as well, not skipped.
                    decomposed.removeAt(k--);
                }
            }
            QString dotless; // not by QString::fromUcs4(), which drops a leading U+FEFF
            for (const uint c : std::as_const(decomposed)) {
                // Code points above U+FFFF take two UTF-16 units; the high surrogate goes in here,
                // and the line below adds the low one.
                if (QChar::requiresSurrogates(c))
                    dotless += QChar(QChar::highSurrogate(c));
                dotless += QChar(QChar::requiresSurrogates(c) ? QChar::lowSurrogate(c) : char16_t(c));
            }
            // Full case folding can turn one unit into as many as three, so the buffer has three
            // per unit and a little more.
            QString folded(dotless.size() * 3 + 8, Qt::Uninitialized);
            folded.resize(u_strFoldCase(reinterpret_cast<UChar *>(folded.data()), int32_t(folded.size()),
                                        reinterpret_cast<const UChar *>(dotless.constData()), int32_t(dotless.size()),
                                        rules == CaseRules::Turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT,
                                        &status));
            const QString composed = normalize(unorm2_getNFCInstance(&status), folded);
            // An ICU failure gives a text that folding the inputs used here cannot give, so it
            // shows up as a mismatch instead of passing unnoticed.
            return U_SUCCESS(status) ? composed : QStringLiteral("<error>");
        };
        if (!mixes) {
            // Covers U+0001 to U+FFFF without the surrogates, which are no characters on their
            // own. A plain comparison is used so that the message with the code point is built
            // only for a failure.
            for (char32_t c = 1; c < 0x10000; ++c) {
                if (QChar::isSurrogate(c))
                    continue;
                const QString text { QChar(char16_t(c)) };
                if (NoteQuery::fold(text, rules) != reference(text))
                    QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
            }
            return;
        }
        // The last four entries lie outside the Basic Multilingual Plane, so they are added from
        // UTF-32; the rest are single units, among them marks, Hangul jamo and syllables,
        // ligatures and letters with several composed forms.
        const QString pool = QStringLiteral("aZé\u00C9ßẞİıIiΣσςΆ\u0301\u0306\u0308\u0307\u0323иЙЁѐ\u0400ﬁ\u212A\u212BÅ"
                                            "中文笔Ａｂᄀ\u1161\u11A8가각ำ\u0E33\u0344\u0F73ǅ\u0345ᾴᾼα")
                                 + QString::fromUcs4(U"\U00010400\U00010428\U0001D400\U0001D165", 4);
        // Drawing from code points rather than from the QString keeps each surrogate pair whole.
        const QList<uint> units = pool.toUcs4();
        // A fixed seed gives the same texts in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 100000; ++i) {
            QString text;
            // bounded(8) gives 0 to 7, so a text has one to eight code points; short texts make it
            // likely that marks fall next to letters they combine with.
            const int length = 1 + int(random.bounded(8));
            for (int k = 0; k < length; ++k) {
                const char32_t c = units[int(random.bounded(units.size()))];
                text += QString::fromUcs4(&c, 1);
            }
            if (NoteQuery::fold(text, rules) != reference(text))
                QFAIL(qPrintable(QStringLiteral("\"%1\": %2 instead of %3").arg(text, NoteQuery::fold(text, rules), reference(text))));
        }
    }

    // Texts that differ only in how they are composed (precomposed letters, marks in
    // another order, the iota subscript U+0345 beside other marks) fold alike, so each
    // finds the other; random texts of letters and marks against their decomposed and
    // composed forms.
    void canonicallyEquivalentTextsFoldAlike_data()
    {
        QTest::addColumn<CaseRules>("rules");
        QTest::newRow("Unicode") << CaseRules::Unicode;
        QTest::newRow("Turkic") << CaseRules::Turkic;
    }
    // Each random text is compared with its own NFD and NFC forms. The folded results must be
    // equal, and each form used as a query must find the original.
    void canonicallyEquivalentTextsFoldAlike()
    {
        QFETCH(CaseRules, rules);
        // Letters that carry the marks and the marks themselves stand in one pool, so random draws
        // give marks in unusual order, doubled marks and marks at the start of a text.
        const QList<uint> units = QStringLiteral("aAαΑηΩωιIiıİeEoO\u0345\u0301\u0300\u0313\u0314\u0342\u0307\u0323"
                                                 "\u0327\u0308\u0306ᾴᾼῼᾀἀἄᾄΐ")
                                      .toUcs4();
        // Has its own status, unlike the reference above, so each call stands alone and a failed
        // one gives an empty string.
        const auto normalize = [](const UNormalizer2 *normalizer, const QString &in) {
            UErrorCode status = U_ZERO_ERROR;
            QString out(in.size() * 4 + 8, Qt::Uninitialized);
            out.resize(unorm2_normalize(normalizer, reinterpret_cast<const UChar *>(in.constData()), int32_t(in.size()),
                                        reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &status));
            return U_SUCCESS(status) ? out : QString();
        };
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
        const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
        QVERIFY(U_SUCCESS(status));
        QRandomGenerator random(17);
        for (int i = 0; i < 50000; ++i) {
            QString text;
            // The start value is drawn once, 1 to 6, and counted down; drawing the limit in the
            // loop condition would draw it again at each step.
            for (int k = 1 + int(random.bounded(6)); k > 0; --k)
                text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&units[int(random.bounded(units.size()))]), 1);
            const QString folded = NoteQuery::fold(text, rules);
            for (const QString &equivalent : { normalize(nfd, text), normalize(nfc, text) }) {
                QVERIFY2(NoteQuery::fold(equivalent, rules) == folded,
                         qPrintable(QStringLiteral("\"%1\" and \"%2\"").arg(text, equivalent)));
                QVERIFY2(NoteQuery(equivalent, rules).matches(folded),
                         qPrintable(QStringLiteral("\"%1\" in \"%2\"").arg(equivalent, text)));
            }
        }
    }

    // A text that folds in place is searched as it is; the result must be what the folded
    // copy gives, for queries cut from the text in other cases and for random ones, by
    // either case rules.
    void searchInPlaceAgreesWithFoldedCopies_data()
    {
        QTest::addColumn<CaseRules>("rules");
        QTest::newRow("Unicode") << CaseRules::Unicode;
        QTest::newRow("Turkic") << CaseRules::Turkic;
    }
    // Compares matchesInPlace() on a raw text with matches() on its folded copy. The latter path
    // is checked by the tests above, so it serves as the measure here.
    void searchInPlaceAgreesWithFoldedCopies()
    {
        QFETCH(CaseRules, rules);
        // The order of the pool counts: ß, ﬁ and U+0301 must stay its last three units, because
        // some of the texts are drawn from the pool without them.
        const QString pool = QStringLiteral("aAbBzZ  éÉσΣςθΘϑϴиИйЙёЁ中文IiİıｂＢ\u0903ßﬁ\u0301");
        QRandomGenerator random(99);
        // Counts the texts that got as far as the comparison, so that the test cannot pass by
        // skipping nearly all of them.
        int inPlace = 0;
        for (int i = 0; i < 20000; ++i) {
            QString text;
            // 0 to 39 units; the empty text is among them.
            const int length = int(random.bounded(40));
            // Half of the texts keep to units that fold in place.
            const int units = int(random.bounded(2) ? pool.size() - 3 : pool.size());
            for (int k = 0; k < length; ++k)
                text += pool[int(random.bounded(units))];
            QString query;
            // About three queries in four are cut from the text, since queries drawn at random
            // would seldom match and would test only the negative answer.
            if (random.bounded(4) && length > 0) {
                const int from = int(random.bounded(length));
                // Keeps the cut inside the text: with a length of 39 and a start at 35 there are
                // four units left, so the query gets one to four, and elsewhere twelve at most.
                query = text.mid(from, 1 + int(random.bounded(std::min(12, length - from))));
                for (QChar &c : query) {
                    if (random.bounded(2))
                        c = random.bounded(2) ? c.toUpper() : c.toLower();
                }
            } else {
                for (int k = 1 + int(random.bounded(3)); k > 0; --k)
                    query += pool[int(random.bounded(pool.size()))];
            }
            // matchesInPlace() is meant only for texts that fold in place, so the others have
            // nothing to compare.
            if (!NoteQuery::foldsInPlace(text, rules))
                continue;
            ++inPlace;
            const NoteQuery noteQuery(query, rules);
            QVERIFY2(noteQuery.matchesInPlace(text) == noteQuery.matches(NoteQuery::fold(text, rules)),
                     qPrintable(QStringLiteral("\"%1\" in \"%2\"").arg(query, text)));
        }
        // About 10000 of the 20000 texts are drawn without the last three units, which leaves
        // ample room above this bound.
        QVERIFY(inPlace > 5000);
    }

    // The scan finds a query at every place of a longer text, also across the blocks it
    // reads at a time and at the very end; near misses (right first and last unit) and a
    // combining mark right after the query are no match.
    void findsTheQueryAtEveryPlace_data()
    {
        // The queries are 1, 2, 3, 11 and 3 UTF-16 units long; the last has a surrogate pair
        // followed by z. Different lengths matter because the scan compares first and last units
        // before the rest.
        QTest::addColumn<QString>("query");
        QTest::newRow("one unit") << "q";
        QTest::newRow("two units") << "qz";
        QTest::newRow("three units") << "qéz";
        QTest::newRow("long") << "quartz quiz";
        QTest::newRow("outside the basic plane") << "𐐨z";
    }
    // Places the query at each position in fillers of 0 to 39 letters, which is 820 places per
    // query, and checks a hit, near misses and a cut-off query at each one.
    void findsTheQueryAtEveryPlace()
    {
        QFETCH(QString, query);
        const NoteQuery noteQuery(query);
        QString nearMiss = query;
        // Changing the unit at index 1 needs a query of three or more, since with two units that
        // index is also the last one. "qéz" becomes "qxz"; for the surrogate pair the low half is
        // replaced.
        if (query.size() > 2)
            nearMiss[1] = QChar(u'x');
        for (int length = 0; length < 40; ++length) {
            // None of the queries begins with the filler letter a, so the filler cannot start a
            // match or move the one that is expected.
            const QString filler = QString(length, QChar(u'a'));
            for (int at = 0; at <= length; ++at) {
                const QString before = filler.left(at), after = filler.mid(at);
                const QString text = before + query + after;
                QVERIFY2(noteQuery.matches(text), qPrintable(text));
                // matchesInPlace() takes a text that is not folded, hence the capitals, while
                // matches() above gets lower-case text. Texts that do not fold in place are passed
                // over.
                QVERIFY2(!NoteStore::foldsInPlace(text) || noteQuery.matchesInPlace(text.toUpper()), qPrintable(text));
                // The accent belongs to the last letter of the query, which makes it another
                // letter, so the hit must be refused.
                QVERIFY2(!noteQuery.matches(before + query + QChar(0x0301) + after), qPrintable(text));
                // After refusing the first place the scan has to go on: the second copy, at the
                // very end and without a mark, must be found.
                QVERIFY2(noteQuery.matches(before + query + QChar(0x0301) + after + query), qPrintable(text));
                if (query.size() > 2)
                    QVERIFY2(!noteQuery.matches(before + nearMiss + after), qPrintable(text));
                // Cuts the last unit off the query, so a match would mean that the scan had read
                // past the end of the text it was given.
                QVERIFY(!noteQuery.matches(text.left(at + query.size() - 1)));
            }
        }
    }

    // Case is folded fully by the case rules of the device's locale, and canonically
    // equivalent texts match, in either direction, also outside the Basic Multilingual Plane;
    // accents still matter.
    void searchMatchesWhatAUserExpects_data()
    {
        // Each row gives the text, the query, the locale whose case rules apply, and whether a
        // match is expected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("found");
        QTest::newRow("latin") << "Hello World" << "WORLD" << "en_US" << true;
        QTest::newRow("cyrillic ё") << "Ёлка" << "ёЛ" << "en_US" << true;
        QTest::newRow("sharp s in the query") << "STRASSE" << "ß" << "en_US" << true;
        QTest::newRow("sharp s in the text") << "Straße" << "STRASSE" << "en_US" << true;
        // The ligature ﬁ folds to the two letters f and i, so FI finds the start of "ﬁle".
        QTest::newRow("ligature") << "ﬁle" << "FI" << "en_US" << true;
        QTest::newRow("kelvin sign") << "\u212A" << "k" << "en_US" << true;
        QTest::newRow("deseret") << "𐐀𐐁" << "𐐨" << "en_US" << true;
        QTest::newRow("cjk") << "中文笔记" << "笔记" << "en_US" << true;
        QTest::newRow("fullwidth") << "ＡＢＣ" << "ａｂ" << "en_US" << true;
        QTest::newRow("decomposed query, composed text") << "Café" << "CAFE\u0301" << "en_US" << true;
        QTest::newRow("composed query, decomposed text") << "Cafe\u0301" << "café" << "en_US" << true;
        QTest::newRow("accent matters, composed") << "café" << "cafe" << "en_US" << false;
        // The plain e of the query matches the base letter, but the acute after it makes that
        // letter é, so the place does not count.
        QTest::newRow("accent matters, decomposed") << "cafe\u0301 au lait" << "cafe" << "en_US" << false;
        // q with a tilde has no precomposed character, so the mark stays a separate unit even
        // after composing, and the check on the mark is what refuses the match.
        QTest::newRow("mark with no composed form") << "q\u0303 q" << "q q" << "en_US" << false;
        QTest::newRow("later match without a mark") << "cafe\u0301 and cafe" << "CAFE" << "en_US" << true;
        QTest::newRow("cyrillic й composed and decomposed") << "Йогурт" << "и\u0306ог" << "en_US" << true;
        // Turkish and Azeri: I and ı are one letter, İ and i another.
        QTest::newRow("Turkish dotless ı") << "KIŞ" << "kış" << "tr_TR" << true;
        QTest::newRow("Turkish dotless ı in the query") << "kış günü" << "KIŞ" << "tr_TR" << true;
        QTest::newRow("Turkish dotted İ") << "İstanbul" << "istanbul" << "tr_TR" << true;
        QTest::newRow("Turkish dotted İ in the query") << "istanbul" << "İSTANBUL" << "tr_TR" << true;
        // Under Turkish rules the text folds to "ıstanbul", while the query keeps its i.
        QTest::newRow("Turkish I is not i") << "Istanbul" << "istanbul" << "tr_TR" << false;
        QTest::newRow("Turkish i is not I") << "IRMAK" << "irmak" << "tr_TR" << false;
        QTest::newRow("Turkish I written with a combining dot") << "I\u0307stanbul" << "istanbul" << "tr_TR" << true;
        QTest::newRow("Azeri dotless ı") << "QIŞ" << "qış" << "az_AZ" << true;
        QTest::newRow("Azeri dotted İ") << "İlham" << "ilham" << "az_AZ" << true;
        // Elsewhere I and i are one letter and ı another; İ is found by i (its dot is the
        // i's own), also written with a combining dot.
        QTest::newRow("dotless ı is not i") << "KIŞ" << "kış" << "en_US" << false;
        QTest::newRow("i is not dotless ı") << "kış" << "kis" << "ru_RU" << false;
        QTest::newRow("I does not find dotless ı") << "ırmak" << "IRMAK" << "en_US" << false;
        QTest::newRow("dotted capital I found by i") << "İstanbul" << "istanbul" << "en_US" << true;
        QTest::newRow("dotted capital I found by I") << "İstanbul" << "ISTANBUL" << "ru_RU" << true;
        QTest::newRow("I with a combining dot found by i") << "I\u0307stanbul" << "istanbul" << "zh_CN" << true;
        // The dot above belongs to the i and is dropped although the dot below stands between
        // them. What is left, i with a dot below, composes to U+1ECB.
        QTest::newRow("dot below and above on I") << "I\u0323\u0307" << "\u1ECB" << "en_US" << true;
        // The acute stands between the letter and the dot, so the dot is kept; the text is then í
        // followed by a further mark, and the query í is refused there.
        QTest::newRow("another mark before the dot keeps it") << "i\u0301\u0307" << "\u00ed" << "en_US" << false;
        // The iota subscript (U+0345) folds to ι: precomposed and decomposed forms, marks in
        // any order, are one text.
        QTest::newRow("ypogegrammeni after the accent") << "\u03b1\u0345\u0301" << "\u1fb4" << "en_US" << true;
        QTest::newRow("precomposed in the text") << "\u1fb4" << "\u03b1\u0345\u0301" << "en_US" << true;
        QTest::newRow("capital with prosgegrammeni") << "\u1fbc" << "\u03b1\u0345" << "en_US" << true;
        QTest::newRow("breathing and ypogegrammeni") << "\u1f80" << "\u0391\u0345\u0313" << "ru_RU" << true;
        QTest::newRow("iota subscript under Turkic rules") << "\u03b1\u0345\u0301" << "\u1fb4" << "tr_TR" << true;
        QTest::newRow("iota subscript is not another accent") << "\u1fb4" << "\u1fb2" << "en_US" << false;
    }
    // Each row is tried twice: directly with the rules made from the locale, and through a store
    // after the locale has been set for NoteQuery.
    void searchMatchesWhatAUserExpects()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, locale);
        QFETCH(bool, found);
        const CaseRules rules = NoteQuery::rulesFor(QLocale(locale));
        QCOMPARE(NoteQuery(query, rules).matches(NoteQuery::fold(text, rules)), found);
        // Static state that outlives this row; cleanup() puts it back.
        NoteQuery::setLocale(QLocale(locale));
        NoteStore store(defaults());
        store.addNote(text, QString(), Category::personal());
        store.addNote(QStringLiteral("other"), text, Category::work());
        // The text is the title of one note and the body of the other, so a match must give both.
        // The title "other" contains none of the queries, so it adds no hit of its own.
        QCOMPARE(store.searchNotes(query).size(), found ? 2 : 0);
    }

    // The search follows a change of the device's locale: texts folded before are folded
    // again by the new rules.
    void searchFollowsTheLocale()
    {
        NoteQuery::setLocale(QLocale(QStringLiteral("en_US")));
        NoteStore store(defaults());
        fill(store, { "KIŞ", "Istanbul", "İzmir" });
        // Under en_US "KIŞ" folds to "kiş", which does not contain "kış"; under tr_TR, further
        // down, it folds to "kış" and is found.
        QCOMPARE(titles(store.searchNotes(QStringLiteral("kış"))), QStringList {});
        QCOMPARE(titles(store.searchNotes(QStringLiteral("ist"))), QStringList { "Istanbul" });
        QCOMPARE(titles(store.searchNotes(QStringLiteral("izm"))), QStringList { "İzmir" });
        NoteQuery::setLocale(QLocale(QStringLiteral("tr_TR")));
        QCOMPARE(titles(store.searchNotes(QStringLiteral("kış"))), QStringList { "KIŞ" });
        QCOMPARE(titles(store.searchNotes(QStringLiteral("ist"))), QStringList {});
        QCOMPARE(titles(store.searchNotes(QStringLiteral("ıst"))), QStringList { "Istanbul" });
        QCOMPARE(titles(store.searchNotes(QStringLiteral("izm"))), QStringList { "İzmir" });
        // Going back checks the other direction too, so that the Turkish results do not linger
        // either.
        NoteQuery::setLocale(QLocale(QStringLiteral("en_US")));
        QCOMPARE(titles(store.searchNotes(QStringLiteral("kış"))), QStringList {});
        QCOMPARE(titles(store.searchNotes(QStringLiteral("ist"))), QStringList { "Istanbul" });
    }

    // A search before the update gives the store a chance to keep folded texts, which must then
    // not be used for the changed note.
    void searchSeesUpdates()
    {
        NoteStore store(defaults());
        fill(store, { "alpha", "beta" });
        // fill() also put "alpha" in the body, yet a note that matches in both places is counted
        // once.
        QCOMPARE(store.searchNotes(QStringLiteral("ALPHA")).size(), 1);
        // The empty content matters: with the old body "body of alpha" left in place, the next
        // search would still find the note.
        store.updateNote(store.notes()[0].id, QStringLiteral("gamma"), QString(), Category::work());
        QCOMPARE(store.searchNotes(QStringLiteral("ALPHA")).size(), 0);
        QCOMPARE(store.searchNotes(QStringLiteral("GAMMA")).size(), 1);
    }

    void loadReplacesOnlyWhenTheWholeValueDecodes_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("asText");
        // The first note is complete and would decode alone, so this row shows that one bad note
        // keeps the whole list from being taken over.
        QTest::newRow("one note lacks category")
            << QByteArray(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"ok","content":"","category":{"work":{}}},)"
                          R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3302","title":"bad","content":""}])")
            << false;
        QTest::newRow("not JSON") << QByteArray("not json") << false;
        // The bytes would be a correct empty list; the type under which they are stored is what
        // makes them unsuitable.
        QTest::newRow("stored as text") << QByteArray("[]") << true;
    }
    // A load that fails must leave the list as it was and announce no change.
    void loadReplacesOnlyWhenTheWholeValueDecodes()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, asText);
        defaults().write({ { notesKey, asText ? DefaultsStore::Type::Text : DefaultsStore::Type::Data, stored } });
        NoteStore store(defaults());
        fill(store, {}); // nothing
        QSignalSpy changed(&store, &NoteStore::notesChanged);
        store.loadNotes();
        QCOMPARE(changed.count(), 0);
        QVERIFY(store.notes().isEmpty());
    }

    // A background load ends with what loadNotes() gives: a short list at once, a long one
    // in batches while loading is true; a change meanwhile first waits for the rest; a note
    // that does not decode leaves the list unreadable and nothing of it shown. The first
    // save after it writes only the change.
    void loadsInTheBackground_data()
    {
        // bad is the index of the note that storedParts() is to spoil, or -1 for none; 5000 of
        // 6000 lies beyond the first batch.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bad");
        QTest::addColumn<bool>("changeWhileLoading");
        QTest::newRow("short list") << 20 << -1 << false;
        QTest::newRow("long list") << 6000 << -1 << false;
        QTest::newRow("long list, a change while loading") << 6000 << -1 << true;
        QTest::newRow("long list, a bad note in a later batch") << 6000 << 5000 << false;
        QTest::newRow("long list, a bad note, a change while loading") << 6000 << 5000 << true;
    }
    void loadsInTheBackground()
    {
        QFETCH(int, count);
        QFETCH(int, bad);
        QFETCH(bool, changeWhileLoading);
        QList<Note> notes;
        // Bodies of 600 characters make 6000 notes about 3.6 million characters long, so the load
        // does not finish at once. The letter changes with the index, so notes that changed places
        // would be noticed.
        for (int i = 0; i < count; ++i)
            notes.append(Note(QStringLiteral("note %1").arg(i), QString(600, QChar(u'a' + i % 26)), Category::work()));
        const QList<QByteArray> parts = storedParts(notes, bad);
        // Written by another connection, so that what the store knows of the parts is what
        // the load tells it.
        QVERIFY(DefaultsStore(m_defaults->path()).setDataParts(notesKey, parts));

        NoteStore store(defaults());
        QSignalSpy appended(&store, &NoteStore::notesAppended);
        store.loadNotesInBackground();
        // A short list is complete when the call returns, with no turn of the event loop needed.
        if (count < 100) {
            QVERIFY(!store.isLoading());
            QCOMPARE(store.noteCount(), count);
        } else {
            QVERIFY(store.isLoading());
            // A long list already shows a first batch, so the count lies strictly between nothing
            // and the whole.
            QVERIFY(store.noteCount() > 0 && store.noteCount() < count);
        }
        if (changeWhileLoading) {
            // Must be registered before addNote(), because the save inside that call is what gives
            // the warning.
            if (bad >= 0)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read.*notes\\.unreadable\\.")));
            store.addNote(QStringLiteral("new"), QStringLiteral("n"), Category::personal());
            // The change had to wait for the rest of the list, so loading is over as soon as
            // addNote() returns, without a turn of this test's event loop.
            QVERIFY(!store.isLoading());
        }
        // Runs the event loop until the load has ended, since the later batches arrive through it.
        QTRY_VERIFY(!store.isLoading());
        if (bad >= 0) {
            QVERIFY(store.notesUnreadable());
            // The notes of the first batches were shown for a while and must be gone again; only a
            // note added by the user remains.
            QCOMPARE(titles(store.notes()), changeWhileLoading ? QStringList { "new" } : QStringList());
            return;
        }
        if (count >= 100)
            QVERIFY(appended.count() > 0);
        // The store chose the id of the added note, so it is copied from there; the comparison of
        // encoded bytes below includes ids.
        if (changeWhileLoading)
            notes.append(store.notes().constLast());
        QCOMPARE(StoredForm::encodeNotes(store.notes()), StoredForm::encodeNotes(notes));
        // Counts the expected hits instead of fixing them: with 6000 notes these are 59, 590 to
        // 599 and 5900 to 5999, together 111, and with 20 notes there are none.
        qsizetype found = 0;
        for (const Note &note : std::as_const(notes))
            found += note.title.startsWith(QStringLiteral("note 59"));
        QCOMPARE(store.searchPositions(QStringLiteral("NOTE 59")).size(), found);

        // Measures what one small change writes to the files, by the difference of a running
        // count.
        const auto savedBytes = [&](int position) {
            const qint64 before = FaultyVfs::bytesWritten();
            store.updateNote(store.notes()[position].id, QStringLiteral("changed"), QStringLiteral("c"), Category::ideas());
            return FaultyVfs::bytesWritten() - before;
        };
        // The two saves change different notes, so neither can get by with finding nothing to do.
        const qint64 first = savedBytes(count / 2);
        const qint64 later = savedBytes(count / 3);
        // Comparing with a later save avoids a fixed limit: if the first one wrote the whole list
        // again, it would be far above twice the cost of a single note.
        QVERIFY2(first <= 2 * later, qPrintable(QStringLiteral("first save %1 bytes, later %2").arg(first).arg(later)));
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store.notes()));
    }

    // The store goes away in the middle of a background load. The defaults must remain usable, and
    // a new store must still read all 6000 notes from them.
    void destroyedWhileLoading()
    {
        QList<Note> notes;
        for (int i = 0; i < 6000; ++i)
            notes.append(Note(QStringLiteral("n"), QString(600, QChar(u'x')), Category::work()));
        QVERIFY(defaults().setDataParts(notesKey, storedParts(notes)));
        auto store = std::make_unique<NoteStore>(defaults());
        store->loadNotesInBackground();
        // Makes sure that the load really is unfinished; otherwise the next line would test an
        // ordinary destruction.
        QVERIFY(store->isLoading());
        store.reset(); // the reader stops and is joined; nothing is written
        NoteStore again(defaults());
        again.loadNotes();
        QCOMPARE(again.noteCount(), 6000);
    }

    // A long list is made room for once, as soon as its parts are counted: every later
    // batch joins without moving the notes already in, and the count of the whole list is
    // known meanwhile.
    void backgroundLoadGrowsTheListOnce()
    {
        QList<Note> notes;
        for (int i = 0; i < 6000; ++i)
            notes.append(Note(QStringLiteral("note %1").arg(i), QString(600, QChar(u'a' + i % 26)), Category::work()));
        QVERIFY(DefaultsStore(m_defaults->path()).setDataParts(notesKey, storedParts(notes)));
        NoteStore store(defaults());
        QList<const Note *> starts;
        QList<int> totals;
        // Connected before the load starts, so that no batch goes by unrecorded.
        connect(&store, &NoteStore::notesAppended, this, [&] {
            starts.append(store.notes().constData());
            totals.append(store.loadingTotal());
        });
        store.loadNotesInBackground();
        QVERIFY(store.isLoading());
        QTRY_VERIFY(!store.isLoading());
        QVERIFY(!starts.isEmpty());
        // Compares with a list of the same length filled with the first address, which is to say
        // that all the addresses are equal.
        QCOMPARE(starts, QList<const Note *>(starts.size(), starts.constFirst()));
        // The total is that of the whole list from the first recorded batch on, not the number
        // loaded so far.
        QCOMPARE(totals, QList<int>(totals.size(), 6000));
        // Finishing the load must not move the notes either.
        QCOMPARE(store.notes().constData(), starts.constFirst());
        QCOMPARE(store.loadingTotal(), 0);
        QCOMPARE(store.noteCount(), 6000);
    }

    // Loading again never empties a list that was on screen: when another program stored a
    // list that cannot be read, the list stays as it was and the unreadable bytes are kept
    // for the next save, whether the bad note is in the first batch or a later one. A list
    // that reads replaces it.
    void reloadKeepsTheListWhenTheStoredOneWentBad_data()
    {
        // Index 10 is met in the first batch, before anything of the new list could be shown; 5000
        // is met only after earlier batches have decoded.
        QTest::addColumn<int>("bad");
        QTest::newRow("bad note in the first batch") << 10;
        QTest::newRow("bad note after the first batch") << 5000;
        QTest::newRow("no bad note") << -1;
    }
    // Loads one list, lets another connection replace it in the defaults, and loads again into the
    // same store.
    void reloadKeepsTheListWhenTheStoredOneWentBad()
    {
        QFETCH(int, bad);
        const auto makeNotes = [](const QString &name) {
            QList<Note> notes;
            for (int i = 0; i < 6000; ++i)
                notes.append(Note(name.arg(i), QString(600, QChar(u'a' + i % 26)), Category::work()));
            return notes;
        };
        const QList<Note> before = makeNotes(QStringLiteral("before %1"));
        const QList<Note> after = makeNotes(QStringLiteral("after %1"));
        // A separate connection to the same file plays the other program, so the store under test
        // is not told of the write.
        DefaultsStore other(m_defaults->path());
        QVERIFY(other.setDataParts(notesKey, storedParts(before)));
        NoteStore store(defaults());
        store.loadNotesInBackground();
        QTRY_VERIFY(!store.isLoading());
        QCOMPARE(store.noteCount(), 6000);

        // Another program stores a new list while the app runs.
        const QList<QByteArray> parts = storedParts(after, bad);
        QVERIFY(other.setDataParts(notesKey, parts));
        QList<int> shown; // the count of notes each time the list changed
        // Connected only after the first load, so an empty list at the start of that one is not
        // recorded.
        connect(&store, &NoteStore::notesChanged, this, [&] { shown.append(store.noteCount()); });
        store.loadNotesInBackground();
        QTRY_VERIFY(!store.isLoading());
        // A list that was cleared first and filled afterwards would leave a 0 here, even if the
        // end result were right.
        QVERIFY(!shown.contains(0));
        if (bad < 0) {
            QVERIFY(!store.notesUnreadable());
            QCOMPARE(StoredForm::encodeNotes(store.notes()), StoredForm::encodeNotes(after));
            return;
        }
        QVERIFY(store.notesUnreadable());
        QCOMPARE(StoredForm::encodeNotes(store.notes()), StoredForm::encodeNotes(before));
        // The search must fit the list that was kept, not the one that was being read when the bad
        // note turned up.
        QCOMPARE(store.searchPositions(QStringLiteral("before 5999")).size(), 1);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read.*notes\\.unreadable\\.")));
        store.addNote(QStringLiteral("new"), QStringLiteral("n"), Category::personal());
        // The backup holds the list the other program wrote, bad note included, because that is
        // what the save replaces. The old list needs none: it is still in memory and is saved
        // again.
        QCOMPARE(other.data(store.lastBackupKey()), parts.join());
        // The 6000 notes that stayed on screen and the new one.
        QCOMPARE(store.noteCount(), 6001);
    }

    // An older store keeps the notes as one value. The first open that can write keeps them
    // in parts instead, once, with the very same bytes, so later starts read them in the
    // background; a store that cannot be written, a newer layout, and bytes the parts could
    // not hold as they are stay as they were, and every one of them is read.
    void olderStoreIsKeptInPartsOnce_data()
    {
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<bool>("spaced");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<bool>("upgraded"); // at the first open
        QTest::addColumn<bool>("later"); // by a later start, once the obstacle is gone
        // The first layout has neither the parted column nor the parts table; the current one has
        // both.
        const QByteArray first = "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                 "value BLOB NOT NULL);";
        const QByteArray current = "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                   "value BLOB NOT NULL, parted INTEGER NOT NULL DEFAULT 0);"
                                   "CREATE TABLE parts (key TEXT NOT NULL, seq INTEGER NOT NULL, bytes BLOB NOT NULL, "
                                   "PRIMARY KEY (key, seq)) WITHOUT ROWID;";
        QTest::newRow("first layout") << first << false << QString() << true << true;
        QTest::newRow("current layout, kept whole")
            << current + "PRAGMA user_version=1;" << false << QString() << true << true;
        QTest::newRow("spaces between the notes") << first << true << QString() << false << false;
        QTest::newRow("newer layout") << current + "PRAGMA user_version=2;" << false << QString() << false << false;
        // Here and in the read-only row the obstacle is gone at the second start, so the first
        // open leaves the file as it is and the later one changes it.
        QTest::newRow("writes fail") << first << false << QStringLiteral("failing writes") << false << true;
        QTest::newRow("read-only folder")
            << current + "PRAGMA user_version=1;" << false << QStringLiteral("read-only") << false << true;
    }
    void olderStoreIsKeptInPartsOnce()
    {
        QFETCH(QByteArray, schema);
        QFETCH(bool, spaced);
        QFETCH(QString, obstacle);
        QFETCH(bool, upgraded);
        QFETCH(bool, later);
        std::unique_ptr<SmallDisk> disk;
        QString path = m_defaults->path();
        if (obstacle == QLatin1String("read-only")) {
            // Read-only is tried on a mount of its own, because setReadOnly() below changes the
            // whole mount and not just one file.
            disk = std::make_unique<SmallDisk>(QStringLiteral("8m"));
            if (!disk->isMounted())
                QSKIP("mounting a small tmpfs is not allowed here");
            path = disk->filePath(QStringLiteral("defaults.sqlite3"));
        }
        QList<Note> notes;
        // Quotes, an umlaut and Chinese characters in the bodies make sure that escapes and
        // multi-byte characters survive the change of layout unaltered.
        for (int i = 0; i < 3000; ++i)
            notes.append(Note(QStringLiteral("note %1").arg(i), QStringLiteral("body \"%1\" ü 笔记").arg(i), Category::ideas()));
        QByteArray value = StoredForm::encodeNotes(notes);
        // Takes off the outer brackets and puts line breaks and blanks between the notes:
        // [{a},{b}] becomes the same JSON spread over four lines. It decodes alike but is not what
        // the store itself would write.
        if (spaced)
            value = "[\n  " + value.mid(1, value.size() - 2).replace("},{", "},\n  {") + "\n]";
        {
            // Written with plain SQL, as an older version did.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            // page_size has to come before the journal mode and the tables, since SQLite fixes the
            // page size when the file is created and does not change it in WAL mode.
            QCOMPARE(sqlite3_exec(db, ("PRAGMA page_size=65536; PRAGMA journal_mode=WAL;" + schema).constData(), nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_stmt *insert = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db, "INSERT INTO defaults(key, type, value) VALUES('notes', 0, ?1)", -1, &insert,
                                        nullptr),
                     SQLITE_OK);
            // SQLITE_STATIC tells SQLite to keep the pointer and not to copy, so value must stay
            // unchanged until the statement is finalized.
            sqlite3_bind_blob(insert, 1, value.constData(), int(value.size()), SQLITE_STATIC);
            QCOMPARE(sqlite3_step(insert), SQLITE_DONE);
            // Closing a connection that still has an open statement returns SQLITE_BUSY, which the
            // check on the next line would report.
            sqlite3_finalize(insert);
            QCOMPARE(sqlite3_close(db), SQLITE_OK);
        }
        // What the file holds, read with plain SQL: in parts that join to the value as it
        // was written, or the value itself as it was.
        const auto checkFile = [&](bool inParts) {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            // Gives the first column of each row as bytes; an integer comes back as its digits, so
            // parted is compared with "1". When the statement cannot be prepared, as with a first
            // layout that has no parts table, the result is an empty list, which the check for
            // "not in parts" expects.
            const auto query = [&](const char *sql) {
                QList<QByteArray> rows;
                sqlite3_stmt *stmt = nullptr;
                if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
                    while (sqlite3_step(stmt) == SQLITE_ROW)
                        rows.append(QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                                               sqlite3_column_bytes(stmt, 0)));
                }
                sqlite3_finalize(stmt);
                return rows;
            };
            const QList<QByteArray> parts = query("SELECT bytes FROM parts WHERE key = 'notes' ORDER BY seq");
            const QList<QByteArray> parted = query("SELECT parted FROM defaults WHERE key = 'notes'");
            const QList<QByteArray> whole = query("SELECT value FROM defaults WHERE key = 'notes'");
            sqlite3_close(db);
            if (inParts) {
                QCOMPARE(parted, QList<QByteArray> { "1" });
                // 3000 notes make 6001 parts. The two updates further down change notes without
                // adding any, so the number also holds at the last check.
                QCOMPARE(parts.size(), 2 * notes.size() + 1);
                QCOMPARE(parts.join(), value);
            } else {
                QVERIFY(parts.isEmpty());
                // The value must be in its old row byte for byte, spaces included.
                QCOMPARE(whole, QList<QByteArray> { value });
            }
        };
        // Only now, after the plain SQL above has written and closed the file.
        if (disk)
            QVERIFY(disk->setReadOnly(true));
        // Qt Test fails the row if the announced warning does not come, so the rows with an
        // obstacle also check that the store reports it.
        if (!obstacle.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        {
            // This scope closes the store and its connection before the mount is made writable and
            // the file is opened again.
            DefaultsStore defaults(path);
            QVERIFY(defaults.isOpen());
            NoteStore store(defaults);
            {
                // Writes fail only during the load, up to the end of this block, so the obstacle
                // is gone before the second start.
                std::unique_ptr<FaultyVfs::FailingWrites> failing;
                if (obstacle == QLatin1String("failing writes"))
                    failing = std::make_unique<FaultyVfs::FailingWrites>(SQLITE_FULL);
                store.loadNotesInBackground();
                QTRY_VERIFY(!store.isLoading());
            }
            QCOMPARE(StoredForm::encodeNotes(store.notes()), StoredForm::encodeNotes(notes));
            // For the read-only mount this waits until it is writable again, because opening a
            // database in WAL mode may need to create its side files.
            if (!disk)
                checkFile(upgraded);
            // A QCOMPARE that fails inside checkFile() returns only from the lambda, so the test
            // has to ask here whether to go on.
            if (QTest::currentTestFailed())
                return;
            if (upgraded) {
                // Saves build on the parts: the first writes no more than a later one.
                const auto savedBytes = [&](int position) {
                    const qint64 before = FaultyVfs::bytesWritten();
                    store.updateNote(store.notes()[position].id, QStringLiteral("changed"), QString(), Category::work());
                    return FaultyVfs::bytesWritten() - before;
                };
                const qint64 firstSave = savedBytes(1500);
                // The first save is measured before this line and the later one within it; a first
                // save that wrote the whole list would be far above twice the other.
                QVERIFY2(firstSave <= 2 * savedBytes(1000), qPrintable(QString::number(firstSave)));
                // The updates changed the stored list, so the expected notes and bytes have to
                // follow for the checks of the second start.
                notes = store.notes();
                value = StoredForm::encodeNotes(notes);
            }
        }
        if (disk) {
            QVERIFY(disk->setReadOnly(false));
            checkFile(upgraded);
            if (QTest::currentTestFailed())
                return;
        }

        // A later start reads what is there, in the background when in parts, and keeps it
        // in parts when it can.
        DefaultsStore defaults(path);
        // There is a token for the parts only when the first open put the value in parts; this is
        // read before the second store gets a chance to do so.
        QCOMPARE(defaults.partsToken(notesKey).has_value(), upgraded);
        NoteStore again(defaults);
        again.loadNotesInBackground();
        QTRY_VERIFY(!again.isLoading());
        QCOMPARE(StoredForm::encodeNotes(again.notes()), StoredForm::encodeNotes(notes));
        // By now the obstacle is gone, so only the spaced value and the newer layout are still
        // expected in one piece.
        checkFile(later);
    }

    // A list kept one note per part loads like a list kept in one piece, also when it is
    // long enough to be decoded on two threads; one note that does not decode makes the
    // whole list unreadable, and the bytes kept before the next save are the whole list.
    void partedListLoadsAsAWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("bad");
        QTest::newRow("few") << 3 << -1;
        QTest::newRow("few, one bad") << 3 << 1;
        QTest::newRow("many") << 20000 << -1;
        QTest::newRow("many, one bad in the second half") << 20000 << 15000;
    }
    // Loads with loadNotes(), not in the background, so the outcome is there when the call
    // returns.
    void partedListLoadsAsAWhole()
    {
        QFETCH(int, count);
        QFETCH(int, bad);
        QList<Note> notes;
        for (int i = 0; i < count; ++i)
            notes.append(Note(QStringLiteral("note %1").arg(i), QStringLiteral("body"), Category::work()));
        const QList<QByteArray> parts = storedParts(notes, bad);
        QVERIFY(defaults().setDataParts(notesKey, parts));
        NoteStore store(defaults());
        store.loadNotes();
        if (bad < 0) {
            QCOMPARE(store.noteCount(), count);
            QCOMPARE(store.notes().constLast().title, QStringLiteral("note %1").arg(count - 1));
            // With 20000 notes the titles containing "note 1" are 1, 10 to 19, 100 to 199, 1000 to
            // 1999 and 10000 to 19999: 1 + 10 + 100 + 1000 + 10000 = 11111. With three notes only
            // "note 1" itself matches.
            QCOMPARE(store.searchPositions(QStringLiteral("NOTE 1")).size(), count == 3 ? 1 : 11111);
            return;
        }
        QVERIFY(store.notes().isEmpty());
        QVERIFY(store.notesUnreadable());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read.*notes\\.unreadable\\.")));
        store.addNote(QStringLiteral("new"), QStringLiteral("n"), Category::personal());
        // The good notes are in the backup too; it must equal the joined parts, not just the part
        // that failed.
        QCOMPARE(defaults().data(store.lastBackupKey()), parts.join());
    }

    // The next save must not destroy what could not be read: the old bytes are kept first.
    void unreadableValueIsBackedUpBeforeItIsOverwritten()
    {
        // A note without a category does not decode, although the text is correct JSON.
        const QByteArray unreadable = R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"precious","content":""}])";
        defaults().setData(notesKey, unreadable);
        NoteStore store(defaults());
        store.loadNotes();
        QVERIFY(store.notes().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not be read.*notes\\.unreadable\\.")));
        store.addNote(QStringLiteral("new"), QStringLiteral("n"), Category::personal());
        const QString backup = store.lastBackupKey();
        QVERIFY(backup.startsWith(QStringLiteral("notes.unreadable.")));
        QCOMPARE(defaults().data(backup), unreadable);
        QCOMPARE(titles(storedNotes()), QStringList { "new" });

        // Only once: the next save writes no further backup.
        store.addNote(QStringLiteral("newer"), QStringLiteral("n"), Category::personal());
        // The two keys are the notes and their one backup; a second backup would make three.
        QCOMPARE(defaults().keys().size(), 2);

        // Categories are kept the same way.
        defaults().setData(categoriesKey, "{}");
        store.loadCategories();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("categories\\.unreadable\\.")));
        store.addCategory(Category::custom(CustomCategory(QStringLiteral("x"), QStringLiteral("y"), Color())));
        QCOMPARE(defaults().data(store.lastBackupKey()), QByteArray("{}"));
        // The four built-ins and the new one; the failed load took none of them away.
        QCOMPARE(store.categories().size(), 5);
    }

    // A list that decodes must leave no backup behind when it is saved over, so the notes key
    // remains the only one.
    void readableValueIsNotBackedUp()
    {
        NoteStore first(defaults());
        fill(first, { "a" });
        NoteStore second(defaults());
        second.loadNotes();
        fill(second, { "b" });
        QVERIFY(second.lastBackupKey().isEmpty());
        QCOMPARE(defaults().keys(), QStringList { notesKey });
        QCOMPARE(titles(storedNotes()), QStringList({ "a", "b" }));
    }

    // A load replaces the list and does not append to it, so two loads do not double the notes.
    void loadTwiceIsHarmless()
    {
        NoteStore store(defaults());
        fill(store, { "a", "b" });
        store.loadNotes();
        store.loadNotes();
        QCOMPARE(titles(store.notes()), QStringList({ "a", "b" }));
    }

    // Saving after a load re-encodes only what changed yet writes the same bytes.
    void savedBytesMatchAFullEncode()
    {
        NoteStore store(defaults());
        fill(store, { "a", "b", "c" });
        NoteStore reloaded(defaults());
        reloaded.loadNotes();
        reloaded.updateNote(reloaded.notes()[1].id, QStringLiteral("B \"quoted\"\n"), QStringLiteral("é"), Category::other());
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(reloaded.notes()));
    }

    // A save that does not commit keeps the change in memory, says why, and is tried
    // again by a timer until it commits; a load meanwhile does not bring back the older
    // stored list.
    void failedSaveIsKeptAndRetried_data()
    {
        // The SQLite result code that writes are made to fail with, and the problem the store must
        // report for it.
        QTest::addColumn<int>("code");
        QTest::addColumn<NoteStore::StorageProblem>("problem");
        QTest::newRow("disk full") << SQLITE_FULL << NoteStore::StorageProblem::DiskFull;
        QTest::newRow("I/O error") << SQLITE_IOERR_WRITE << NoteStore::StorageProblem::DiskError;
    }
    void failedSaveIsKeptAndRetried()
    {
        QFETCH(int, code);
        QFETCH(NoteStore::StorageProblem, problem);
        NoteStore store(defaults());
        fill(store, { "kept" });
        // Made after the first note has been saved, so the one signal expected below comes from
        // the failure.
        QSignalSpy status(&store, &NoteStore::storageStatusChanged);
        {
            // Writes fail as long as this object lives, that is to the end of the block; the store
            // outlives it and can then save.
            FaultyVfs::FailingWrites failing(code);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
            store.addNote(QStringLiteral("unsaved"), QStringLiteral("u"), Category::work());
            QCOMPARE(store.storageProblem(), problem);
            QVERIFY(store.hasUnsavedChanges());
            QCOMPARE(status.count(), 1);
            QCOMPARE(titles(storedNotes()), QStringList { "kept" });
            // Loading now would read the older list and lose "unsaved", so the store has to keep
            // what it has in memory.
            store.loadNotes();
            QCOMPARE(titles(store.notes()), QStringList({ "kept", "unsaved" }));
            // Trying again by hand while writes still fail must say that it did not save.
            QVERIFY(!store.retrySaving());
        }
        // Nothing here asks for the save: waiting runs the event loop, and the store's own timer
        // has to do it within ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasUnsavedChanges(), 10000);
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::None);
        QCOMPARE(titles(storedNotes()), QStringList({ "kept", "unsaved" }));
    }

    // The backup of an unreadable list and the save that replaces it commit together: a
    // failed save leaves both the old value and no backup, and the next save makes both.
    // Run on a really full disk where mounting is allowed, else on failing writes.
    void backupCommitsWithTheSave_data()
    {
        QTest::addColumn<bool>("realDisk");
        QTest::newRow("failing writes") << false;
        QTest::newRow("full tmpfs") << true;
    }
    void backupCommitsWithTheSave()
    {
        QFETCH(bool, realDisk);
        // The order of declaration matters: locals go in reverse, so the store goes first, then
        // the connection, and the mount they use last.
        std::unique_ptr<SmallDisk> disk;
        std::unique_ptr<DefaultsStore> own;
        // Points at the test's ordinary defaults or, for a real disk, at a connection opened on
        // the small mount, so the rest of the test is the same for both.
        DefaultsStore *target = &defaults();
        if (realDisk) {
            disk = std::make_unique<SmallDisk>();
            if (!disk->isMounted())
                QSKIP("mounting a small tmpfs is not allowed here");
            own = std::make_unique<DefaultsStore>(disk->filePath(QStringLiteral("defaults.sqlite3")));
            target = own.get();
        }
        const QByteArray unreadable = R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"precious","content":""}])";
        // Written while there is still room; only the save that replaces it is to fail.
        QVERIFY(target->setData(notesKey, unreadable));
        NoteStore store(*target);
        store.loadNotes();
        QVERIFY(store.notesUnreadable());
        {
            std::unique_ptr<FaultyVfs::FailingWrites> failing;
            // Either the disk is filled or writes are made to fail with the code for a full disk,
            // and in both cases the store must report DiskFull.
            if (realDisk)
                disk->fill();
            else
                failing = std::make_unique<FaultyVfs::FailingWrites>(SQLITE_FULL);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
            store.addNote(QStringLiteral("first"), QStringLiteral("f"), Category::personal());
            QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::DiskFull);
            // A failed save must leave no trace: no backup key, no second key in the defaults, and
            // the old bytes unchanged.
            QVERIFY(store.lastBackupKey().isEmpty());
            QCOMPARE(target->keys(), QStringList { notesKey });
            QCOMPARE(target->data(notesKey), unreadable);
            if (realDisk)
                disk->free();
        }
        // This save brings the earlier change along, so the stored list has "first" as well as
        // "second".
        store.addNote(QStringLiteral("second"), QStringLiteral("s"), Category::personal());
        QVERIFY(!store.hasUnsavedChanges());
        QVERIFY(store.lastBackupKey().startsWith(QStringLiteral("notes.unreadable.")));
        QCOMPARE(target->data(store.lastBackupKey()), unreadable);
        const auto saved = StoredForm::decodeNotes(*target->data(notesKey));
        QVERIFY(saved.ok());
        QCOMPARE(titles(*saved.value), QStringList({ "first", "second" }));
    }

    // A value of a type this version does not know is treated like one it cannot decode:
    // the list stays as it is and the value is kept, with its type, before a save.
    void unknownTypeIsKeptBeforeASave_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("7") << 7;
        QTest::newRow("-1") << -1;
    }
    // The value is stored with a number that is no named DefaultsStore type, so its bytes cannot
    // be judged even though they look like JSON.
    void unknownTypeIsKeptBeforeASave()
    {
        QFETCH(int, type);
        QVERIFY(defaults().write({ { notesKey, DefaultsStore::Type(type), QByteArray("[\"odd\"]") } }));
        NoteStore store(defaults());
        // One warning comes with the load and another with the save; each is announced right
        // before its cause, since an announcement covers a single message.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("type this version does not know")));
        store.loadNotes();
        QVERIFY(store.notes().isEmpty());
        QVERIFY(store.notesUnreadable());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept under")));
        fill(store, { "new" });
        const auto backup = defaults().stored(store.lastBackupKey());
        QVERIFY(backup);
        // The odd type number must survive in the backup, not only the bytes.
        QCOMPARE(backup->type, type);
        QCOMPARE(backup->bytes, QByteArray("[\"odd\"]"));
    }

    // Recovery reads the kept copy note by note: every note and category that decodes is
    // added after what is there, in stored order; the ones that don't are counted; the
    // kept copy stays; a second recovery finds nothing left to do.
    void recoverAddsWhatDecodes()
    {
        const QByteArray good1 = R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"one","content":"1","category":{"work":{}}})";
        const QByteArray good2 = R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3302","title":"two","content":"2","category":{"ideas":{}}})";
        // The byte 0xFF occurs nowhere in valid UTF-8. The space after it in the literal also ends
        // the hex escape; a hex digit there would be read as part of it.
        const QByteArray badUtf8 = "{\"id\":\"3F2504E0-4F89-41D3-9A0C-0305E82C3303\",\"title\":\"bad \xff byte\",\"content\":\"\",\"category\":{\"work\":{}}}";
        const QByteArray noCategory = R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3304","title":"four","content":""})";
        // Commas, brackets and escaped quotes inside a string do not split it.
        const QByteArray good3 = "{\"id\":\"3F2504E0-4F89-41D3-9A0C-0305E82C3305\",\"title\":\"five, [with] \\\"brackets\\\" {}\","
                                 "\"content\":\"5\",\"category\":{\"other\":{}}}";
        // The good and bad notes alternate, and one gap has a line break and a blank, so the notes
        // have to be told apart by their structure and not by fixed separators.
        const QByteArray notes = "[" + good1 + "," + badUtf8 + ",\n " + good2 + "," + noCategory + "," + good3 + "]";
        const QByteArray customOk = R"({"custom":{"_0":{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3310","name":"Garden","icon":"leaf","color":"#34c759"}}})";
        const QByteArray categories = "[{\"personal\":{}},{\"bogus\":{}}," + customOk + "]";
        QVERIFY(defaults().setData(notesKey, notes));
        QVERIFY(defaults().setData(categoriesKey, categories));

        NoteStore store(defaults());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        store.loadNotes();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        store.loadCategories();
        QVERIFY(store.notesUnreadable());
        QVERIFY(store.categoriesUnreadable());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept under")));
        // Saves the notes and so makes their backup before the recovery; the categories have not
        // been saved yet, which is why recover() gives a "kept under" warning of its own.
        fill(store, { "written meanwhile" });

        QSignalSpy recovery(&store, &NoteStore::recoveryChanged);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept under")));
        const QVariantMap result = store.recover();
        QCOMPARE(result.value(QStringLiteral("notes")).toInt(), 3);
        QCOMPARE(result.value(QStringLiteral("categories")).toInt(), 1);
        // Two notes and the unknown category. The built-in personal is neither skipped nor added,
        // since the store already has it.
        QCOMPARE(result.value(QStringLiteral("skipped")).toInt(), 3);
        QVERIFY(recovery.count() >= 1);
        QVERIFY(!store.notesUnreadable());
        QVERIFY(!store.categoriesUnreadable());
        // The note written in between stays first; the recovered ones follow in stored order, with
        // the bad ones left out.
        QCOMPARE(titles(store.notes()),
                 QStringList({ "written meanwhile", "one", "two", "five, [with] \"brackets\" {}" }));
        QCOMPARE(store.notes()[2].category, Category::ideas());
        QCOMPARE(store.categories().size(), 5);
        QCOMPARE(store.categories().last().name(), QStringLiteral("Garden"));
        QCOMPARE(titles(storedNotes()), titles(store.notes()));

        // Both kept copies are still there, byte for byte.
        QStringList backups = defaults().keys().filter(QStringLiteral(".unreadable."));
        // One backup for the notes and one for the categories, both still there after a successful
        // recovery.
        QCOMPARE(backups.size(), 2);
        for (const QString &key : backups)
            QCOMPARE(*defaults().data(key), key.startsWith(QStringLiteral("notes")) ? notes : categories);

        // The backups are still there to be read, so the second run has to recognise the notes it
        // has already brought back.
        const QVariantMap again = store.recover();
        QCOMPARE(again.value(QStringLiteral("notes")).toInt(), 0);
        QCOMPARE(store.notes().size(), 4);
    }

    // The first save after a load writes about what a later save writes, not the whole
    // list: the stored parts of unchanged notes are kept as they are.
    void firstSaveAfterALoadWritesOnlyTheChange()
    {
        {
            NoteStore writer(defaults());
            for (int i = 0; i < 400; ++i)
                writer.addNote(QStringLiteral("note %1").arg(i), QString(900, QChar(u'a' + i % 26)), Category::work());
        }
        // A new connection knows nothing of what the writer saved; what the store knows of the
        // stored parts must come from its load.
        DefaultsStore reopened(m_defaults->path());
        NoteStore store(reopened);
        store.loadNotes();
        QCOMPARE(store.notes().size(), 400);
        // Takes the change as a function, so that both saves are measured in the same way.
        const auto savedBytes = [&](auto change) {
            const qint64 before = FaultyVfs::bytesWritten();
            change();
            return FaultyVfs::bytesWritten() - before;
        };
        const qint64 first = savedBytes([&] { fill(store, { "first" }); });
        const qint64 later = savedBytes([&] { fill(store, { "later" }); });
        QVERIFY2(first <= 2 * later, qPrintable(QStringLiteral("first save %1 bytes, later %2").arg(first).arg(later)));
        // The 400 notes loaded and the two added.
        QCOMPARE(titles(storedNotes()).size(), 402);
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store.notes()));
    }

    // A large change is encoded and written on another thread: with its write held
    // unfinished, the event loop still runs (a timer fires and finds the store saving), and
    // the change returns only once the write has committed. A small change is written at
    // once. Either way what is stored is the list in memory, and a later change builds on it.
    void largeSaveKeepsTheEventLoopRunning_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("offThread");
        // offThread says whether the change is large enough to be written on another thread, and
        // so whether the test may hold the write.
        QTest::newRow("a body of 2 M units") << "update large" << true;
        QTest::newRow("a new note of 2 M units") << "add large" << true;
        QTest::newRow("an older one-row list kept in parts at load") << "load one-row list" << true;
        QTest::newRow("a small change") << "update small" << false;
    }
    void largeSaveKeepsTheEventLoopRunning()
    {
        QFETCH(QString, change);
        QFETCH(bool, offThread);
        // The line has 27 UTF-16 units, so 80000 copies make 2,160,000; it also needs escapes and
        // multi-byte characters throughout.
        const QString large = QStringLiteral("Большая заметка, \"line\" 笔记\n").repeated(80000);
        if (change == "load one-row list") {
            QList<Note> many;
            for (int i = 0; i < 4000; ++i)
                many << Note(QStringLiteral("Note %1").arg(i), QStringLiteral("body ").repeated(60), Category::work());
            // setData() keeps the list as one value, the older form, so loading it leads to the
            // large write.
            QVERIFY(defaults().setData(notesKey, StoredForm::encodeNotes(many)));
        }
        NoteStore store(defaults());
        QSignalSpy saving(&store, &NoteStore::savingChanged);
        bool firedWhileSaving = false;
        // A check that fails returns from the test at once; the guard then still lets held writes
        // go, so that the store's destructor and later tests do not wait on them.
        const auto release = qScopeGuard([] { FaultyVfs::releaseSyncs(); });
        // Holds the large write unfinished until the event loop has run once.
        const auto holdUntilTheLoopRuns = [&] {
            // A small change is written on this thread, so with the write held the event loop
            // could not run and the timer could not release it.
            if (!offThread)
                return;
            FaultyVfs::holdSyncs();
            // The timer can fire only if the event loop runs within the change, since the test
            // runs none between setting it and the check. It notes whether a save is under way and
            // then releases the write; without that release the change would not return.
            QTimer::singleShot(0, &store, [&] {
                firedWhileSaving = store.isSaving();
                FaultyVfs::releaseSyncs();
            });
        };
        // An older one-row list is kept in parts by the load that first can write: that
        // load is the large write.
        if (change == "load one-row list")
            holdUntilTheLoopRuns();
        store.loadNotes();
        // Empty in the rows other than the one-row list. The two small notes are saved before the
        // hold begins, so that only the change under test is held.
        if (store.notes().isEmpty()) {
            store.addNote(QStringLiteral("first"), QStringLiteral("one"), Category::work());
            store.addNote(QStringLiteral("second"), QStringLiteral("two"), Category::ideas());
        }
        if (change != "load one-row list")
            holdUntilTheLoopRuns();
        const QUuid second = store.notes().at(1).id;
        if (change == "update large")
            store.updateNote(second, QStringLiteral("Large"), large, Category::work());
        else if (change == "add large")
            store.addNote(QStringLiteral("Large"), large, Category::work());
        else if (change == "update small")
            store.updateNote(second, QStringLiteral("small"), QStringLiteral("x"), Category::work());
        QCOMPARE(firedWhileSaving, offThread);
        // Two signals, one as saving begins and one as it ends; a small change sends none.
        QCOMPARE(saving.count(), offThread ? 2 : 0);
        QVERIFY(!store.isSaving());
        QVERIFY(!store.hasUnsavedChanges());
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store.notes()));

        const qint64 before = FaultyVfs::bytesWritten();
        store.updateNote(store.notes().at(0).id, QStringLiteral("after"), QStringLiteral("y"), Category::other());
        QVERIFY(!store.hasUnsavedChanges());
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store.notes()));
        // Writing the list again would cost more than this limit: the bodies of the 4000 notes
        // alone come to 1.2 million bytes, and the large body has over two million units.
        QVERIFY2(FaultyVfs::bytesWritten() - before < 1024 * 1024, "the next small change wrote every note again");
    }

    // Changes made while a large write runs (from its nested event loop) are saved right
    // after it, and a retry meanwhile starts no second write.
    void changesDuringALargeSaveAreSavedAfterIt()
    {
        NoteStore store(defaults());
        store.loadNotes();
        store.addNote(QStringLiteral("first"), QStringLiteral("one"), Category::work());
        FaultyVfs::holdSyncs();
        const auto release = qScopeGuard([] { FaultyVfs::releaseSyncs(); });
        // Both flags start as the opposite of what is expected, so a timer that did not fire fails
        // the checks too.
        bool savingMeanwhile = false;
        bool retrySaved = true;
        QTimer::singleShot(0, &store, [&] {
            savingMeanwhile = store.isSaving();
            retrySaved = store.retrySaving();
            // Made while the first write is still held, so it cannot be part of that write; the
            // release comes only after it.
            store.addNote(QStringLiteral("during"), QStringLiteral("two"), Category::ideas());
            FaultyVfs::releaseSyncs();
        });
        // 3 << 20 is 3,145,728 units, large enough to be written on another thread.
        store.updateNote(store.notes().at(0).id, QStringLiteral("Large"), QStringLiteral("x").repeated(3 << 20),
                         Category::work());
        QVERIFY(savingMeanwhile);
        QVERIFY(!retrySaved);
        QCOMPARE(titles(store.notes()), QStringList({ "Large", "during" }));
        QVERIFY(!store.hasUnsavedChanges());
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store.notes()));
        // One more small change after the two saves shows that the store still knows correctly
        // what is stored.
        store.deleteNote({ 1 });
        QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store.notes()));
        NoteStore reread(defaults());
        reread.loadNotes();
        QCOMPARE(StoredForm::encodeNotes(reread.notes()), StoredForm::encodeNotes(store.notes()));
    }

    // Saves give unchanged stored notes by id; whatever the changes, what is stored is
    // exactly the list in memory, also across reloads, another writer, and inserts at one
    // place that use up the room between two stored notes.
    void storedListFollowsEveryChange_data()
    {
        QTest::addColumn<bool>("reload");
        QTest::addColumn<bool>("otherWriter");
        QTest::addColumn<bool>("insertAtOnePlace");
        QTest::newRow("one store") << false << false << false;
        QTest::newRow("reloaded now and then") << true << false << false;
        QTest::newRow("another writer now and then") << false << true << false;
        QTest::newRow("inserts at one place") << false << false << true;
    }
    // Makes 240 random changes and compares the stored bytes with a full encoding of the list
    // after nearly each one, so a wrong step is caught where it happens and not at the end.
    void storedListFollowsEveryChange()
    {
        QFETCH(bool, reload);
        QFETCH(bool, otherWriter);
        QFETCH(bool, insertAtOnePlace);
        // Makes such a warning fail the test even if the bytes come out right.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("out of step")));
        auto store = std::make_unique<NoteStore>(defaults());
        fill(*store, { "a", "b", "c", "d" });
        QList<Note> deleted;
        QRandomGenerator random(2024);
        for (int step = 0; step < 240; ++step) {
            const int n = store->noteCount();
            const int at = n ? int(random.bounded(n)) : 0;
            const QString name = QStringLiteral("n%1").arg(step);
            // With an empty list only adding makes sense, so case 0 is forced; the other cases
            // need a note to work on.
            switch (n ? random.bounded(6) : 0) {
            case 0:
                if (insertAtOnePlace)
                    store->restoreNote(Note(name, name, Category::work()), std::min(n, 1));
                else
                    store->addNote(name, name, Category::work());
                break;
            case 1:
                store->updateNote(store->notes()[at].id, name, store->notes()[at].content, Category::ideas());
                break;
            case 2: // the first note, whose comma goes with the next one
            // Shares the code of case 2, which makes single deletions twice as likely as each
            // other change; about half of them take the first note.
            case 3: {
                const int position = random.bounded(2) ? 0 : at;
                // Copied before the deletion, so that case 4 can bring the note back later.
                deleted.append(store->notes()[position]);
                store->deleteNote({ position });
                break;
            }
            case 4:
                if (!deleted.isEmpty())
                    store->restoreNote(deleted.takeLast(), random.bounded(2) ? 0 : int(random.bounded(n + 1)));
                break;
            case 5: {
                // A set, so when the random position is the last one only that one note is
                // deleted.
                QSet<int> positions { at, n - 1 };
                for (int p : std::as_const(positions))
                    deleted.append(store->notes()[p]);
                store->deleteNote(positions);
                break;
            }
            }
            // At steps 36, 73, 110 and so on a new store takes over and has to learn from its load
            // what is stored.
            if (reload && step % 37 == 36) {
                store = std::make_unique<NoteStore>(defaults());
                store->loadNotes();
            }
            if (otherWriter && step % 41 == 40) {
                DefaultsStore other(m_defaults->path());
                // Another connection replaces the list with an empty one, so what the store knows
                // of the stored parts no longer holds.
                QVERIFY(other.setDataParts(notesKey, { "[", "]" }));
            }
            if (otherWriter && step % 41 == 40)
                continue; // the next save writes the whole list over it
            QCOMPARE(*defaults().data(notesKey), StoredForm::encodeNotes(store->notes()));
        }
        QVERIFY(!store->hasUnsavedChanges());
        // The last foreign write comes at step 204, so the list read here was saved by the store
        // after it.
        NoteStore reloaded(defaults());
        reloaded.loadNotes();
        QCOMPARE(StoredForm::encodeNotes(reloaded.notes()), StoredForm::encodeNotes(store->notes()));
    }

    // A store that cannot write from the start says so, shows what is stored, and finds
    // out by itself when writing works again.
    void readOnlyAtLaunchClearsOnceWritable()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs is not allowed here");
        const QString path = disk.filePath(QStringLiteral("defaults.sqlite3"));
        {
            // The scope closes this connection before the mount is made read-only.
            DefaultsStore first(path);
            NoteStore writer(first);
            fill(writer, { "stored" });
        }
        QVERIFY(disk.setReadOnly(true));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        DefaultsStore defaults(path);
        NoteStore store(defaults);
        store.loadNotes();
        QCOMPARE(titles(store.notes()), QStringList { "stored" });
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::ReadOnly);
        // Not being able to write is a problem to report, but there is no change waiting, so
        // nothing counts as unsaved.
        QVERIFY(!store.hasUnsavedChanges());
        QVERIFY(disk.setReadOnly(false));
        // No change is made and no retry asked for; the store has to notice by itself while the
        // event loop runs, within twenty seconds.
        QTRY_COMPARE_WITH_TIMEOUT(store.storageProblem(), NoteStore::StorageProblem::None, 20000);
    }
};

// Runs the tests under a QCoreApplication, which needs no display but still gives the event loop
// for the timers and background loads. The moc output is included below because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNoteStore)
#include "tst_notestore.moc"
