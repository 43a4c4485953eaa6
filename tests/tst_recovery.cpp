// Saves that wait for another program to let go of the file, and getting notes back from a
// stored list that cannot be read as a whole.
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QProcess>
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
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
