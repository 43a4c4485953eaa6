// Saves that wait for another program to let go of the file, and getting notes back from a
// stored list that cannot be read as a whole.
#include "color.h"
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <atomic>

namespace {

const QString notesKey = QStringLiteral("notes");

QStringList titles(const QList<Note> &notes)
{
    QStringList result;
    for (const Note &n : notes)
        result << n.title;
    return result;
}

// Counts the warnings that say a save did not commit, passing every message on.
std::atomic<int> failedSaves { 0 };
QtMessageHandler previousHandler = nullptr;
void countFailedSaves(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(QLatin1String("could not save")))
        ++failedSaves;
    previousHandler(type, context, message);
}

// The sqlite3 command-line tool in a process of its own, as a user runs it beside the app.
class Sqlite3Tool
{
public:
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("sqlite3")); }

    // Runs one statement on the file, read-only, and returns what it printed.
    static QByteArray query(const QString &path, const QString &sql)
    {
        QProcess process;
        process.start(program(), { QStringLiteral("-readonly"), path, sql });
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return "error: " + process.readAllStandardError();
        return process.readAllStandardOutput();
    }

    // The notes as stored in parts, read by another process.
    static QList<Note> storedNotes(const QString &path)
    {
        const QByteArray json = query(path, QStringLiteral("select group_concat(bytes, '') from (select bytes from "
                                                           "parts where key = 'notes' order by seq)"))
                                    .trimmed();
        auto decoded = StoredForm::decodeNotes(json);
        return decoded.value.value_or(QList<Note> {});
    }

    // Starts a session that takes the file's write lock and keeps it until release().
    bool holdExclusiveLock(const QString &path)
    {
        m_process.start(program(), { path });
        if (!m_process.waitForStarted())
            return false;
        m_process.write(".timeout 10000\nBEGIN EXCLUSIVE;\n.print held\n");
        // Waits for the tool's answer (or its end), handling events meanwhile.
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(20000);
        return m_process.readLine().trimmed() == "held";
    }

    // Ends the transaction and the session, as a user leaving the tool does.
    bool release()
    {
        m_process.write("COMMIT;\n.quit\n");
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000) && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};


