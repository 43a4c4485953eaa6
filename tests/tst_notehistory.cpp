// Recently Deleted and earlier versions: what a delete or a change keeps, bringing it back,
// and removing it once it has been kept long enough, on a real store file with a clock the
// tests move.
#include "faultinjection.h"
#include "notehistory.h"
#include "notestore.h"
#include "testsupport.h"

#include <QSignalSpy>

#include <memory>

namespace {

const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
constexpr qint64 minute = 60;
constexpr qint64 day = 24 * 60 * 60;

QStringList titlesOf(const QList<Note> &notes)
{
    QStringList titles;
    for (const Note &n : notes)
        titles << n.title;
    return titles;
}

QStringList titlesOf(const QList<DeletedNote> &deleted)
{
    QStringList titles;
    for (const DeletedNote &d : deleted)
        titles << d.note.title;
    return titles;
}

QStringList titlesOf(const QList<NoteVersion> &versions)
{
    QStringList titles;
    for (const NoteVersion &v : versions)
        titles << v.note.title;
    return titles;
}

} // namespace

class TestNoteHistory : public QObject
{
    Q_OBJECT

    std::unique_ptr<TemporaryDefaults> m_defaults;
    std::unique_ptr<NoteStore> m_store;
    QDateTime m_now;

    NoteStore &store() { return *m_store; }
    // What a new start of the app finds: a fresh note store on the same file.
    NoteStore &restart()
    {
        m_store = std::make_unique<NoteStore>(m_defaults->store());
        m_store->setClock([this] { return m_now; });
        m_store->loadNotes();
        m_store->loadCategories();
        return *m_store;
    }
    void passTime(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    // Notes "A", "B", ... in the category Work, added one minute apart.
    void addNotes(const QString &titles)
    {
        for (QChar t : titles) {
            store().addNote(QString(t), QStringLiteral("body of ") + t, Category::work());
            passTime(minute);
        }
    }
    QUuid idOf(const QString &title)
    {
        for (const Note &n : store().notes()) {
            if (n.title == title)
                return n.id;
        }
        return {};
    }

private slots:
    void initTestCase()
    {
        FaultyVfs::install();
        QLoggingCategory::setFilterRules(QStringLiteral("plovi.notestore.warning=false\nplovi.defaults.warning=false"));
    }
    void init()
    {
        m_now = start;
        m_defaults = std::make_unique<TemporaryDefaults>();
        restart();
    }
    void cleanup()
    {
        FaultyVfs::failWrites(SQLITE_OK);
        m_store.reset();
        m_defaults.reset();
    }

    // Deleting keeps the notes in Recently Deleted with the time and their positions, and a
    // restore puts each back where it stood, with its id, texts and category, across a restart.
    void deleteThenRestore_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("deleted"); // titles deleted, one delete each, in order
        QTest::addColumn<QString>("restored"); // titles restored, in order
        QTest::addColumn<QString>("expected"); // the list after
        QTest::newRow("first") << "ABCD" << "A" << "A" << "ABCD";
        QTest::newRow("middle") << "ABCD" << "C" << "C" << "ABCD";
        QTest::newRow("last") << "ABCD" << "D" << "D" << "ABCD";
        QTest::newRow("two, restored in reverse") << "ABCD" << "BC" << "CB" << "ABCD";
        // C stood at 1 once B was gone, so it goes back to 1 again, before B.
        QTest::newRow("two, restored in order") << "ABCD" << "BC" << "BC" << "ACBD";
        QTest::newRow("list shrank: clamped to its end") << "ABCD" << "DAB" << "D" << "CD";
        QTest::newRow("only note") << "A" << "A" << "A" << "A";
    }
    void deleteThenRestore()
    {
        QFETCH(QString, notes);
        QFETCH(QString, deleted);
        QFETCH(QString, restored);
        QFETCH(QString, expected);
        addNotes(notes);
        const QList<Note> before = store().notes();
        for (QChar t : deleted) {
            QVERIFY(store().deleteNoteWithId(idOf(QString(t))));
            QVERIFY(!store().hasUnsavedChanges());
            passTime(minute);
        }
        QCOMPARE(titlesOf(restart().recentlyDeleted()).join(QString()), deleted);
        QCOMPARE(store().recentlyDeleted().front().deletedAt, start.addSecs(notes.size() * minute));
        for (QChar t : restored) {
            QUuid id;
            for (const Note &n : before)
                id = n.title == QString(t) ? n.id : id;
            QVERIFY(store().restoreDeleted(id) >= 0);
            QVERIFY(!store().hasUnsavedChanges());
        }
        restart();
        QCOMPARE(titlesOf(store().notes()).join(QString()), expected);
        for (const Note &n : store().notes()) {
            const auto was = std::find_if(before.cbegin(), before.cend(), [&](const Note &b) { return b.id == n.id; });
            QVERIFY(was != before.cend());
            QCOMPARE(n.content, was->content);
            QCOMPARE(n.category, was->category);
        }
        QCOMPARE(store().deletedCount(), int(deleted.size() - restored.size()));
        QCOMPARE(store().restoreDeleted(QUuid::createUuid()), -1);
    }

