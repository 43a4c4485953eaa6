#include "appprocess.h"
#include "defaultsstore.h"
#include "notestore.h"
#include "xkeys.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

using AppProcess::AppCopy;
using AppProcess::dataFolder;
using AppProcess::exitLimitMs;
using AppProcess::modeOf;
using AppProcess::upLimitMs;

namespace {

QString storePath(const QString &dataHome)
{
    return dataFolder(dataHome) + QStringLiteral("/defaults.sqlite3");
}

// A store past its first launch, so that the app opens on the home screen.
void makeLaterLaunchStore(const QString &dataHome)
{
    QVERIFY(QDir().mkpath(dataFolder(dataHome)));
    DefaultsStore store(storePath(dataHome));
    QVERIFY(store.setBool(QStringLiteral("isFirstLaunch"), false));
}

// The titles of the notes stored under `dataHome`, as a fresh store reads them.
QStringList storedTitles(const QString &dataHome)
{
    DefaultsStore defaults(storePath(dataHome));
    NoteStore notes(defaults);
    notes.loadNotes();
    QStringList titles;
    for (const Note &note : notes.notes())
        titles << note.title;
    return titles;
}

// Another program holding the store's write lock (as `sqlite3` with BEGIN EXCLUSIVE does)
// until released. Its connection stays open until this object goes, so that closing it never
// counts as the store's last user while the app runs.
class HeldWriteLock
{
public:
    explicit HeldWriteLock(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            m_held = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldWriteLock()
    {
        release();
        sqlite3_close(m_db);
    }
    bool isHeld() const { return m_held; }
    void release()
    {
        if (m_held)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_held = false;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_held = false;
};

} // namespace

// The app as a process: how it draws where there is no OpenGL, which modes its files get,
// and what a quit does with changes that are not saved yet.
class TestAppShell : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_root->isValid(), "cannot make a temporary folder");
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("run")));
    }
    void cleanup() { m_root.reset(); }

    // Under X without OpenGL the app draws with the software renderer instead of aborting;
    // with OpenGL it keeps it. Either way it reaches home and SIGTERM quits it cleanly.
    void drawsWithOrWithoutOpenGL_data()
    {
        QTest::addColumn<QString>("glIntegration");
        QTest::addColumn<QByteArray>("renderer");

        QTest::newRow("no OpenGL: software renderer") << QStringLiteral("none") << QByteArray("software renderer");
        QTest::newRow("OpenGL (Mesa): OpenGL renderer") << QString() << QByteArray("OpenGL renderer");
    }

    void drawsWithOrWithoutOpenGL()
    {
        QFETCH(QString, glIntegration);
        QFETCH(QByteArray, renderer);
        if (!AppProcess::Xvfb::isAvailable())
            QSKIP("Xvfb is not installed (scripts/setup installs it)");
        AppProcess::Xvfb x;
        QVERIFY2(!x.display().isEmpty(), "Xvfb did not start");

        const QString home = m_root->filePath(QStringLiteral("data"));
        makeLaterLaunchStore(home);
        AppProcess::Options options;
        options.environment = { { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb") },
                                { QStringLiteral("DISPLAY"), x.display() },
                                { QStringLiteral("QT_XCB_GL_INTEGRATION"), glIntegration },
                                { QStringLiteral("QT_QUICK_BACKEND"), QString() },
                                { QStringLiteral("QSG_RHI_BACKEND"), QString() } };
        AppCopy copy(m_root->path(), home, options);
        QTRY_VERIFY2_WITH_TIMEOUT(copy.drawnOrGone(), copy.log().constData(), upLimitMs);
        QVERIFY2(copy.isRunning(), copy.log().constData());
        QVERIFY2(copy.log().contains("first frame drawn (" + renderer + ")"), copy.log().constData());

        copy.signal(SIGTERM);
        QVERIFY2(copy.process().waitForFinished(exitLimitMs), copy.log().constData());
        QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process().exitCode(), 0);
    }

    // Under umask 022 the data folder is still its owner's alone (700) and every file the
    // app keeps there or in its settings folder is 600; ones made looser before are tightened
    // at start.
    void privateFiles_data()
    {
        QTest::addColumn<bool>("madeLooseBefore");

        QTest::newRow("made by the app") << false;
        QTest::newRow("made before, readable by all: tightened") << true;
    }

    void privateFiles()
    {
        QFETCH(bool, madeLooseBefore);

        const QString home = m_root->filePath(QStringLiteral("data"));
        const QString settingsFile = AppCopy::configHome(m_root->path()) + QStringLiteral("/Plovi/Plovi.Notes.conf");
        if (madeLooseBefore) {
            makeLaterLaunchStore(home);
            QSettings before(settingsFile, QSettings::IniFormat);
            before.setValue(QStringLiteral("window/maximized"), false);
            before.sync();
            QCOMPARE(before.status(), QSettings::NoError);
            QVERIFY(QFile::exists(settingsFile));
            for (const QString &file : QDir(dataFolder(home)).entryList(QDir::Files))
                QVERIFY(QFile::setPermissions(dataFolder(home) + QLatin1Char('/') + file,
                                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                  | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                            | QFile::ReadOther));
            QVERIFY(QFile::setPermissions(dataFolder(home), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                | QFile::ReadGroup | QFile::ExeGroup
                                                                | QFile::ReadOther | QFile::ExeOther));
        }

        AppProcess::Options options;
        options.umask = 022;
        AppCopy copy(m_root->path(), home, options);
        QTRY_VERIFY2_WITH_TIMEOUT(copy.drawnOrGone(), copy.log().constData(), upLimitMs);
        QVERIFY2(copy.isRunning(), copy.log().constData());
        QCOMPARE(QString::number(modeOf(dataFolder(home)), 8), QStringLiteral("700"));
        // The lock exists only while the app runs.
        QCOMPARE(QString::number(modeOf(AppProcess::lockFile(home)), 8), QStringLiteral("600"));

        // A clean quit writes the window's place into the settings file.
        copy.signal(SIGTERM);
        QVERIFY2(copy.process().waitForFinished(exitLimitMs), copy.log().constData());
        QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(copy.process().exitCode(), 0);

        QCOMPARE(QString::number(modeOf(dataFolder(home)), 8), QStringLiteral("700"));
        QVERIFY2(QFile::exists(settingsFile), qPrintable(settingsFile));
        QCOMPARE(QString::number(modeOf(settingsFile), 8), QStringLiteral("600"));
        const QStringList files = QDir(dataFolder(home)).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(files.contains(QStringLiteral("defaults.sqlite3")), qPrintable(files.join(u' ')));
        // The store, its -wal and -shm where they are left, and anything else kept there.
        for (const QString &file : files) {
            const QString path = dataFolder(home) + QLatin1Char('/') + file;
            QVERIFY2(modeOf(path) == 0600, qPrintable(file + QStringLiteral(": ") + QString::number(modeOf(path), 8)));
        }
    }

    // A quit (here SIGTERM, which takes the same path as the window's close button and
    // Ctrl+Q) saves a change that could not be saved before. Where the save still fails the
    // app stays and asks instead of dying; the same signal again quits without the change,
    // saying so and ending with a failure code.
    void quitWithUnsavedChange_data()
    {
        QTest::addColumn<bool>("lockReleasedBeforeQuit");
        QTest::addColumn<bool>("lockReleasedWhileAsking");

        QTest::newRow("the save works at quit: saved, exit 0") << true << false;
        QTest::newRow("the save fails at quit: asks; works after: saved, exit 0") << false << true;
        QTest::newRow("the save fails at quit: asks; signalled again: lost, said, exit 1") << false << false;
    }

    void quitWithUnsavedChange()
    {
        QFETCH(bool, lockReleasedBeforeQuit);
        QFETCH(bool, lockReleasedWhileAsking);
        if (!AppProcess::Xvfb::isAvailable())
            QSKIP("Xvfb is not installed (scripts/setup installs it)");
        AppProcess::Xvfb x;
        QVERIFY2(!x.display().isEmpty(), "Xvfb did not start");

        const QString home = m_root->filePath(QStringLiteral("data"));
        makeLaterLaunchStore(home);
        AppProcess::Options options;
        options.environment = { { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb") },
                                { QStringLiteral("DISPLAY"), x.display() },
                                { QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none") } };
        AppCopy copy(m_root->path(), home, options);
        QTRY_VERIFY2_WITH_TIMEOUT(copy.drawnOrGone(), copy.log().constData(), upLimitMs);
        QVERIFY2(copy.isRunning(), copy.log().constData());

        // Another program holds the store while a note is added by keyboard: the save fails
        // and the note is kept in memory.
        HeldWriteLock lock(storePath(home));
        QVERIFY(lock.isHeld());
        XKeys keys(x.display());
        QVERIFY(keys.isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(keys.findWindow(copy.process().processId()), upLimitMs);
        keys.focus();
        // The home screen may still be building when the first frame is up: the keys are sent
        // again (after Escape closes whatever they opened) until the failed save shows.
        const QByteArray failedSave = "could not save \"notes\"";
        for (int attempt = 0; attempt < 10 && !copy.log().contains(failedSave) && copy.isRunning(); ++attempt) {
            keys.key("Escape");
            keys.key("n", true);
            keys.type(QStringLiteral("kept"));
            keys.key("Tab");
            keys.type(QStringLiteral("body"));
            keys.key("s", true);
            QTest::qWaitFor([&] { return copy.loggedOrGone(failedSave.constData()); }, 10000);
        }
        QVERIFY2(copy.log().contains(failedSave), copy.log().constData());
        QVERIFY2(copy.isRunning(), copy.log().constData());

        if (lockReleasedBeforeQuit)
            lock.release();
        copy.signal(SIGTERM);
        if (!lockReleasedBeforeQuit) {
            QTRY_VERIFY2_WITH_TIMEOUT(copy.loggedOrGone("not quitting yet"), copy.log().constData(), exitLimitMs);
            QVERIFY2(copy.isRunning(), copy.log().constData());
            QVERIFY2(copy.log().contains("in use by another program"), copy.log().constData());
            if (lockReleasedWhileAsking)
                lock.release();
            copy.signal(SIGTERM);
        }
        QVERIFY2(copy.process().waitForFinished(exitLimitMs), copy.log().constData());
        QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
        lock.release();

        const bool saved = lockReleasedBeforeQuit || lockReleasedWhileAsking;
        QCOMPARE(copy.process().exitCode(), saved ? 0 : 1);
        QCOMPARE(storedTitles(home).contains(QStringLiteral("kept")), saved);
        QCOMPARE(copy.log().contains("they are lost"), !saved);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_GUILESS_MAIN(TestAppShell)
#include "tst_appshell.moc"