// `count` notes; every fifth has a custom category, whose stored form nests an object
// that also starts with "id".
QList<Note> someNotes(int count)
{
    const CustomCategory garden(QUuid::fromString(QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3310")),
                                QStringLiteral("Garden"), QStringLiteral("leaf"), Color::fromHex(QStringLiteral("#34c759")));
    QList<Note> notes;
    for (int i = 0; i < count; ++i)
        notes.append(Note(QStringLiteral("note %1").arg(i), QStringLiteral("body, [of] {note} \"%1\"").arg(i),
                          i % 5 == 4 ? Category::custom(garden) : Category::work()));
    return notes;
}

// Damages the stored form of one note the way a faulty disk or another program might.
QByteArray damaged(QByteArray element, const QString &kind)
{
    if (kind == QLatin1String("unbalanced quote"))
        return element.replace("\"title\":\"", "\"title\":\"\"");
    if (kind == QLatin1String("stray bracket"))
        return element.replace(",\"content\":", "],\"content\":");
    if (kind == QLatin1String("invalid UTF-8"))
        return element.replace("\"note ", "\"no\xfft ");
    if (kind == QLatin1String("truncated part"))
        return element.left(element.size() / 2);
    return element;
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(countFailedSaves); }
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    void cleanup() { m_defaults.reset(); }

    // Another program holds the write lock across several retries: the change stays
    // unsaved and the problem shows the whole time; once the lock is gone, the next retry
    // writes it with nothing more done by the user, and another process finds it on disk.
    void saveWaitsForALockHeldElsewhere()
    {
        if (Sqlite3Tool::program().isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        const QString path = m_defaults->path();
        {
            DefaultsStore first(path);
            NoteStore writer(first);
            for (const char *title : { "a", "b", "c" })
                writer.addNote(QString::fromLatin1(title), QString(), Category::work());
        }
        // Opened again, as at a later start of the app.
        DefaultsStore defaults(path);
        NoteStore store(defaults);
        store.loadNotes();
        QCOMPARE(titles(store.notes()), QStringList({ "a", "b", "c" }));
        store.setRetryDelays(50, 400);

        Sqlite3Tool tool;
        QVERIFY(tool.holdExclusiveLock(path));
        bool shownThroughout = true;
        connect(&store, &NoteStore::storageStatusChanged, this, [&] {
            shownThroughout = shownThroughout && store.hasUnsavedChanges()
                && store.storageProblem() == NoteStore::StorageProblem::Locked;
        });
        failedSaves = 0;
        QVERIFY(store.deleteNoteWithId(store.notes()[1].id));
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::Locked);
        QVERIFY(store.hasUnsavedChanges());
        // The first save and four retries, the last ones at the longest wait.
        QTRY_VERIFY_WITH_TIMEOUT(failedSaves >= 5, 30000);
        QVERIFY(shownThroughout);
        QVERIFY(store.hasUnsavedChanges());
        QCOMPARE(titles(Sqlite3Tool::storedNotes(path)), QStringList({ "a", "b", "c" }));

        QVERIFY(tool.release());
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasUnsavedChanges(), 30000);
        QCOMPARE(store.storageProblem(), NoteStore::StorageProblem::None);
        QCOMPARE(titles(Sqlite3Tool::storedNotes(path)), QStringList({ "a", "c" }));
        // And a change after that is written at once, where another process sees it.
        store.addNote(QStringLiteral("d"), QString(), Category::work());
        QVERIFY(!store.hasUnsavedChanges());
        QCOMPARE(titles(Sqlite3Tool::storedNotes(path)), QStringList({ "a", "c", "d" }));
    }

    // Recover brings back every note whose own stored bytes decode, whatever is wrong with
    // the one beside it, and counts the one that does not; from a list kept in parts and
    // from one kept whole (an older store, or a backup read at a later start).
    void recoverFindsEveryNoteThatDecodesAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("inParts");
        for (const char *kind : { "unbalanced quote", "stray bracket", "invalid UTF-8", "truncated part", "missing comma" }) {
            for (int count : { 12, 10000 }) {
                for (const auto &[placeName, place] : { std::pair { "first", 0 }, { "middle", count / 2 }, { "last", count - 1 } }) {
                    for (bool inParts : { true, false }) {
                        QTest::addRow("%s, %s of %d, %s", kind, placeName, count, inParts ? "parts" : "whole")
                            << QString::fromLatin1(kind) << count << place << inParts;
                    }
                }
            }
        }
    }
    void recoverFindsEveryNoteThatDecodesAlone()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(int, place);
        QFETCH(bool, inParts);
        const QList<Note> notes = someNotes(count);
        QList<QByteArray> parts = storedParts(notes);
        parts[2 * place + 1] = damaged(parts[2 * place + 1], kind);
        if (kind == QLatin1String("missing comma"))
            parts.removeAt(place == count - 1 ? 2 * place : 2 * place + 2);
        // The notes whose own stored bytes are still among the parts and decode alone.
        const QSet<QByteArray> present(parts.cbegin(), parts.cend());
        QStringList decodable;
        for (const Note &note : notes) {
            const QByteArray encoded = StoredForm::encode(note);
            if (present.contains(encoded) && StoredForm::decodeNote(encoded).ok())
                decodable << note.title;
        }
        QCOMPARE(decodable.size(), kind == QLatin1String("missing comma") ? count : count - 1);
        if (inParts)
            QVERIFY(m_defaults->store().setDataParts(notesKey, parts));
        else
            QVERIFY(m_defaults->store().setData(notesKey, parts.join()));

        NoteStore store(m_defaults->store());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
        store.loadNotes();
        QVERIFY(store.notesUnreadable());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept under")));
        const QVariantMap result = store.recover();
        QCOMPARE(result.value(QStringLiteral("notes")).toInt(), decodable.size());
        QCOMPARE(result.value(QStringLiteral("skipped")).toInt(), count - decodable.size());
        QCOMPARE(titles(store.notes()), decodable);
        QVERIFY(!store.notesUnreadable());
        QVERIFY(!store.hasUnsavedChanges());
        // What came back is stored, and the damaged list is kept as it was.
        NoteStore reloaded(m_defaults->store());
        reloaded.loadNotes();
        QCOMPARE(titles(reloaded.notes()), decodable);
        QCOMPARE(m_defaults->store().data(store.lastBackupKey()), parts.join());
    }

    // A kept copy with notes the list does not have is offered at every start until it is
    // recovered or dismissed: a backup an earlier run made before saving over an
    // unreadable list, and a damaged file set aside, read byte by byte.
    void keptCopiesAreOfferedAtEveryStart_data()
    {
        QTest::addColumn<bool>("setAside");
        QTest::addColumn<bool>("dismiss");
        QTest::newRow("backup, recovered") << false << false;
        QTest::newRow("backup, dismissed") << false << true;
        QTest::newRow("set-aside file, recovered") << true << false;
        QTest::newRow("set-aside file, dismissed") << true << true;
    }
    void keptCopiesAreOfferedAtEveryStart()
    {
        QFETCH(bool, setAside);
        QFETCH(bool, dismiss);
        const QString path = m_defaults->path();
        // Enough notes to fill several of the store's pages.
        const QList<Note> notes = someNotes(setAside ? 3000 : 300);
        if (setAside) {
            {
                DefaultsStore first(path);
                QVERIFY(first.setDataParts(notesKey, storedParts(notes)));
            }
            // The file loses its end; the store sets it aside and starts a new one.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.resize(file.size() / 2));
        } else {
            // An earlier run found the list unreadable and saved over it, keeping a backup.
            QList<QByteArray> parts = storedParts(notes);
            parts[1] = damaged(parts[1], QStringLiteral("unbalanced quote"));
            DefaultsStore first(path);
            QVERIFY(first.setDataParts(notesKey, parts));
            NoteStore store(first);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
            store.loadNotes();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept under")));
            store.addNote(QStringLiteral("written meanwhile"), QString(), Category::work());
        }
        const auto start = [&](auto check) {
            DefaultsStore defaults(path);
            NoteStore store(defaults);
            store.loadNotes();
            store.loadCategories();
            check(store);
        };
        for (int run = 0; run < 2; ++run)
            start([](NoteStore &store) { QVERIFY(store.notesUnreadable()); });
        QStringList recovered;
        start([&](NoteStore &store) {
            if (dismiss) {
                store.dismissKeptCopies();
                QVERIFY(!store.notesUnreadable());
                return;
            }
            const int before = store.noteCount();
            const QVariantMap result = store.recover();
            QVERIFY(!store.notesUnreadable());
            QVERIFY(!store.hasUnsavedChanges());
            QCOMPARE(result.value(QStringLiteral("notes")).toInt(), store.noteCount() - before);
            recovered = titles(store.notes().mid(before));
            // Each note that came back is one of the originals, as it was.
            QList<QByteArray> original;
            for (const Note &note : notes)
                original << StoredForm::encode(note);
            for (const Note &note : store.notes().mid(before))
                QVERIFY(original.contains(StoredForm::encode(note)));
        });
        if (!dismiss) {
            // A truncated file still holds many notes in the pages it kept; a backup all but one.
            QVERIFY2(recovered.size() >= (setAside ? 300 : 299), qPrintable(QString::number(recovered.size())));
        }
        start([&](NoteStore &store) {
            QVERIFY(!store.notesUnreadable());
            if (!dismiss)
                QCOMPARE(titles(store.notes()).mid(store.noteCount() - recovered.size()), recovered);
        });
        // The kept copies themselves stay.
        DefaultsStore defaults(path);
        if (setAside)
            QCOMPARE(QDir(m_defaults->dir()).entryList({ QStringLiteral("defaults.sqlite3.damaged-*") }).size(), 1);
        else
            QCOMPARE(defaults.keys().filter(QStringLiteral("notes.unreadable.")).size(), 1);
    }

    // Two backups never share a key, also when the clock gives a time that a backup
    // already has (two in one millisecond, or the clock set back): every stored backup
    // keeps its bytes.
    void backupKeysNeverCollide()
    {
        DefaultsStore &defaults = m_defaults->store();
        // Backups under every millisecond of the next half minute, as a clock set back
        // would have left them.
        QList<DefaultsStore::Write> taken;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int ms = 0; ms < 30000; ++ms) {
            const QString stamp = now.addMSecs(ms).toString(QStringLiteral("yyyyMMddTHHmmsszzzZ"));
            taken.append({ QStringLiteral("notes.unreadable.") + stamp, DefaultsStore::Type::Data, stamp.toLatin1() });
        }
        QVERIFY(defaults.write(taken));
        QStringList made;
        for (int round = 0; round < 3; ++round) {
            const QByteArray unreadable = "[{\"round\":" + QByteArray::number(round) + "}";
            QVERIFY(defaults.setData(notesKey, unreadable));
            NoteStore store(m_defaults->store());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read")));
            store.loadNotes();
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("kept under")));
            store.addNote(QStringLiteral("new"), QString(), Category::work());
            QVERIFY(!made.contains(store.lastBackupKey()));
            made << store.lastBackupKey();
            QCOMPARE(defaults.data(store.lastBackupKey()), unreadable);
        }
        for (const DefaultsStore::Write &w : std::as_const(taken))
            QCOMPARE(defaults.data(w.key), w.bytes);
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
