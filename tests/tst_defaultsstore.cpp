#include "defaultsstore.h"
#include "faultinjection.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

class TestDefaultsStore : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { FaultyVfs::install(); }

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
        const QByteArray bytes("[\0\xff]", 4);
        {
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
        QSignalSpy spy(&store, &DefaultsStore::valueChanged);
        QVERIFY(!store.text(QStringLiteral("selectedLanguage"))); // cached as absent
        store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("ru"));
        QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("ru"));
        store.setData(QStringLiteral("selectedLanguage"), "x"); // replaced by another type
        QVERIFY(!store.text(QStringLiteral("selectedLanguage")));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("selectedLanguage"));
    }

    void twoConnectionsSeeEachOthersCommits()
    {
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
        QFile::remove(path);
        DefaultsStore store(path);
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "1", "]" }));
        QVERIFY(store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("en")));
        QSignalSpy status(&store, &DefaultsStore::writeStatusChanged);
        {
            FaultyVfs::FailingWrites failing(code);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
            QVERIFY(!store.setDataParts(QStringLiteral("notes"), { "[", "1", ",", "2", "]" }));
            QCOMPARE(store.failure(), failure);
            QVERIFY(!store.setData(QStringLiteral("other"), "x"));
            QVERIFY(!store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("zh")));
            QCOMPARE(store.text(QStringLiteral("selectedLanguage")), QStringLiteral("zh"));
            QVERIFY(store.hasPendingWrites());
            QVERIFY(!store.retryPendingWrites());
        }
        QVERIFY(status.count() >= 1);
        {
            DefaultsStore other(path);
            QCOMPARE(other.data(QStringLiteral("notes")), QByteArray("[1]"));
            QVERIFY(!other.data(QStringLiteral("other")));
            QCOMPARE(other.text(QStringLiteral("selectedLanguage")), QStringLiteral("en"));
        }
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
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
        sqlite3 *holder = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &holder), SQLITE_OK);
        QCOMPARE(sqlite3_exec(holder, "BEGIN IMMEDIATE; UPDATE defaults SET type = type;", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        DefaultsStore store(path);
        QVERIFY(store.isOpen());
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("BEGIN IMMEDIATE failed")));
        QVERIFY(!store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::Busy);
        QCOMPARE(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(holder);
        QVERIFY(store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);
    }

    // A file that is not a database, or fails the quick check, is moved aside with its
    // bytes untouched and a new store starts in its place. An empty file is a new store.
    void damagedFilesAreMovedAside_data()
    {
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
            QVERIFY(f.size() > 200000);
            QVERIFY(f.resize(f.size() / 2));
            f.close();
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile g(path);
            QVERIFY(g.open(QIODevice::ReadOnly));
            bytes = g.readAll();
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        if (movedAside)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("moved to .*damaged-")));
        DefaultsStore store(path);
        QVERIFY(store.isOpen());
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
        QVERIFY(f.seek((f.size() / 2) & ~qint64(65535)));
        QVERIFY(f.write(QByteArray(4096, '\xa5')) == 4096);
        f.close();
        DefaultsStore store(path);
        QVERIFY(store.setAsidePath().isEmpty());
        QCOMPARE(store.text(QStringLiteral("language")), QStringLiteral("en"));
        bool readable = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot read .notes.")));
        QVERIFY(!store.stored(QStringLiteral("notes"), &readable));
        QVERIFY(!readable);
    }

    // A value of a type this version does not know is not absent: it is there, as it is.
    void unknownTypeIsReadRaw()
    {
        DefaultsStore store(file("unknown.sqlite3"));
        QVERIFY(store.write({ { QStringLiteral("notes"), DefaultsStore::Type(7), QByteArray("?") } }));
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
        const QString path = file("newer.sqlite3");
        { DefaultsStore first(path); QVERIFY(first.setData(QStringLiteral("notes"), "[1]")); }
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
            QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be written now")));
        DefaultsStore store(path);
        QCOMPARE(store.failure(), DefaultsStore::Failure::NewerLayout);
        QVERIFY(store.isNewerLayout());
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        QVERIFY(!store.setData(QStringLiteral("notes"), "[2]"));
        QVERIFY(!store.setBool(QStringLiteral("isFirstLaunch"), false));
        QCOMPARE(store.boolean(QStringLiteral("isFirstLaunch")), false); // in force for this run
        QCOMPARE(version(), 9);
        DefaultsStore again(path);
        QCOMPARE(again.data(QStringLiteral("notes")), QByteArray("[1]"));
        QVERIFY(!again.boolean(QStringLiteral("isFirstLaunch")));
    }

    // On a real small disk: a read-only folder shows what is stored and writes fail until
    // it can be written again; a full disk fails writes until space is freed.
    void realDiskFaults()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP("mounting a small tmpfs is not allowed here");
        const QString path = disk.filePath(QStringLiteral("defaults.sqlite3"));
        { DefaultsStore first(path); QVERIFY(first.setData(QStringLiteral("notes"), "[1]")); }

        QVERIFY(disk.setReadOnly(true));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        DefaultsStore store(path);
        QCOMPARE(store.failure(), DefaultsStore::Failure::ReadOnly);
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[1]"));
        QVERIFY(!store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::ReadOnly);
        QVERIFY(disk.setReadOnly(false));
        QVERIFY(store.setData(QStringLiteral("notes"), "[2]"));
        QCOMPARE(store.failure(), DefaultsStore::Failure::None);

        disk.fill();
        QVERIFY(!store.setData(QStringLiteral("notes"), QByteArray(500000, 'x')));
        QCOMPARE(store.failure(), DefaultsStore::Failure::Full);
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[2]"));
        {
            // A store opened on the full disk says so before any write, and reads.
            DefaultsStore atLaunch(path);
            QCOMPARE(atLaunch.failure(), DefaultsStore::Failure::Full);
            QCOMPARE(atLaunch.data(QStringLiteral("notes")), QByteArray("[2]"));
        }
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
        DefaultsStore store(path);
        DefaultsStore other(path);
        QRandomGenerator random(1234);
        QList<QByteArray> parts = { "[", "]" };
        const QString key = QStringLiteral("notes");
        for (int step = 0; step < steps; ++step) {
            const int position = int(random.bounded(parts.size() + 1));
            switch (random.bounded(4)) {
            case 0: // append
                parts.append(QByteArray::number(step));
                break;
            case 1: // insert anywhere
                parts.insert(position, QByteArray::number(step) + "i");
                break;
            case 2: // replace
                if (!parts.isEmpty())
                    parts[position % parts.size()] = QByteArray(int(random.bounded(50)), 'r');
                break;
            case 3: // remove one or two
                if (!parts.isEmpty())
                    parts.remove(position % parts.size(), std::min<qsizetype>(parts.size() - position % parts.size(), 1 + random.bounded(2)));
                break;
            }
            if (interleaveOtherWriters && step % 10 == 5)
                QVERIFY(other.setDataParts(key, { "other" }));
            if (interleaveOtherWriters && step % 10 == 7)
                QVERIFY(other.setData(key, "plain"));
            QVERIFY(store.setDataParts(key, parts));
            const QByteArray whole = parts.join();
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
        QVERIFY(DefaultsStore(path).setDataParts(key, parts));

        DefaultsStore store(path);
        QList<QByteArray> read;
        QList<qint64> ids;
        int batches = 0;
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
        QVERIFY(std::is_sorted(ids.cbegin(), ids.cend()));
        QCOMPARE(batches, batchBytes == 1 ? int(parts.size()) : batchBytes == 4 ? 3 : 1);
        if (otherWriterBetween)
            QVERIFY(DefaultsStore(path).setDataParts(key, { "other" }));

        // "bbb" goes, "d" comes after "c": only the comma and "d" are asked for.
        QList<qint64> next { ids[0], ids[1], ids[4], ids[5], -1, -1, ids[6] };
        QList<qsizetype> asked;
        const QList<QByteArray> expected { "[", "aa", ",", "c", ",", "d", "]" };
        const auto bytesOf = [&](qsizetype i) {
            asked.append(i);
            return expected[i];
        };
        QVERIFY(store.setDataParts(key, next, bytesOf));
        QCOMPARE(store.data(key), expected.join());
        QCOMPARE(DefaultsStore(path).data(key), expected.join());
        QCOMPARE(next.size(), expected.size());
        QVERIFY(std::is_sorted(next.cbegin(), next.cend()));
        if (otherWriterBetween) {
            QCOMPARE(asked, (QList<qsizetype> { 0, 1, 2, 3, 4, 5, 6 })); // all of them written again
        } else {
            QCOMPARE(asked, (QList<qsizetype> { 4, 5 }));
            QCOMPARE(next[3], ids[5]); // "c" kept its row
        }

        // An id out of order, or one that names no part, is written from its bytes.
        asked.clear();
        const QList<qint64> written = next;
        QList<qint64> shuffled { written[0], written[5], written[2], written[3], 123456789, written[1], written[6] };
        const QList<QByteArray> shuffledBytes { "[", "d", ",", "c", ",", "aa", "]" };
        QVERIFY(store.setDataParts(key, shuffled, [&](qsizetype i) {
            asked.append(i);
            return shuffledBytes[i];
        }));
        QCOMPARE(DefaultsStore(path).data(key), shuffledBytes.join());
        QVERIFY(asked.contains(4) && !asked.contains(0) && !asked.contains(6));
    }

    void readingPartsStopsOrDeclines()
    {
        const QString path = file("declines.sqlite3");
        DefaultsStore store(path);
        QVERIFY(store.setDataParts(QStringLiteral("parted"), { "[", "1", ",", "2", "]" }));
        QVERIFY(store.setData(QStringLiteral("plain"), "[1,2]"));
        int calls = 0;
        const auto stop = [&](const QList<QByteArrayView> &, const QList<qint64> &) { return ++calls < 2; };
        QCOMPARE(store.readParts(QStringLiteral("parted"), stop, 1), DefaultsStore::PartsRead::Stopped);
        QCOMPARE(calls, 2);
        QCOMPARE(store.readParts(QStringLiteral("plain"), stop), DefaultsStore::PartsRead::NotParted);
        QCOMPARE(store.readParts(QStringLiteral("absent"), stop), DefaultsStore::PartsRead::NotParted);
        QCOMPARE(calls, 2);
        QCOMPARE(store.data(QStringLiteral("parted")), QByteArray("[1,2]"));
    }

    // Inserting again and again at one place uses up the room between two parts; the
    // store then lays the parts out afresh.
    void repeatedInsertsAtOnePlace()
    {
        DefaultsStore store(file("gap.sqlite3"));
        QList<QByteArray> parts = { "a", "z" };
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
        QVERIFY(store.setText(QStringLiteral("notes"), QStringLiteral("text")));
        QVERIFY(!store.data(QStringLiteral("notes")));
        QCOMPARE(store.text(QStringLiteral("notes")), QStringLiteral("text"));
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "2", "]" }));
        QCOMPARE(store.data(QStringLiteral("notes")), QByteArray("[2]"));
        QVERIFY(!store.text(QStringLiteral("notes")));
    }

    // A file from the first layout (no `parted` column) opens, keeps its values and takes
    // parted writes.
    void opensAFileFromTheFirstLayout()
    {
        const QString path = file("first-layout.sqlite3");
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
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
        QVERIFY(store.setDataParts(QStringLiteral("notes"), { "[", "3", "]" }));
        DefaultsStore reopened(path);
        QCOMPARE(reopened.data(QStringLiteral("notes")), QByteArray("[3]"));
    }

    void databaseUsesWalAndLargePages()
    {
        { DefaultsStore store(file("pragmas.sqlite3")); store.setBool(QStringLiteral("x"), true); }
        QFile db(file("pragmas.sqlite3"));
        QVERIFY(db.open(QIODevice::ReadOnly));
        const QByteArray header = db.read(100);
        QCOMPARE(header.left(16), QByteArray("SQLite format 3\0", 16));
        QCOMPARE((uchar(header[16]) << 8) | uchar(header[17]), 1); // 1 means 65536
        QCOMPARE(int(header[18]), 2); // write version 2: WAL
    }
};

QTEST_GUILESS_MAIN(TestDefaultsStore)
#include "tst_defaultsstore.moc"