    // The stored Recently Deleted is a JSON array of stored notes with two more keys, and
    // "notes" keeps exactly its own form.
    void storedForm()
    {
        addNotes(QStringLiteral("AB"));
        const Category custom = Category::custom(CustomCategory(QStringLiteral("Trips"), QStringLiteral("airplane"),
                                                                Color(0.2, 0.4, 0.6)));
        store().updateNote(idOf(QStringLiteral("B")), QStringLiteral("B"), QStringLiteral("b \"quoted\""), custom);
        const Note b = store().notes()[1];
        store().deleteNote({ 1 });
        const auto stored = m_defaults->store().data(QString::fromLatin1(NoteStore::recentlyDeletedKey));
        QVERIFY(stored);
        QCOMPARE(*stored, "[" + StoredForm::encode(b).chopped(1) + ",\"deletedAt\":\"2026-03-01T09:02:00.000Z\",\"position\":1}]");
        QCOMPARE(m_defaults->store().data(QStringLiteral("notes")), "[" + StoredForm::encode(store().notes()[0]) + "]");
        const auto decoded = NoteHistoryForm::decodeDeletedList(*stored);
        QVERIFY(decoded.ok());
        QCOMPARE(decoded.value->front().note.category, custom);
        // B's earlier version: its own key, the note as it was with the time, in one part.
        const QStringList versions = m_defaults->store().keys(NoteHistoryForm::versionKeyPrefix(b.id));
        QCOMPARE(versions, QStringList { QStringLiteral("noteVersions.%1.20260301T090200000Z")
                                             .arg(QString::fromLatin1(StoredForm::uuidText(b.id))) });
        const auto version = m_defaults->store().stored(versions[0], nullptr, false);
        QVERIFY(version);
        QCOMPARE(version->parts, QList<QByteArray> { StoredForm::encode(Note(b.id, QStringLiteral("B"),
                                                                             QStringLiteral("body of B"), Category::work()))
                                                         .chopped(1)
                                                     + R"(,"savedAt":"2026-03-01T09:02:00.000Z"})" });
    }

