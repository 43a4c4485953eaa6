/*
 * Puts a key-value store on real SQLite files and checks what it answers and what reaches the
 * disk. A typical test writes through DefaultsStore, disturbs the file underneath (failing writes,
 * a held lock, a full or read-only disk, damaged bytes, another layout) and reads again through a
 * fresh connection, which can't know what the first one holds in memory. Some tests put a
 * NoteStore on top to see that the notes themselves survive. The faulty file layer is installed
 * once, before the first store opens. Many tests share one folder for the whole run, so they use
 * file names of their own, and several data-driven ones meet the file of the row before.
 */
#include "defaultsstore.h"
#include "faultinjection.h"
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps the order of the notes, so comparing the result with a list of titles checks the order as
// well.
QStringList titlesOf(const QList<Note> &notes)
{
    QStringList titles;
    for (const Note &note : notes)
        titles << note.title;
    return titles;
}

// Builds notes that differ in title and body, such as "first" with "body of first", all in the
// first built-in category.
QList<Note> notesTitled(const QStringList &titles)
{
    QList<Note> notes;
    for (const QString &title : titles)
        notes << Note(title, QStringLiteral("body of ") + title, Category::builtIns().first());
    return notes;
}

// Runs `sql` on the file with a plain SQLite connection, binding `blob` to every ?1.
bool execOn(const QString &path, const char *sql, const QByteArray &blob = {})
{
    // This connection knows nothing of DefaultsStore, so it can make files the store would not
    // write itself, such as older or newer layouts. SQLite may hand out a connection even when
    // opening fails, so it is closed on every path.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
    const char *tail = sql;
    // Each prepare compiles one statement and moves the tail behind it, until the tail reaches the
    // end of the text. A remainder of only spaces gives a null statement without an error; it is
    // skipped, and finalizing null does nothing.
    while (ok && *tail) {
        sqlite3_stmt *stmt = nullptr;
        ok = sqlite3_prepare_v2(db, tail, -1, &stmt, &tail) == SQLITE_OK;
        if (ok && stmt) {
            // Statements such as CREATE TABLE have no parameter to bind. SQLITE_TRANSIENT makes
            // SQLite take its own copy of the bytes.
            if (sqlite3_bind_parameter_count(stmt) > 0)
                sqlite3_bind_blob(stmt, 1, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(stmt);
            ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        }
        sqlite3_finalize(stmt);
    }
    // The message belongs to the connection, so it has to be read before the close.
    if (!ok)
        qWarning("%s", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

// Keeps the nine permission bits: a regular file with st_mode 0100600 gives 0600. A file that
// can't be examined gives -1, which equals no mode, so the comparison fails.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class TestDefaultsStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // The folder lasts as long as the test object. A test with data rows that names one file here
    // finds what the previous row left, and either writes over it or removes it first.
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    // Runs once before the other tests. SQLite chooses the file layer when a connection opens, so
    // a store opened earlier could not be made to fail.
    void initTestCase() { FaultyVfs::install(); }

    // Each getter returns an empty optional here, which callers can tell from a stored false or an
    // empty text.
    void absentKeysReadAsNothing()
    {
        DefaultsStore store(file("absent.sqlite3"));
        QVERIFY(store.isOpen());
        QVERIFY(!store.data(QStringLiteral("notes")));
        QVERIFY(!store.text(QStringLiteral("selectedLanguage")));
        QVERIFY(!store.boolean(QStringLiteral("isFirstLaunch")));
        QVERIFY(store.keys().isEmpty()); // reading writes nothing
    }

    void valuesSurviveReopening()
    {
        // The length is given because the bytes contain a zero: without it the array would end
        // after "[". The four bytes are "[", 0, 0xff and "]".
        const QByteArray bytes("[\0\xff]", 4);
        {
            // The inner block closes this store before the next one opens, so the values below can
            // only come from the file.
            DefaultsStore store(file("reopen.sqlite3"));
            QVERIFY(store.setData(QStringLiteral("notes"), bytes));
            QVERIFY(store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("zh")));
            QVERIFY(store.setBool(QStringLiteral("isFirstLaunch"), false));
            QVERIFY(store.setData(QStringLiteral("empty"), QByteArray()));
        }
        DefaultsStore store(file("reopen.sqlite3"));
        QCOMPARE(store.data(QStringLiteral("notes")), bytes);
        QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("zh"));
        QCOMPARE(store.boolean(QStringLiteral("isFirstLaunch")), false);
        // An empty value is still a value: this comparison would fail if the key read as absent.
        QCOMPARE(store.data(QStringLiteral("empty")), QByteArray());
    }

    // A value of another type reads as nothing, whichever way round.
    void otherTypeReadsAsNothing_data()
    {
        QTest::addColumn<int>("written");
        QTest::newRow("text where bytes are read") << int(DefaultsStore::Type::Text);
        QTest::newRow("bool where bytes are read") << int(DefaultsStore::Type::Bool);
        QTest::newRow("bytes where text is read") << int(DefaultsStore::Type::Data);
    }
    void otherTypeReadsAsNothing()
    {
        QFETCH(int, written);
        DefaultsStore store(file("types.sqlite3"));
        const QString key = QStringLiteral("k");
        // The same bytes go in under each type in turn, over the value of the previous row. Only
        // data() or text() may answer, and only for its own type, while raw() still reports the
        // type that was written.
        QVERIFY(store.write({ { key, DefaultsStore::Type(written), QByteArray("[]") } }));
        const auto type = DefaultsStore::Type(written);
        QCOMPARE(store.data(key).has_value(), type == DefaultsStore::Type::Data);
        QCOMPARE(store.text(key).has_value(), type == DefaultsStore::Type::Text);
        QCOMPARE(store.boolean(key).has_value(), false); // "[]" is no boolean value we wrote
        QCOMPARE(store.raw(key)->first, type);
    }

    void writeIsSeenByTheNextReadAndSignalled()
    {
        DefaultsStore store(file("signal.sqlite3"));
        // The spy is in place before the first write. Each read that follows must reflect the
        // latest write: if the remembered "absent" or the old type outlived it, the text would be
        // wrong.
        QSignalSpy spy(&store, &DefaultsStore::valueChanged);
        QVERIFY(!store.text(QStringLiteral("selectedLanguage"))); // cached as absent
        store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("ru"));
        QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("ru"));
        store.setData(QStringLiteral("selectedLanguage"), "x"); // replaced by another type
        QVERIFY(!store.text(QStringLiteral("selectedLanguage")));
        // Two writes give two signals, the one that changed the type included. The reads add none.
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("selectedLanguage"));
    }

    void twoConnectionsSeeEachOthersCommits()
    {
        // Both connections are open before the write, so b can't have picked the value up on
        // opening: it has to find what a committed.
        DefaultsStore a(file("shared.sqlite3"));
        DefaultsStore b(file("shared.sqlite3"));
        QVERIFY(a.setData(QStringLiteral("notes"), "[1]"));
        QCOMPARE(b.data(QStringLiteral("notes")), QByteArray("[1]"));
    }

    // A write whose transaction does not commit says so, keeps nothing half-written and
    // leaves the earlier value in place; a text or boolean stays in force for this run and
    // reaches the disk with the next write that commits.
    void uncommittedWritesFail_data()
    {
        // The code is what SQLite is made to report for a write, and the failure is what the store
        // must turn it into. SQLITE_IOERR_WRITE is an extended code, finer than the plain I/O
        // error, and still has to count as IoError.
        QTest::addColumn<int>("code");
        QTest::addColumn<DefaultsStore::Failure>("failure");
        QTest::newRow("disk full") << SQLITE_FULL << DefaultsStore::Failure::Full;
        QTest::newRow("I/O error") << SQLITE_IOERR_WRITE << DefaultsStore::Failure::IoError;
    }
    void uncommittedWritesFail()
    {
        QFETCH(int, code);
        QFETCH(DefaultsStore::Failure, failure);
        const QString path = file("failing.sqlite3");
        // Both rows use this name, so the file of the first row is removed to start from an empty
        // store.
        QFile::remove(path);
        DefaultsStore store(path);
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "1", "]" }));
        QVERIFY(store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("en")));
        // Created after the two good writes, so only status changes from the failing part onwards
        // are counted.
        QSignalSpy status(&store, &DefaultsStore::writeStatusChanged);
        {
            // Writes fail for as long as this object lives. The end of the block is what repairs
            // the disk.
            FaultyVfs::FailingWrites failing(code);
            // The pattern fits any warning that has text. Qt Test fails the test if no such
            // warning comes, so the store has to report the trouble.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
            QVERIFY(!store.setDataParts(QStringLiteral("notes"), { "[", "1", ",", "2", "]" }));
            QCOMPARE(store.failure(), failure);
            QVERIFY(!store.setData(QStringLiteral("other"), "x"));
            QVERIFY(!store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("zh")));
            // The text is answered from memory although it was not saved. Data is treated
            // otherwise: after the block "notes" reads as its old value and "other" as absent.
            QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("zh"));
            QVERIFY(store.hasPendingWrites());
            // A retry while the disk still fails must say so, and the waiting text must survive it
            // for the later write.
            QVERIFY(!store.retryPendingWrites());
        }
        QVERIFY(status.count() >= 1);
        {
            // A second connection knows only the file: the old list, no "other" and still "en",
            // while the first store already answers "zh".
            DefaultsStore other(path);
            QCOMPARE(other.data(QStringLiteral("notes")), QByteArray("[1]"));
            QVERIFY(!other.data(QStringLiteral("other")));
            QCOMPARE(other.text(QStringLiteral("selectedLanguage")), QStringLiteral("en"));
        }
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        // This write also carries the waiting text to disk. That is why "zh" is found below
        // although setText() is not called again.
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "1", ",", "2", "]" }));
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);
        QVERIFY(!store.hasPendingWrites());
        DefaultsStore other(path);
        QCOMPARE(other.data(QStringLiteral("notes")), QByteArray("[1,2]"));
        QCOMPARE(other.text(QStringLiteral("selectedLanguage")), QStringLiteral("zh"));
    }

    // Another program holding the write lock makes a write fail after a short wait
    // instead of freezing; once the lock is gone, the same write goes through. Opening
    // while the lock is held reads everything, since opening writes nothing.
    void lockedFileFailsThenRecovers()
    {
        const QString path = file("locked.sqlite3");
        { DefaultsStore first(path); QVERIFY(first.setData(QStringLiteral("notes"), "[1]")); }
        // The store made above is closed by now but has left the table that this plain connection
        // needs for its UPDATE.
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once. The UPDATE sets each type to itself, so
        // the transaction has work to commit but alters no value.
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE; UPDATE defaults SET type = type;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // Readers are not held up by a writer in WAL mode, so opening and reading work while the
        // lock is held. Only the write below is turned away.
        DefaultsStore store(path);
        QVERIFY(store.isOpen());
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BEGIN IMMEDIATE failed")));
        QVERIFY(!store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::Busy);
        // Committing releases the lock. The open store is not told of it; its next write simply
        // succeeds and sets the failure back to None.
        QCOMPARE(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(holder);
        QVERIFY(store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);
    }

    // A file that is not a database, or fails the quick check, is moved aside with its
    // bytes untouched and a new store starts in its place. An empty file is a new store.
    void damagedFilesAreMovedAside_data()
    {
        // Rows without truncation write their bytes to the file as they are. With truncation the
        // test builds a real store from two values of valueSize bytes each and cuts it in half, so
        // the bytes column stays empty.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("truncate");
        QTest::addColumn<bool>("movedAside");
        QTest::addColumn<int>("valueSize");
        QTest::newRow("garbage") << QByteArray(5000, '\x5a') << false << true << 0;
        QTest::newRow("text file") << QByteArray("notes=[1]\n") << false << true << 0;
        QTest::newRow("truncated database") << QByteArray() << true << true << 300000;
        // Large enough that opening checks the header and the small table, not every page.
        QTest::newRow("truncated large database") << QByteArray() << true << true << 6000000;
        QTest::newRow("zero-length file") << QByteArray() << false << false << 0;
    }
    void damagedFilesAreMovedAside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, truncate);
        QFETCH(bool, movedAside);
        QFETCH(int, valueSize);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.sqlite3"));
        if (truncate) {
            {
                DefaultsStore full(path);
                QVERIFY(full.setData(QStringLiteral("notes"), QByteArray(valueSize, 'n')));
                QVERIFY(full.setData(QStringLiteral("categories"), QByteArray(valueSize, 'c')));
            }
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The two values must have reached the main file when the store closed. Were they
            // still in the WAL, halving the file would damage little and the test would prove
            // nothing.
            QVERIFY(f.size() > 200000);
            // The header at the start stays whole and still describes the full database, so the
            // file passes for SQLite at first sight although its second half is gone.
            QVERIFY(f.resize(f.size() / 2));
            f.close();
            // With a WAL left over SQLite could bring lost pages back. The results are not
            // checked, since a clean close normally removes both files already.
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile g(path);
            QVERIFY(g.open(QIODevice::ReadOnly));
            // Taken after the cut, to be compared later with the file that was moved aside.
            bytes = g.readAll();
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // Opening the store is what writes the warning, so it has to be announced before that. A
        // row that keeps its file must not announce it, because an expected warning that stays
        // away fails the test.
        if (movedAside)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved to .*damaged-")));
        DefaultsStore store(path);
        QVERIFY(store.isOpen());
        // The store that starts in place of the damaged file is a full one: empty, without a
        // failure, and able to save. The old file is reported only through setAsidePath().
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);
        QCOMPARE(store.setAsidePath().isEmpty(), !movedAside);
        QVERIFY(store.keys().isEmpty());
        QVERIFY(store.setData(QStringLiteral("notes"), "[]"));
        if (movedAside) {
            QVERIFY(store.setAsidePath().startsWith(path + QStringLiteral(".damaged-")));
            QFile kept(store.setAsidePath());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
        }
        // Opening once more finds a sound file, so nothing is moved this time and the value just
        // written is there.
        DefaultsStore reopened(path);
        QVERIFY(reopened.setAsidePath().isEmpty());
        QCOMPARE(reopened.data(QStringLiteral("notes")), QByteArray("[]"));
    }

    // In a large file the pages of a big value are checked when they are read: a damaged
    // one makes that value unreadable (not absent), and the file stays where it is.
    void damageInsideALargeValueShowsWhenRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.sqlite3"));
        {
            DefaultsStore full(path);
            QVERIFY(full.setText(QStringLiteral("language"), QStringLiteral("en")));
            // Kept in parts, as the note list is: the parts have a table of their own.
            QVERIFY(full.setDataParts(QStringLiteral("notes"), QList<QByteArray>(1000, QByteArray(6000, 'n'))));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Clearing the low 16 bits rounds the middle of the file down to the start of a 65536-byte
        // page: for a file of 6500000 bytes, 3250000 becomes 3211264, which is 49 pages. The parts
        // hold 1000 times 6000 bytes, so the middle falls among them.
        QVERIFY(f.seek((f.size() / 2) & ~qint64(65535)));
        // Overwriting the first 4096 bytes of the page destroys its own header, so SQLite notices
        // the damage when it reads that page.
        QVERIFY(f.write(QByteArray(4096, '\xa5')) == 4096);
        f.close();
        DefaultsStore store(path);
        // Opening did not look at the damaged page, so the file was not set aside, and the small
        // text on another page still reads.
        QVERIFY(store.setAsidePath().isEmpty());
        QCOMPARE(store.text(QStringLiteral("language")), QStringLiteral("en"));
        // Starts as true, so the false found below must have been set by stored().
        bool readable = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot read .notes.")));
        QVERIFY(!store.stored(QStringLiteral("notes"), &readable));
        QVERIFY(!readable);
    }

    // A value of a type this version does not know is not absent: it is there, as it is.
    void unknownTypeIsReadRaw()
    {
        DefaultsStore store(file("unknown.sqlite3"));
        // The cast makes a type number that has no name in the enum, and write() stores it
        // unchanged.
        QVERIFY(store.write({ { QStringLiteral("notes"), DefaultsStore::Type(7), QByteArray("?") } }));
        // The typed getters have no way to express type 7 and return nothing. Only stored() shows
        // that the key is taken; a caller who took it for absent could write over it.
        QVERIFY(!store.raw(QStringLiteral("notes")));
        QVERIFY(!store.data(QStringLiteral("notes")));
        bool readable = false;
        const auto stored = store.stored(QStringLiteral("notes"), &readable);
        QVERIFY(readable);
        QVERIFY(stored);
        QCOMPARE(stored->type, 7);
        QCOMPARE(stored->bytes, QByteArray("?"));
    }

    // A file written by a newer version is read but never changed, not even its version.
    void newerLayoutIsOnlyRead()
    {
        // The store is created and closed first, so the file has a proper layout and differs from
        // a current one only in the version number set below.
        const QString path = file("newer.sqlite3");
        { DefaultsStore first(path); QVERIFY(first.setData(QStringLiteral("notes"), "[1]")); }
        // Asks through a plain connection of its own at each call, so the answer is what the file
        // says and not what an open store remembers.
        const auto version = [&] {
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
            sqlite3_step(stmt);
            const int v = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            return v;
        };
        {
            sqlite3 *db = nullptr;
            sqlite3_open(QFile::encodeName(path).constData(), &db);
            // SQLite keeps user_version in the file header for the application to use. Changing
            // this number alone makes the store take the layout for a newer one.
            QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written now")));
        DefaultsStore store(path);
        QCOMPARE(store.failure(), DefaultsStore::Failure::NewerLayout);
        QVERIFY(store.isNewerLayout());
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        // Both writes are refused, but they leave different traces: the boolean holds in memory
        // for this store, while the data still reads as "[1]" in a new connection.
        QVERIFY(!store.setData(QStringLiteral("notes"), "[2]"));
        QVERIFY(!store.setBool(QStringLiteral("isFirstLaunch"), false));
        QCOMPARE(store.boolean(QStringLiteral("isFirstLaunch")), false); // in force for this run
        QCOMPARE(version(), 9);
        DefaultsStore again(path);
        QCOMPARE(again.data(QStringLiteral("notes")), QByteArray("[1]"));
        // The boolean lived only in the first store's memory, so a new connection does not find
        // it.
        QVERIFY(!again.boolean(QStringLiteral("isFirstLaunch")));
    }

    // On a real small disk: a read-only folder shows what is stored and writes fail until
    // it can be written again; a full disk fails writes until space is freed.
    void realDiskFaults()
    {
        SmallDisk disk;
        // Mounting needs rights that not every machine gives. The test is then skipped, which
        // differs from passing.
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs is not allowed here");
        const QString path = disk.filePath(QStringLiteral("defaults.sqlite3"));
        { DefaultsStore first(path); QVERIFY(first.setData(QStringLiteral("notes"), "[1]")); }

        QVERIFY(disk.setReadOnly(true));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        // Opened after the disk became read-only, so the failure is known from opening alone,
        // before any write is tried.
        DefaultsStore store(path);
        QCOMPARE(store.failure(), DefaultsStore::Failure::ReadOnly);
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        QVERIFY(!store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::ReadOnly);
        QVERIFY(disk.setReadOnly(false));
        // The same store object succeeds once the disk can be written: it must not hold on to the
        // earlier refusal, nor need to be opened again.
        QVERIFY(store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);

        disk.fill();
        // The value is far too big for the space left. The transaction fails as a whole, so "[2]"
        // is still there afterwards.
        QVERIFY(!store.setData(QStringLiteral("notes"), QByteArray(500000, 'x')));
        QCOMPARE(store.failure(), DefaultsStore::Failure::Full);
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[2]"));
        {
            // A store opened on the full disk says so before any write, and reads.
            DefaultsStore atLaunch(path);
            QCOMPARE(atLaunch.failure(), DefaultsStore::Failure::Full);
            QCOMPARE(atLaunch.data(QStringLiteral("notes")), QByteArray("[2]"));
        }
        // Exactly the write that failed before goes through now, which shows that the lack of
        // space was the only obstacle.
        disk.free();
        QVERIFY(store.setData(QStringLiteral("notes"), QByteArray(500000, 'x')));
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);
    }

    // Random edits of a value kept as parts read back as the concatenation, through this
    // connection and a fresh one; plain writes and a second writer in between are seen too.
    void partedValuesReadBackWhole_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("interleaveOtherWriters");
        QTest::newRow("single writer") << 300 << false;
        QTest::newRow("other writers in between") << 150 << true;
    }
    void partedValuesReadBackWhole()
    {
        QFETCH(int, steps);
        QFETCH(bool, interleaveOtherWriters);
        const QString path = file(interleaveOtherWriters ? "parts-mixed.sqlite3" : "parts.sqlite3");
        // Both connections stay open through all steps, so each must notice what the other commits
        // between its own calls.
        DefaultsStore store(path);
        DefaultsStore other(path);
        // The fixed seed gives the same edits on every run, so a failing step can be repeated.
        QRandomGenerator random(1234);
        QList<QByteArray> parts = { "[", "]" };
        const QString key = QStringLiteral("notes");
        for (int step = 0; step < steps; ++step) {
            // The upper bound of bounded() is excluded, so with 5 parts the position runs from 0
            // to 5, and 5 inserts at the end. Replacing and removing need an existing part and
            // wrap round: 5 % 5 is 0.
            const int position = int(random.bounded(parts.size() + 1));
            switch (random.bounded(4)) {
            case 0: // append
                parts.append(QByteArray::number(step));
                break;
            case 1: // insert anywhere
                parts.insert(position, QByteArray::number(step) + "i");
                break;
            case 2: // replace
                // The check for an empty list also keeps the modulo from dividing by zero. The new
                // part has 0 to 49 bytes, so empty parts are tried too.
                if (!parts.isEmpty())
                    parts[position % parts.size()] = QByteArray(int(random.bounded(50)), 'r');
                break;
            case 3: // remove one or two
                // Removes one or two parts but never past the end: with 5 parts and a start at 4
                // only one is left, so min(1, 2) takes one.
                if (!parts.isEmpty())
                    parts.remove(position % parts.size(), std::min<qsizetype>(parts.size() - position % parts.size(), 1 + random.bounded(2)));
                break;
            }
            // In steps 5, 15, 25 and so on the other connection replaces the parts, and in steps
            // 7, 17, 27 it stores a plain value. What the first store knows of the rows is then
            // out of date, and its next write must notice.
            if (interleaveOtherWriters && step % 10 == 5)
                QVERIFY(other.setDataParts(key, { "other" }));
            if (interleaveOtherWriters && step % 10 == 7)
                QVERIFY(other.setData(key, "plain"));
            QVERIFY(store.setDataParts(key, parts));
            const QByteArray whole = parts.join();
            // Checked after every step and through both connections, so a wrong order or a lost
            // part shows at the edit that caused it.
            QCOMPARE(store.data(key), whole);
            QCOMPARE(other.data(key), whole);
        }
        DefaultsStore reopened(path);
        QCOMPARE(reopened.data(key), parts.join());
    }

    // Parts read in batches come with ids; a later write that gives unchanged parts by id
    // alone keeps them, and asks for their bytes only when it must write them after all.
    void partsReadInBatchesAndWrittenById_data()
    {
        // The limit decides how many parts come in one call. With 1048576 all seven fit into one
        // batch, with 1 each part fills a batch alone, and with 4 they fall into groups.
        QTest::addColumn<qsizetype>("batchBytes");
        QTest::addColumn<bool>("otherWriterBetween");
        QTest::newRow("one batch") << qsizetype(1 << 20) << false;
        QTest::newRow("a part per batch") << qsizetype(1) << false;
        QTest::newRow("another writer between read and write") << qsizetype(4) << true;
    }
    void partsReadInBatchesAndWrittenById()
    {
        QFETCH(qsizetype, batchBytes);
        QFETCH(bool, otherWriterBetween);
        const QString path = file("byid.sqlite3");
        const QString key = QStringLiteral("k");
        QList<QByteArray> parts { "[", "aa", ",", "bbb", ",", "c", "]" };
        // The temporary store is gone at the end of the statement, so the next one opens a
        // finished file and has to learn the parts by reading them.
        QVERIFY(DefaultsStore(path).setDataParts(key, parts));

        DefaultsStore store(path);
        QList<QByteArray> read;
        QList<qint64> ids;
        int batches = 0;
        // The batch holds views and not bytes of its own, so each part is copied before the
        // function returns. Returning true asks for the next batch.
        const auto collect = [&](const QList<QByteArrayView> &batch, const QList<qint64> &batchIds) {
            ++batches;
            for (QByteArrayView part : batch)
                read.append(part.toByteArray());
            ids.append(batchIds);
            return true;
        };
        QCOMPARE(store.readParts(key, collect, batchBytes), DefaultsStore::PartsRead::Read);
        QCOMPARE(read, parts);
        QCOMPARE(ids.size(), parts.size());
        // The ids rise in the order of the parts. The store relies on this order when it is later
        // given ids instead of bytes.
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        // With a limit of 4 the parts of 1, 2, 1, 3, 1, 1 and 1 bytes split into "[aa," with 4
        // bytes, "bbb," with 4 and "c]" with 2, which makes three batches.
        QCOMPARE(batches, batchBytes == 1 ? int(parts.size()) : batchBytes == 4 ? 3 : 1);
        if (otherWriterBetween)
            QVERIFY(DefaultsStore(path).setDataParts(key, { "other" }));

        // "bbb" goes, "d" comes after "c": only the comma and "d" are asked for.
        QList<qint64> next { ids[0], ids[1], ids[4], ids[5], -1, -1, ids[6] };
        // Records the positions in the new list for which the store wants bytes. An id of -1 marks
        // a part that is new.
        QList<qsizetype> asked;
        const QList<QByteArray> expected { "[", "aa", ",", "c", ",", "d", "]" };
        // The index counts in the new list, not in the old one: position 3 is "c", which was
        // number 5 when it was read.
        const auto bytesOf = [&](qsizetype i) {
            asked.append(i);
            return expected[i];
        };
        // The id list goes in and comes back changed: afterwards it holds an id for every part,
        // rising again, ready for the next write.
        QVERIFY(store.setDataParts(key, next, bytesOf));
        QCOMPARE(store.data(key), expected.join());
        QCOMPARE(DefaultsStore(path).data(key), expected.join());
        QCOMPARE(next.size(), expected.size());
        QVERIFY(std::is_sorted(next.cbegin(), next.cend()));
        if (otherWriterBetween) {
            // The other writer replaced the rows, so the ids read before no longer name these
            // parts. The store must ask for all seven instead of trusting the list.
            QCOMPARE(asked, (QList<qsizetype> { 0, 1, 2, 3, 4, 5, 6 })); // all of them written again
        } else {
            QCOMPARE(asked, (QList<qsizetype> { 4, 5 }));
            QCOMPARE(next[3], ids[5]); // "c" kept its row
        }

        // An id out of order, or one that names no part, is written from its bytes.
        asked.clear();
        // By now "[", "aa", ",", "c", ",", "d" and "]" have ids 0 to 6 of this copy. The next list
        // swaps "aa" and "d" and puts an id that belongs to no part at position 4.
        const QList<qint64> written = next;
        QList<qint64> shuffled { written[0], written[5], written[2], written[3], 123456789, written[1], written[6] };
        const QList<QByteArray> shuffledBytes { "[", "d", ",", "c", ",", "aa", "]" };
        QVERIFY(store.setDataParts(key, shuffled, [&](qsizetype i) {
            asked.append(i);
            return shuffledBytes[i];
        }));
        QCOMPARE(DefaultsStore(path).data(key), shuffledBytes.join());
        // Position 4 has no row to keep, so its bytes are needed, while both brackets are still in
        // order and must not be asked for. Which of the swapped parts keep their rows is left
        // open.
        QVERIFY(asked.contains(4) && !asked.contains(0) && !asked.contains(6));
    }

    void readingPartsStopsOrDeclines()
    {
        const QString path = file("declines.sqlite3");
        DefaultsStore store(path);
        QVERIFY(store.setDataParts(QStringLiteral("parted"), { "[", "1", ",", "2", "]" }));
        QVERIFY(store.setData(QStringLiteral("plain"), "[1,2]"));
        int calls = 0;
        // Says yes to the first batch and no to the second. With one part per batch, reading ends
        // after two of the five parts.
        const auto stop = [&](const QList<QByteArrayView> &, const QList<qint64> &) { return ++calls < 2; };
        QCOMPARE(store.readParts(QStringLiteral("parted"), stop, 1), DefaultsStore::PartsRead::Stopped);
        QCOMPARE(calls, 2);
        // A plain value and an absent key are both declined without calling the function, so the
        // count stays at 2.
        QCOMPARE(store.readParts(QStringLiteral("plain"), stop), DefaultsStore::PartsRead::NotParted);
        QCOMPARE(store.readParts(QStringLiteral("absent"), stop), DefaultsStore::PartsRead::NotParted);
        QCOMPARE(calls, 2);
        // The reading that broke off leaves nothing behind: the whole value can be read at once
        // afterwards.
        QCOMPARE(store.data(QStringLiteral("parted")), QByteArray("[1,2]"));
    }

    // Inserting again and again at one place uses up the room between two parts; the
    // store then lays the parts out afresh.
    void repeatedInsertsAtOnePlace()
    {
        DefaultsStore store(file("gap.sqlite3"));
        QList<QByteArray> parts = { "a", "z" };
        // Each part goes in right after "a" and before the one added last, so the list ends as
        // "a", "59", "58" down to "0", "z". The room after "a" shrinks with every step.
        for (int i = 0; i < 60; ++i) {
            parts.insert(1, QByteArray::number(i));
            QVERIFY(store.setDataParts(QStringLiteral("k"), parts));
        }
        QCOMPARE(store.data(QStringLiteral("k")), parts.join());
    }

    void plainWriteReplacesParts()
    {
        DefaultsStore store(file("replace.sqlite3"));
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "1", "]" }));
        // The text has to remove the parts as well. If they stayed behind, data() could still put
        // the old list together. The second half of the test goes the other way, from text to
        // parts.
        QVERIFY(store.setText(QStringLiteral("notes"), QStringLiteral("text")));
        QVERIFY(!store.data(QStringLiteral("notes")));
        QCOMPARE(store.text(QStringLiteral("notes")), QStringLiteral("text"));
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "2", "]" }));
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[2]"));
        QVERIFY(!store.text(QStringLiteral("notes")));
    }

    // Several values in parts, plain writes and removals commit in one transaction: all of
    // them or, when the disk fails, none; unchanged parts go by id on the next write.
    void severalPartedValuesInOneTransaction_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("commits") << false;
        QTest::newRow("disk full: none of it") << true;
    }
    void severalPartedValuesInOneTransaction()
    {
        QFETCH(bool, fail);
        const QString path = file("several.sqlite3");
        // Both rows share this name. Without the removal the second one would start with "deleted"
        // and "extra" already stored, and could not show that a failed transaction leaves them
        // out.
        QFile::remove(path);
        DefaultsStore store(path);
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "1", ",", "2", "]" }));
        QVERIFY(store.setData(QStringLiteral("gone"), "x"));
        // Three new parts for each value. The lists are passed by pointer, because the store
        // writes the ids it gives the parts back into them.
        QList<qint64> notes = { -1, -1, -1 };
        QList<qint64> deleted = { -1, -1, -1 };
        QList<QByteArray> asked;
        // Makes the function that hands out the bytes of one value. It keeps its own copy of the
        // parts, since the list given in the call is gone before the store asks, while all such
        // functions record into the same asked list.
        const auto bytes = [&](const QList<QByteArray> &parts) {
            return [&asked, parts](qsizetype i) {
                asked << parts[i];
                return parts[i];
            };
        };
        // Held by pointer so that the fault outlasts the if block and can be ended at a chosen
        // moment, after the write and before the file is checked.
        std::unique_ptr<FaultyVfs::FailingWrites> failing;
        if (fail) {
            failing = std::make_unique<FaultyVfs::FailingWrites>(SQLITE_FULL);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        }
        // One call changes four keys: it shortens "notes", creates "deleted", removes "gone" and
        // adds a text.
        const bool ok = store.setDataParts(
            QList<DefaultsStore::PartedWrite> { { QStringLiteral("notes"), &notes, bytes({ "[", "1", "]" }) },
                                                { QStringLiteral("deleted"), &deleted, bytes({ "[", "2", "]" }) } },
            { DefaultsStore::Write::removal(QStringLiteral("gone")),
              { QStringLiteral("extra"), DefaultsStore::Type::Text, "t" } });
        QCOMPARE(ok, !fail);
        failing.reset();
        DefaultsStore other(path);
        // After a failure each key is as it was: the old list is there, "gone" still exists and
        // the two new keys do not. One of them differing would mean that part of the transaction
        // got through.
        QCOMPARE(other.data(QStringLiteral("notes")), fail ? QByteArray("[1,2]") : QByteArray("[1]"));
        QCOMPARE(other.data(QStringLiteral("deleted")).has_value(), !fail);
        QCOMPARE(other.data(QStringLiteral("gone")).has_value(), fail);
        QCOMPARE(other.text(QStringLiteral("extra")).has_value(), !fail);
        if (fail)
            return;
        QCOMPARE(other.data(QStringLiteral("deleted")), QByteArray("[2]"));
        // Appending to the one value asks only for its new parts.
        asked.clear();
        // The earlier write filled in three ids. The two new parts go between "2" and "]", so only
        // "," and "3" lack one.
        deleted = { deleted[0], deleted[1], -1, -1, deleted[2] };
        QVERIFY(store.setDataParts(QList<DefaultsStore::PartedWrite> {
            { QStringLiteral("deleted"), &deleted, bytes({ "[", "2", ",", "3", "]" }) } }));
        QCOMPARE(asked, QList<QByteArray>({ ",", "3" }));
        QCOMPARE(DefaultsStore(path).data(QStringLiteral("deleted")), QByteArray("[2,3]"));
    }

    // Keys by prefix come from the key index, in order, whatever else is stored.
    void keysByPrefix_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("versions of one note") << QStringLiteral("v.A.") << QStringList { "v.A.1", "v.A.2" };
        // "v/" is the tightest neighbour here, because "/" comes right after "." in the character
        // order. The row shows that the range for "v." stops just before it.
        QTest::newRow("all versions") << QStringLiteral("v.") << QStringList { "v.A.1", "v.A.2", "v.B.1" };
        QTest::newRow("none") << QStringLiteral("w") << QStringList();
        QTest::newRow("everything") << QString() << QStringList { "notes", "v.A.1", "v.A.2", "v.B.1", "v/", "vz" };
        // The percent sign stands for itself. Taken as a wildcard it would match each key that
        // begins with "v".
        QTest::newRow("not a pattern") << QStringLiteral("v%") << QStringList();
    }
    void keysByPrefix()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, expected);
        DefaultsStore store(file("prefix.sqlite3"));
        // Written out of order on purpose, so that a sorted answer can't be the order of
        // insertion.
        for (const char *key : { "vz", "v.B.1", "v.A.2", "notes", "v/", "v.A.1" })
            QVERIFY(store.setData(QString::fromLatin1(key), "x"));
        QCOMPARE(store.keys(prefix), expected);
    }

    // A file from the first layout (no `parted` column) opens, keeps its values and takes
    // parted writes.
    void opensAFileFromTheFirstLayout()
    {
        const QString path = file("first-layout.sqlite3");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
            // The page size must be set before the first table exists. Types 0 and 1 are read
            // below as data and text, and the casts store the values as BLOBs, as the column
            // declares.
            QCOMPARE(sqlite3_exec(db,
                                  "PRAGMA page_size=65536; PRAGMA journal_mode=WAL;"
                                  "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                  "value BLOB NOT NULL);"
                                  "INSERT INTO defaults VALUES('notes', 0, CAST('[1,2]' AS BLOB));"
                                  "INSERT INTO defaults VALUES('selectedLanguage', 1, CAST('ru' AS BLOB));",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        DefaultsStore store(path);
        QCOMPARE(store.path(), path); // not the in-memory fallback
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1,2]"));
        QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("ru"));
        // A write in parts needs what the first layout lacks, so it succeeds only if the store has
        // brought the file up to date.
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "3", "]" }));
        DefaultsStore reopened(path);
        QCOMPARE(reopened.data(QStringLiteral("notes")), QByteArray("[3]"));
    }

    // Stores of a layout this version cannot bring up to date where they lie (a file of
    // the first layout, as the sqlite3 shell writes it, in a read-only folder or as a
    // read-only file; a newer layout without values in parts) are read all the same: the
    // notes show, with the notice that they cannot be changed.
    void layoutsThatCannotBeUpgradedAreRead_data()
    {
        // The readOnly column names what is protected: the folder, the file or, when empty,
        // nothing. In the last row both obstacles are present, and the newer layout is the one
        // that must be reported.
        QTest::addColumn<QByteArray>("schema");
        QTest::addColumn<QString>("readOnly");
        QTest::addColumn<DefaultsStore::Failure>("failure");
        const QByteArray firstLayout = "CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                                       "value BLOB NOT NULL);";
        const QByteArray newerLayout = "PRAGMA user_version = 9; CREATE TABLE defaults (key TEXT PRIMARY KEY NOT NULL, "
                                       "type INTEGER NOT NULL, value BLOB NOT NULL, origin TEXT);";
        QTest::newRow("first layout, read-only folder") << firstLayout << "folder" << DefaultsStore::Failure::ReadOnly;
        QTest::newRow("first layout in WAL mode, read-only folder")
            << "PRAGMA journal_mode=WAL;" + firstLayout << "folder" << DefaultsStore::Failure::ReadOnly;
        QTest::newRow("first layout, read-only file") << firstLayout << "file" << DefaultsStore::Failure::ReadOnly;
        QTest::newRow("newer layout without parts") << newerLayout << "" << DefaultsStore::Failure::NewerLayout;
        QTest::newRow("newer layout without parts, read-only folder")
            << newerLayout << "folder" << DefaultsStore::Failure::NewerLayout;
    }
    void layoutsThatCannotBeUpgradedAreRead()
    {
        QFETCH(QByteArray, schema);
        QFETCH(QString, readOnly);
        QFETCH(DefaultsStore::Failure, failure);
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs is not allowed here");
        const QString path = disk.filePath(QStringLiteral("defaults.sqlite3"));
        // The list is encoded as the app stores it but put in as one plain value, since neither of
        // these layouts has parts.
        const QByteArray notes = StoredForm::encodeNotes(notesTitled({ "first", "second" }));
        // The schema and the INSERT run as one text, statement by statement. The encoded notes are
        // bound to ?1 in the last one.
        QVERIFY(execOn(path, schema + "INSERT INTO defaults(key, type, value) VALUES('notes', 0, ?1);", notes));
        QVERIFY(execOn(path, "INSERT INTO defaults(key, type, value) VALUES('selectedLanguage', 1, 'ru')"));
        // The immutable attribute stops even root from writing, which permission bits do not.
        // Setting it needs special rights, so the row is skipped where it fails.
        const QString immutable = QStringLiteral("chattr");
        if (readOnly == QLatin1String("folder"))
            QVERIFY(disk.setReadOnly(true));
        else if (readOnly == QLatin1String("file")
                 && QProcess::execute(immutable, { QStringLiteral("+i"), path }) != 0)
            QSKIP("cannot make the file immutable here");
        // A failed check returns from the test at once, so the protection is lifted by a guard. It
        // is declared after the disk and therefore runs before the disk is taken down.
        const auto writable = qScopeGuard([&] {
            disk.setReadOnly(false);
            if (readOnly == QLatin1String("file"))
                QProcess::execute(immutable, { QStringLiteral("-i"), path });
        });

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written now")));
        DefaultsStore store(path);
        QVERIFY(store.isOpen());
        QCOMPARE(store.failure(), failure);
        QCOMPARE(store.data(QStringLiteral("notes")), notes);
        QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("ru"));
        // The table has no column that tells of parts, and still the answer must be "not parted"
        // and not an error, so that the caller reads the value whole.
        QCOMPARE(store.readParts(QStringLiteral("notes"), [](auto &, auto &) { return true; }),
                 DefaultsStore::PartsRead::NotParted);
        // The same file seen from the notes' side: the list loads completely and does not count as
        // unreadable, and the problem reported follows from the store's failure.
        NoteStore noteStore(store);
        noteStore.loadNotes();
        QCOMPARE(titlesOf(noteStore.notes()), QStringList({ "first", "second" }));
        QVERIFY(!noteStore.notesUnreadable());
        QCOMPARE(noteStore.storageProblem(), failure == DefaultsStore::Failure::NewerLayout
                                                 ? NoteStore::StorageProblem::NewerVersion
                                                 : NoteStore::StorageProblem::ReadOnly);
    }

    // In a read-only folder whose WAL holds a note and which has no index (-shm), the file
    // can only be read as it lies, without that note. Once the folder can be written, the
    // list is read again before it is saved: the hidden note and the one added meanwhile
    // are both kept.
    void staleReadOnlyViewNeverOverwritesNewerNotes()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs is not allowed here");
        const QString path = disk.filePath(QStringLiteral("defaults.sqlite3"));
        {
            // This store is the only connection, so closing it moves its WAL into the main file.
            // The first note is therefore found there later.
            DefaultsStore first(path);
            NoteStore writer(first);
            writer.addNote(QStringLiteral("checkpointed"), QStringLiteral("in the file"), Category::builtIns().first());
        }
        {
            // A second connection that leaves the WAL and its index behind when it closes
            // keeps the next note in the WAL alone.
            sqlite3 *holder = nullptr;
            // It stays open while the second store closes, so that store is not the last
            // connection and leaves the WAL as it is.
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
            // The plain connection is the last to close and would move the WAL into the file. This
            // setting prevents that.
            QCOMPARE(sqlite3_db_config(holder, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
            // SQLite opens a database only when it is used. The query makes this connection take
            // part in the WAL before the store comes and goes.
            QCOMPARE(sqlite3_exec(holder, "SELECT count(*) FROM defaults", nullptr, nullptr, nullptr), SQLITE_OK);
            {
                DefaultsStore second(path);
                NoteStore writer(second);
                writer.loadNotes();
                writer.addNote(QStringLiteral("only in the WAL"), QString(), Category::builtIns().first());
                QVERIFY(!writer.hasUnsavedChanges());
            }
            sqlite3_close(holder);
        }
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
        // The index tells a reader what the WAL holds. Without it SQLite has to build a new one,
        // which a read-only folder does not allow, so the second note stays hidden.
        QVERIFY(QFile::remove(path + QStringLiteral("-shm")));
        QVERIFY(disk.setReadOnly(true));
        const auto writable = qScopeGuard([&] { disk.setReadOnly(false); });

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        DefaultsStore defaults(path);
        // In place before the folder becomes writable, so the one signal about outdated values is
        // not missed.
        QSignalSpy outdated(&defaults, &DefaultsStore::valuesOutdated);
        NoteStore store(defaults);
        store.loadNotes();
        QCOMPARE(titlesOf(store.notes()), QStringList { "checkpointed" }); // the WAL could not be read
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::ReadOnly);
        // This note exists only in memory, on top of a list that lacks the hidden one. Saving that
        // list as it stands would delete the hidden note.
        store.addNote(QStringLiteral("added while read-only"), QString(), Category::builtIns().first());
        QVERIFY(store.hasUnsavedChanges());

        QVERIFY(disk.setReadOnly(false));
        // The test only waits: the store has to find out by itself that the folder can be written,
        // and it gets up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasUnsavedChanges(), 20000);
        QCOMPARE(outdated.count(), 1);
        QVERIFY(outdated.first().first().toStringList().contains(QStringLiteral("notes")));
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::None);
        // The notes of the file come first, in their own order, and the one added in memory
        // follows.
        const QStringList expected { "checkpointed", "only in the WAL", "added while read-only" };
        QCOMPARE(titlesOf(store.notes()), expected);
        DefaultsStore reread(path);
        NoteStore check(reread);
        check.loadNotes();
        QCOMPARE(titlesOf(check.notes()), expected);
    }

    // Another program deletes or replaces the file (or its WAL) under the open store: the
    // next save notices, says so, opens the file now at the path and saves there what is
    // shown, merged with what that file holds. Nothing committed is written into a file
    // nobody will read again.
    void replacedFileIsNoticedAndWrittenAgain_data()
    {
        // The replaced file brings "x" with it, and the notes of the file stand before the ones
        // shown. In the other rows the path holds nothing the app does not show already.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("file, WAL and index deleted") << "delete" << QStringList { "a", "b", "c" };
        QTest::newRow("WAL and index deleted") << "delete-wal" << QStringList { "a", "b", "c" };
        QTest::newRow("replaced by another store") << "replace" << QStringList { "x", "a", "b", "c" };
    }
    void replacedFileIsNoticedAndWrittenAgain()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.sqlite3"));
        const QString other = dir.filePath(QStringLiteral("other.sqlite3"));
        {
            // Closed before it is used, so its note is in the main file and renaming that one file
            // moves the whole store.
            DefaultsStore otherStore(other);
            NoteStore writer(otherStore);
            writer.addNote(QStringLiteral("x"), QString(), Category::builtIns().first());
        }
        DefaultsStore defaults(path);
        NoteStore store(defaults);
        store.loadNotes();
        store.loadCategories();
        store.addNote(QStringLiteral("a"), QString(), Category::builtIns().first());
        store.addNote(QStringLiteral("b"), QString(), Category::builtIns().first());
        QVERIFY(!store.hasUnsavedChanges());
        QVERIFY(!store.storeFileReplaced());
        QSignalSpy status(&store, &NoteStore::storageStatusChanged);

        const QStringList companions { QStringLiteral("-wal"), QStringLiteral("-shm") };
        // Removed in every row. Notes that were only in this WAL are then no longer on disk and
        // have to come back from the list in memory.
        for (const QString &suffix : companions)
            QVERIFY(QFile::remove(path + suffix));
        // The open store keeps its hold on the old file after a delete or rename, since on Unix an
        // open file outlives its name. Without a check its writes would go to a file that has no
        // path.
        if (change == QLatin1String("delete"))
            QVERIFY(QFile::remove(path));
        else if (change == QLatin1String("replace"))
            QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);

        // All three warnings have to appear: the change is noticed, the write is held back until
        // the file has been read, and the first save counts as failed. They are announced before
        // addNote(), which starts the saving.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("deleted or replaced")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not written before it is read again")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not save")));
        store.addNote(QStringLiteral("c"), QString(), Category::builtIns().first());
        // The second attempt comes from the store itself while the test waits and events are
        // handled.
        QTRY_VERIFY(!store.hasUnsavedChanges());
        // The note of the replacement stays set after the save has worked, while the storage
        // problem is gone again.
        QVERIFY(store.storeFileReplaced());
        QVERIFY(status.count() > 0);
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::None);
        QCOMPARE(titlesOf(store.notes()), expected);
        DefaultsStore reread(path);
        NoteStore check(reread);
        check.loadNotes();
        QCOMPARE(titlesOf(check.notes()), expected);
        // The new file must have the categories too, although nothing but a note was added since
        // the change.
        QVERIFY(reread.data(QStringLiteral("categories")).has_value());
    }

    // Notes are their owner's alone: under the usual umask 022 the folders the store makes
    // are 0700 and its file, WAL and index 0600; a folder and files that others could read
    // are tightened when the store opens them, and so is a damaged file it sets aside.
    void filesArePrivateWhateverTheUmask_data()
    {
        QTest::addColumn<QString>("setUp");
        QTest::newRow("new folders") << "new";
        QTest::newRow("existing folder and files") << "existing";
        QTest::newRow("damaged file set aside") << "damaged";
    }
    void filesArePrivateWhateverTheUmask()
    {
        QFETCH(QString, setUp);
        // The umask belongs to the whole process, so it is put back on every way out of the test.
        // With 022 a folder asked for as 0777 becomes 0755 and a file asked for as 0666 becomes
        // 0644.
        const mode_t umaskBefore = ::umask(022);
        const auto restore = qScopeGuard([&] { ::umask(umaskBefore); });
        QTemporaryDir dir;
        const QString parent = dir.filePath(QStringLiteral("share"));
        const QString folder = parent + QStringLiteral("/Plovi.Notes");
        const QString path = folder + QStringLiteral("/defaults.sqlite3");
        // Stands for a file that an earlier start set aside. It holds notes as well, so opening
        // the store must tighten it too.
        const QString earlierDamaged = path + QStringLiteral(".damaged-20260101T000000Z");
        if (setUp != QLatin1String("new")) {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(modeOf(folder), 0755);
            // The same text serves two rows: at the store's own path it is the damaged file,
            // otherwise it is the one set aside before.
            QFile file(setUp == QLatin1String("damaged") ? path : earlierDamaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a database");
            file.close();
            // Checks that others can read the file beforehand. If it were private already, the
            // later check would show nothing.
            QCOMPARE(modeOf(file.fileName()), 0644);
            if (setUp == QLatin1String("existing")) {
                QVERIFY(execOn(path, "PRAGMA journal_mode=WAL; CREATE TABLE t(x)"));
                QCOMPARE(modeOf(path), 0644);
            }
        }
        if (setUp == QLatin1String("damaged"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved to")));
        DefaultsStore store(path);
        // The write makes sure that the WAL and its index exist before their modes are looked at.
        QVERIFY(store.setData(QStringLiteral("notes"), "[1]"));
        QCOMPARE(modeOf(folder), 0700);
        // Only in this row did the store make the outer folder. In the others the test made it,
        // and its mode is not checked.
        if (setUp == QLatin1String("new"))
            QCOMPARE(modeOf(parent), 0700);
        // The store has to be open still: closing the last connection would remove the WAL and its
        // index, and their mode would read as -1.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QCOMPARE(modeOf(path + suffix), 0600);
        if (setUp == QLatin1String("existing"))
            QCOMPARE(modeOf(earlierDamaged), 0600);
        if (setUp == QLatin1String("damaged")) {
            QVERIFY(!store.setAsidePath().isEmpty());
            QCOMPARE(modeOf(store.setAsidePath()), 0600);
        }
    }

    void databaseUsesWalAndLargePages()
    {
        { DefaultsStore store(file("pragmas.sqlite3")); store.setBool(QStringLiteral("x"), true); }
        // Read as plain bytes after the store has closed, so the header shows what was settled in
        // the file itself.
        QFile db(file("pragmas.sqlite3"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray header = db.read(100);
        QCOMPARE(header.left(16), QByteArray("SQLite format 3\0", 16));
        // The page size is a big-endian number in two bytes, and 65536 does not fit there. SQLite
        // writes 1 for it, so the bytes are 0 and 1, and (0 << 8) | 1 gives 1.
        QCOMPARE((uchar(header[16]) << 8) | uchar(header[17]), 1); // 1 means 65536
        QCOMPARE(int(header[18]), 2); // write version 2: WAL
    }
};

// Starts a core application without a display. The tests that wait need its event handling,
// because the store's own later attempts to save happen during those waits.
QTEST_GUILESS_MAIN(TestDefaultsStore)
#include "tst_defaultsstore.moc"
