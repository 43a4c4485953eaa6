// The command line as scripts use it: the built app run as a real process with --export and
// --import, on a profile of the test's own, alone and beside a running copy of the app.
#include "appprocess.h"
#include "backupform.h"
#include "notestore.h"
#include "testsupport.h"
#include "transfer.h"

#include <QProcess>

namespace {

using AppProcess::AppCopy;
using AppProcess::upLimitMs;

// What one process left behind. The code stays -1 when the process was not over in time or
// crashed, and since the tests expect 0, 1 or 2, such a run fails the comparison.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// A fixed id, so the note that fillStore() restores is the same one on each run.
const QUuid idA = QUuid::fromString(QStringLiteral("{11111111-1111-4111-8111-111111111111}"));

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    // Worked out from m_root at each call, so it follows the new folder init() makes. It must not
    // be called before init() or after cleanup(), when m_root is null.
    QString dataHome() const { return m_root->filePath(QStringLiteral("data")); }
    QString storePath() const { return AppProcess::dataFolder(dataHome()) + QStringLiteral("/defaults.sqlite3"); }

    // Runs the app to its end with home, data, config and temporary folders pointed into m_root,
    // so the user's own profile is not touched. If the limit passes, a default Run comes back and
    // the QProcess destructor kills the process.
    Run run(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_root->filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), AppCopy::configHome(m_root->path()));
        env.insert(QStringLiteral("TMPDIR"), m_root->filePath(QStringLiteral("run")));
        // No display at all: the command line needs none.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(PLOVI_APP_PATH), arguments);
        if (!process.waitForFinished(AppProcess::exitLimitMs))
            return {};
        // After a crash exitCode() means nothing, so -1 takes its place.
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                 QString::fromLocal8Bit(process.readAllStandardOutput()),
                 QString::fromLocal8Bit(process.readAllStandardError()) };
    }

    // Two notes, one in a custom category, in the profile's store.
    void fillStore() const
    {
        QDir().mkpath(AppProcess::dataFolder(dataHome()));
        DefaultsStore defaults(storePath());
        NoteStore store(defaults);
        store.addCategory(Category::custom(CustomCategory(QStringLiteral("Travel"), QStringLiteral("airplane"),
                                                          Color::standardGreen())));
        // The custom category has to be added before these notes, because the second one picks it
        // up as the last category. The stored order is "Buy milk", then "Lisbon".
        store.restoreNote(Note(idA, QStringLiteral("Buy milk"), QStringLiteral("and eggs"), Category::work()), 0);
        store.addNote(QStringLiteral("Lisbon"), QStringLiteral("tram 28"), store.categories().last());
    }

    // Opens the store anew on each call, so the titles are those committed to disk by whichever
    // process wrote them.
    QStringList storedTitles() const
    {
        DefaultsStore defaults(storePath());
        NoteStore store(defaults);
        store.loadNotes();
        QStringList titles;
        for (const Note &n : store.notes())
            titles << n.title;
        return titles;
    }

    // Returns the full path, or an empty string when the file can't be opened or takes fewer bytes
    // than given. The QFile closes on return, which flushes it before the app reads it.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_root->filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no row sees the files of
    // another. The data folder is left out on purpose: arguments() checks that no store appears
    // there.
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("run")));
    }
    void cleanup() { m_root.reset(); }

    // The code is 0 for an answer, 2 for a command line that makes no sense and 1 for a sound one
    // whose file can't be read.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("help") << QStringList { "--help" } << 0 << "--export <file>";
        QTest::newRow("version") << QStringList { "--version" } << 0 << "Plovi.Notes " PLOVI_VERSION;
        QTest::newRow("export without a file") << QStringList { "--export" } << 2 << "Missing value";
        QTest::newRow("import without files") << QStringList { "--import" } << 2 << "either --export";
        QTest::newRow("both") << QStringList { "--export", "a.json", "--import", "b.json" } << 2 << "either --export";
        QTest::newRow("export with extra files") << QStringList { "--export", "a.json", "b" } << 2 << "either --export";
        QTest::newRow("an unknown option") << QStringList { "--import", "a", "--frobnicate" } << 2 << "frobnicate";
        QTest::newRow("import of a file that is not there")
            << QStringList { "--import", "/nonexistent/x.json" } << 1 << "no such file";
    }
    void arguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, says);
        const Run result = run(arguments);
        QTEST(result.code, "code");
        // A row does not say which stream carries its text, so both are searched.
        QVERIFY2((result.out + result.err).contains(says), qPrintable(result.out + result.err));
        // Nothing was opened or made for bad arguments.
        QVERIFY(!QFileInfo::exists(storePath()));
    }

    void exportThenImportIntoAnEmptyProfile()
    {
        fillStore();
        const QString backup = m_root->filePath(QStringLiteral("out/notes.json"));
        QVERIFY(QDir().mkpath(QFileInfo(backup).path()));
        Run result = run({ "--export", backup });
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("Exported 2 notes")), qPrintable(result.out + result.err));
        QCOMPARE(AppProcess::modeOf(backup), 0600);

        const QString folder = m_root->filePath(QStringLiteral("markdown"));
        // The name has no .json ending and nothing exists there yet: the export makes a folder,
        // with one folder per category and a Markdown file named after the note's title.
        result = run({ "--export", folder });
        QCOMPARE(result.code, 0);
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Travel/Lisbon.md")));

        // A fresh profile imports the backup and prints the summary.
        QVERIFY(QFile::remove(storePath()));
        result = run({ "--import", backup });
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out.trimmed(),
                 QStringLiteral("Imported 2 notes and 1 category; 0 already there; 0 could not be read"));
        QCOMPARE(storedTitles(), (QStringList { "Buy milk", "Lisbon" }));
        // The same again: nothing new, and that is no failure.
        result = run({ "--import", backup });
        QCOMPARE(result.code, 0);
        QVERIFY(result.out.contains(QStringLiteral("0 notes and 0 categories; 2 already there")));
    }

    void anUnreadableFileFails()
    {
        // The text breaks off inside the word true, so it can't be parsed. The command line itself
        // is sound, hence exit code 1 and not 2.
        const QString bad = writeFile(QStringLiteral("broken.json"), "{\"activeNotes\": [tru");
        const Run result = run({ "--import", bad });
        QCOMPARE(result.code, 1);
        QVERIFY2(result.err.contains(QStringLiteral("Couldn't read: broken.json")), qPrintable(result.err));
    }

    void alongsideTheRunningApp()
    {
        // The store is filled before the app starts, so the app has both notes from the beginning.
        fillStore();
        // The copy gets the root and data home that run() uses, so both processes share one
        // profile. The logging rules turn on two categories, and the test later waits for text in
        // this log.
        AppCopy app(m_root->path(), dataHome(),
                    AppProcess::Options { { { QStringLiteral("QT_LOGGING_RULES"),
                                              QStringLiteral("plovi.instance.debug=true\nplovi.transfer.info=true") } } });
        // The wait also ends when the app has died, so the next check is needed to tell the two
        // outcomes apart.
        QTRY_VERIFY2_WITH_TIMEOUT(app.upOrGone(), app.log().constData(), upLimitMs);
        QVERIFY2(app.isRunning(), app.log().constData());

        // Export reads the file the app has open, without disturbing it.
        const QString backup = m_root->filePath(QStringLiteral("notes.json"));
        Run result = run({ "--export", backup });
        QCOMPARE(result.code, 0);
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ImportSet set;
        QVERIFY(BackupForm::read(file.readAll(), QStringLiteral("notes.json"), set));
        QCOMPARE(set.notes.size(), 2);

        // Import is handed to the app, which imports.
        const QString note = writeFile(QStringLiteral("Recipes.md"), "# Pancakes\n\nFlour, milk, eggs.\n");
        result = run({ "--import", note });
        // Exit code 0 here means only that the app took the file over. The import comes later, so
        // the test waits for the app's log before it looks at the store.
        QCOMPARE(result.code, 0);
        QVERIFY2(result.out.contains(QStringLiteral("Handed to the running Plovi.Notes")), qPrintable(result.out));
        QTRY_VERIFY2_WITH_TIMEOUT(app.log().contains("Imported 1 note"), app.log().constData(), upLimitMs);
        QVERIFY(app.isRunning());
        app.kill();
        // The title comes from the heading "# Pancakes", not from the file name Recipes.md, and
        // the imported note goes to the end of the list.
        QCOMPARE(storedTitles().join(QLatin1Char('|')), QStringLiteral("Buy milk|Lisbon|Pancakes"));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