    // A deleted note reads the same however a writer laid it out; what is not one fails.
    void decodeDeleted_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        const QByteArray note = R"("id":"6F1C2A4E-0000-4000-8000-00000000ABCD","title":"t","content":"c","category":{"ideas":{}})";
        QTest::newRow("as written") << "{" + note + R"(,"deletedAt":"2026-12-17T13:34:02.123Z","position":7})" << true;
        QTest::newRow("keys first") << R"({"position":7,"deletedAt":"2026-12-17T13:34:02.123Z",)" + note + "}" << true;
        QTest::newRow("spaces") << "{ " + note + R"( , "deletedAt" : "2026-12-17T13:34:02.123Z" , "position" : 7 })"
                                << true;
        QTest::newRow("time with offset") << "{" + note + R"(,"deletedAt":"2026-12-17T14:34:02.123+01:00","position":7})"
                                          << true;
        QTest::newRow("no time") << "{" + note + R"(,"position":7})" << false;
        QTest::newRow("time not a time") << "{" + note + R"(,"deletedAt":"yesterday at noon, roughly","position":7})"
                                         << false;
        QTest::newRow("position a string") << "{" + note + R"(,"deletedAt":"2026-12-17T13:34:02.123Z","position":"7"})"
                                           << false;
        QTest::newRow("no category") << QByteArray(R"({"id":"6F1C2A4E-0000-4000-8000-00000000ABCD","title":"t",)"
                                                   R"("content":"c","deletedAt":"2026-12-17T13:34:02.123Z","position":7})")
                                     << false;
    }
    void decodeDeleted()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const auto decoded = NoteHistoryForm::decodeDeleted(json);
        QCOMPARE(decoded.ok(), valid);
        if (!valid)
            return;
        QCOMPARE(decoded.value->deletedAt, QDateTime(QDate(2026, 12, 17), QTime(13, 34, 2, 123), Qt::UTC));
        QCOMPARE(decoded.value->position, 7);
        QCOMPARE(decoded.value->note.category, Category::ideas());
        QCOMPARE(NoteHistoryForm::encode(*decoded.value),
                 StoredForm::encode(decoded.value->note).chopped(1)
                     + R"(,"deletedAt":"2026-12-17T13:34:02.123Z","position":7})");
    }

    void deleteNowAndDeleteAll()
    {
        addNotes(QStringLiteral("ABCD"));
        for (const QString &t : { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") })
            store().deleteNoteWithId(idOf(t));
        const QUuid b = store().recentlyDeleted()[1].note.id;
        QSignalSpy removed(&store(), &NoteStore::deletedNotesRemoved);
        QVERIFY(store().deleteForever(b));
        QCOMPARE(removed.takeFirst().at(0).value<QList<int>>(), QList<int> { 1 });
        QVERIFY(!store().deleteForever(b));
        QCOMPARE(titlesOf(restart().recentlyDeleted()), QStringList({ "A", "C" }));
        QCOMPARE(store().deleteAllForever(), 2);
        QVERIFY(!store().hasUnsavedChanges());
        QCOMPARE(restart().deletedCount(), 0);
        QCOMPARE(titlesOf(store().notes()), QStringList { "D" });
        QCOMPARE(store().deleteAllForever(), 0);
    }

    // Kept for the number of days set (30 when none is), "never" keeping them for good;
    // measured by the clock, which may be set back, never forward on its own.
    void expiry_data()
    {
        QTest::addColumn<QString>("setting"); // stored text; empty: nothing stored
        // From the second delete, a day after the first.
        QTest::addColumn<QList<qint64>>("clockMoves"); // seconds, each followed by removeExpired()
        QTest::addColumn<int>("keptAfter"); // of the 2 deleted notes
        QTest::newRow("30 days: 29 later") << QString() << QList<qint64> { 29 * day - 1 } << 2;
        QTest::newRow("30 days: just over 30 after the first") << QString() << QList<qint64> { 29 * day + 1 } << 1;
        QTest::newRow("30 days: 32 later") << QString() << QList<qint64> { 32 * day } << 0;
        QTest::newRow("clock set back a year, then 29 days on")
            << QString() << QList<qint64> { -365 * day, 29 * day, 300 * day } << 2;
        QTest::newRow("clock set back after the deletes, then past 30 days of the real deletes")
            << QString() << QList<qint64> { -10 * day, 41 * day } << 0;
        QTest::newRow("7 days") << QStringLiteral("7") << QList<qint64> { 6 * day + 1 } << 1;
        QTest::newRow("never") << QStringLiteral("never") << QList<qint64> { 5000 * day } << 2;
        QTest::newRow("not a number: 30") << QStringLiteral("soon") << QList<qint64> { 28 * day, day + 1 } << 1;
    }
    void expiry()
    {
        QFETCH(QString, setting);
        QFETCH(QList<qint64>, clockMoves);
        QFETCH(int, keptAfter);
        if (!setting.isEmpty())
            QVERIFY(m_defaults->store().setText(QString::fromLatin1(NoteStore::retentionKey), setting));
        addNotes(QStringLiteral("ABC"));
        store().updateNote(idOf(QStringLiteral("A")), QStringLiteral("A2"), QString(), Category::work());
        store().deleteNoteWithId(idOf(QStringLiteral("A2")));
        passTime(day);
        store().deleteNoteWithId(idOf(QStringLiteral("B")));
        for (qint64 move : clockMoves) {
            passTime(move);
            restart().removeExpired();
        }
        QCOMPARE(restart().deletedCount(), keptAfter);
        QVERIFY(!store().hasUnsavedChanges());
        // A's earlier version goes with it, or stays while it does.
        const bool aKept = keptAfter == 2;
        QCOMPARE(m_defaults->store().keys(QString::fromLatin1(NoteStore::versionKeyPrefix)).size(), aKept ? 1 : 0);
    }

    // Once the notes are in, another thread reads Recently Deleted and finds the old versions
    // by their keys; the clean-up then runs with what it found, and later deletes append to the
    // list it read.
    void cleanUpAfterLoadRunsInTheBackground_data()
    {
        QTest::addColumn<qint64>("later");
        QTest::addColumn<int>("kept");
        QTest::newRow("nothing to go") << day << 2;
        QTest::newRow("the first deleted goes") << 30 * day + day / 2 << 1;
    }
    void cleanUpAfterLoadRunsInTheBackground()
    {
        QFETCH(qint64, later);
        QFETCH(int, kept);
        addNotes(QStringLiteral("ABC"));
        store().updateNote(idOf(QStringLiteral("A")), QStringLiteral("A2"), QString(), Category::work());
        store().deleteNoteWithId(idOf(QStringLiteral("A2")));
        passTime(day);
        store().deleteNoteWithId(idOf(QStringLiteral("B")));
        passTime(later - day);
        QSignalSpy reset(&restart(), &NoteStore::deletedNotesReset);
        QTRY_COMPARE(reset.count(), 1);
        QTRY_COMPARE(m_defaults->store().keys(QString::fromLatin1(NoteStore::versionKeyPrefix)).size(), kept - 1);
        QVERIFY(!store().hasUnsavedChanges());
        QCOMPARE(store().deletedCount(), kept);
        store().deleteNoteWithId(idOf(QStringLiteral("C")));
        QCOMPARE(titlesOf(restart().recentlyDeleted()).size(), kept + 1);
    }

    void retentionSetting()
    {
        QSignalSpy changed(&store(), &NoteStore::retentionDaysChanged);
        QCOMPARE(store().retentionDays(), 30);
        store().setRetentionDays(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_defaults->store().text(QString::fromLatin1(NoteStore::retentionKey)), QStringLiteral("never"));
        QCOMPARE(restart().retentionDays(), 0);
        addNotes(QStringLiteral("A"));
        store().deleteNote({ 0 });
        QCOMPARE(store().daysLeft(store().recentlyDeleted()[0].deletedAt), -1);
        store().setRetentionDays(90);
        QCOMPARE(restart().retentionDays(), 90);
    }

    void daysLeft_data()
    {
        QTest::addColumn<qint64>("age"); // seconds since the delete, by the clock
        QTest::addColumn<int>("left");
        QTest::newRow("just deleted") << qint64(0) << 30;
        QTest::newRow("an hour") << qint64(3600) << 30;
        QTest::newRow("one day") << day << 29;
        QTest::newRow("one day and a second") << day + 1 << 29;
        QTest::newRow("29.5 days") << 29 * day + day / 2 << 1;
        QTest::newRow("30 days") << 30 * day << 0;
        QTest::newRow("clock set back") << -5 * day << 30;
    }
    void daysLeft()
    {
        QFETCH(qint64, age);
        QFETCH(int, left);
        QCOMPARE(store().daysLeft(m_now.addSecs(-age)), left);
    }

    // One version per note per 10 minutes of editing, the newest 20 per note, newest first.
    void versionsAreThinnedAndCapped_data()
    {
        QTest::addColumn<QList<qint64>>("gaps"); // seconds before each of the edits
        QTest::addColumn<QStringList>("expected"); // titles of the versions, newest first
        QTest::newRow("one edit") << QList<qint64> { 0 } << QStringList { "v0" };
        QTest::newRow("typing: edits a minute apart") << QList<qint64> { 0, 60, 60, 60 } << QStringList { "v0" };
        QTest::newRow("edits 11 minutes apart") << QList<qint64> { 0, 660, 660 } << QStringList { "v2", "v1", "v0" };
        QTest::newRow("a pause in the typing")
            << QList<qint64> { 0, 60, 540, 60 } << QStringList { "v2", "v0" };
        QTest::newRow("clock set back: a new version")
            << QList<qint64> { 0, -day } << QStringList { "v0", "v1" };
        QList<qint64> many(25, 660);
        QStringList newest;
        for (int i = 24; i >= 5; --i)
            newest << QStringLiteral("v%1").arg(i);
        QTest::newRow("25 edits: the newest 20") << many << newest;
    }
    void versionsAreThinnedAndCapped()
    {
        QFETCH(QList<qint64>, gaps);
        QFETCH(QStringList, expected);
        store().addNote(QStringLiteral("v0"), QString(), Category::ideas());
        const QUuid id = store().notes()[0].id;
        for (int i = 0; i < gaps.size(); ++i) {
            passTime(gaps[i]);
            store().updateNote(id, QStringLiteral("v%1").arg(i + 1), QStringLiteral("body"), Category::ideas());
            QVERIFY(!store().hasUnsavedChanges());
        }
        QCOMPARE(titlesOf(restart().versionsOf(id)), expected);
        // An edit that changes nothing keeps nothing.
        passTime(day);
        store().updateNote(id, store().notes()[0].title, QStringLiteral("body"), Category::ideas());
        QCOMPARE(store().versionsOf(id).size(), expected.size());
    }

    // Restoring a version makes it the note's text and keeps the text it replaced, so the
    // restore itself can be undone; a deleted note keeps its versions.
    void restoreVersion()
    {
        const Category custom = Category::custom(CustomCategory(QStringLiteral("Home"), QStringLiteral("house"),
                                                                Color(1, 0, 0)));
        store().addNote(QStringLiteral("first"), QStringLiteral("body 1"), custom);
        const QUuid id = store().notes()[0].id;
        passTime(11 * minute);
        store().updateNote(id, QStringLiteral("second"), QStringLiteral(""), Category::other());
        const QList<NoteVersion> versions = store().versionsOf(id);
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions[0].savedAt, m_now);
        QCOMPARE(versions[0].note.content, QStringLiteral("body 1"));
        passTime(minute);
        QVERIFY(store().restoreVersion(id, versions[0].key));
        QVERIFY(!store().hasUnsavedChanges());
        QCOMPARE(restart().notes()[0].title, QStringLiteral("first"));
        QCOMPARE(store().notes()[0].category, custom);
        const QList<NoteVersion> after = store().versionsOf(id);
        QCOMPARE(titlesOf(after), QStringList({ "second", "first" }));
        QVERIFY(store().restoreVersion(id, after[0].key));
        QCOMPARE(store().notes()[0].title, QStringLiteral("second"));
        QVERIFY(!store().restoreVersion(id, QStringLiteral("noteVersions.nothing")));
        QVERIFY(!store().restoreVersion(QUuid::createUuid(), after[0].key));
        // Deleted and restored: the versions are still there; deleted for good: gone.
        store().deleteNote({ 0 });
        QCOMPARE(restart().versionsOf(id).size(), 3);
        QVERIFY(store().deleteForever(id));
        QCOMPARE(restart().versionsOf(id).size(), 0);
    }

    // A save that fails keeps the delete (and the deleted note) in memory and writes both
    // once it can; nothing is in both places or in none.
    void failedSaveKeepsBoth()
    {
        addNotes(QStringLiteral("AB"));
        FaultyVfs::failWrites(SQLITE_FULL);
        store().deleteNote({ 0 });
        QVERIFY(store().hasUnsavedChanges());
        QCOMPARE(store().deletedCount(), 1);
        FaultyVfs::failWrites(SQLITE_OK);
        QVERIFY(store().retrySaving());
        QCOMPARE(titlesOf(restart().notes()), QStringList { "B" });
        QCOMPARE(titlesOf(store().recentlyDeleted()), QStringList { "A" });
    }

    // An unreadable Recently Deleted is kept under a backup key, and deleting goes on.
    void unreadableRecentlyDeletedIsKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("[{\"id\":\"\xff");
        QTest::newRow("a note without its deletion time") << QByteArray("[{\"id\":\"00000000-0000-0000-0000-000000000001\","
                                                                       "\"title\":\"t\",\"content\":\"c\",\"category\":{\"work\":{}}}]");
        QTest::newRow("an object") << QByteArray("{}");
    }
    void unreadableRecentlyDeletedIsKept()
    {
        QFETCH(QByteArray, bytes);
        const QString key = QString::fromLatin1(NoteStore::recentlyDeletedKey);
        QVERIFY(m_defaults->store().setData(key, bytes));
        restart();
        addNotes(QStringLiteral("AB"));
        QVERIFY(store().deleteNoteWithId(idOf(QStringLiteral("A"))));
        QVERIFY(store().recentlyDeletedUnreadable());
        QVERIFY(!store().hasUnsavedChanges());
        const QStringList backups = m_defaults->store().keys(key + QStringLiteral(".unreadable."));
        QCOMPARE(backups.size(), 1);
        QCOMPARE(m_defaults->store().data(backups[0]), bytes);
        QCOMPARE(titlesOf(restart().recentlyDeleted()), QStringList { "A" });
        QVERIFY(!store().recentlyDeletedUnreadable());
    }

    // An earlier version that cannot be read is listed as such, left in place, and cannot
    // be restored.
    void unreadableVersionIsListed()
    {
        addNotes(QStringLiteral("A"));
        const QUuid id = idOf(QStringLiteral("A"));
        const QString key = NoteHistoryForm::versionKey(id, start.addSecs(-day));
        QVERIFY(m_defaults->store().setData(key, "{\"id\":"));
        const QList<NoteVersion> versions = restart().versionsOf(id);
        QCOMPARE(versions.size(), 1);
        QVERIFY(!versions[0].readable);
        QVERIFY(!store().restoreVersion(id, key));
        QCOMPARE(m_defaults->store().data(key), QByteArray("{\"id\":"));
    }

    // The history is read only when something needs it: opening the store and loading the
    // notes leave it unread.
    void historyIsReadOnlyWhenNeeded()
    {
        addNotes(QStringLiteral("ABC"));
        store().deleteNote({ 0 });
        QSignalSpy reset(&restart(), &NoteStore::deletedNotesReset);
        // The clean-up at start looks at the deletion times only, while nothing is to go.
        QCOMPARE(store().removeExpired(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(store().deletedCount(), 1);
        QCOMPARE(reset.count(), 1);
    }

    void versionKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDateTime>("time");
        const QUuid id(QStringLiteral("{6f1c2a4e-0000-4000-8000-00000000abcd}"));
        const QDateTime t(QDate(2026, 12, 17), QTime(13, 34, 2, 123), Qt::UTC);
        QTest::newRow("made") << NoteHistoryForm::versionKey(id, t) << true << t;
        QTest::newRow("second in a millisecond") << NoteHistoryForm::versionKey(id, t, 2) << true << t;
        QTest::newRow("spelled out") << QStringLiteral("noteVersions.6F1C2A4E-0000-4000-8000-00000000ABCD.20261217T133402123Z")
                                     << true << t;
        QTest::newRow("other key") << QStringLiteral("notes") << false << QDateTime();
        QTest::newRow("no time") << QStringLiteral("noteVersions.6F1C2A4E-0000-4000-8000-00000000ABCD.") << false
                                 << QDateTime();
        QTest::newRow("bad id") << QStringLiteral("noteVersions.xyz.20261217T133402123Z") << false << QDateTime();
    }
    void versionKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QFETCH(QDateTime, time);
        const auto parsed = NoteHistoryForm::parseVersionKey(key);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(parsed->savedAt, time);
    }
};

QTEST_GUILESS_MAIN(TestNoteHistory)
#include "tst_notehistory.moc"
