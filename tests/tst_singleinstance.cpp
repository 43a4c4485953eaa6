#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// Generous limits: the app loads all its screens before it reports that it is up, and the
// machine may be busy with other work.
constexpr int upLimitMs = 120000;
constexpr int exitLimitMs = 60000;

// Where the app keeps its data and its lock under a given XDG_DATA_HOME.
QString dataFolder(const QString &dataHome)
{
    return dataHome + QStringLiteral("/Plovi/Plovi.Notes");
}

QString lockFile(const QString &dataHome)
{
    return dataFolder(dataHome) + QStringLiteral("/plovi-notes.lock");
}

// The PID on the first line of a lock file; 0 when there is no lock.
qint64 lockOwner(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

// One copy of the built app, headless, on the profile under `dataHome`; everything it logs is
// collected as it comes. All copies of one test share `root` for their home and their local
// sockets, as copies of one user do. The copy is killed when this object goes away, so no
// test leaves one running, whether it passes or fails.
class AppCopy
{
public:
    AppCopy(const QString &root, const QString &dataHome)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/home/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // Local sockets are made in the temporary folder: inside the test's own, so a copy
        // killed here leaves nothing behind.
        env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("plovi.instance.debug=true"));
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(PLOVI_APP_PATH));
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_log += m_process.readAllStandardError(); });
        m_process.start();
    }
    ~AppCopy() { kill(); }
    AppCopy(const AppCopy &) = delete;
    AppCopy &operator=(const AppCopy &) = delete;

    QProcess &process() { return m_process; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }
    // True once the app has loaded its window, or once it is no longer running.
    bool upOrGone() { return log().contains("plovi.instance: window up") || m_process.state() == QProcess::NotRunning; }

    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(exitLimitMs);
    }

private:
    QProcess m_process;
    QByteArray m_log;
};

} // namespace

class TestSingleInstance : public QObject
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

    void secondStart_data()
    {
        QTest::addColumn<bool>("sameProfile");
        QTest::addColumn<bool>("firstKilled");
        QTest::addColumn<bool>("lockAged");
        QTest::addColumn<bool>("handsOver");

        QTest::newRow("same profile: the running copy comes to the front") << true << false << false << true;
        // A copy that has been open for long holds its lock just as firmly.
        QTest::newRow("same profile, lock a day old: the running copy comes to the front")
            << true << false << true << true;
        QTest::newRow("another profile: both run") << false << false << false << false;
        QTest::newRow("same profile after a kill -9: the lock is taken over") << true << true << false << false;
    }

    void secondStart()
    {
        QFETCH(bool, sameProfile);
        QFETCH(bool, firstKilled);
        QFETCH(bool, lockAged);
        QFETCH(bool, handsOver);

        const QString homeA = m_root->filePath(QStringLiteral("data-a"));
        const QString homeB = sameProfile ? homeA : m_root->filePath(QStringLiteral("data-b"));

        AppCopy first(m_root->path(), homeA);
        QTRY_VERIFY2_WITH_TIMEOUT(first.upOrGone(), first.log().constData(), upLimitMs);
        QVERIFY2(first.isRunning(), first.log().constData());
        QVERIFY2(first.log().contains("listening as"), first.log().constData());
        const qint64 firstPid = first.process().processId();
        QCOMPARE(lockOwner(lockFile(homeA)), firstPid);

        if (lockAged) {
            QFile lock(lockFile(homeA));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        if (firstKilled) {
            first.kill();
            QCOMPARE(first.process().exitStatus(), QProcess::CrashExit);
            // The lock and the socket are left behind, as after a crash.
            QCOMPARE(lockOwner(lockFile(homeA)), firstPid);
        }

        AppCopy second(m_root->path(), homeB);
        if (handsOver) {
            QVERIFY2(second.process().waitForFinished(exitLimitMs), second.log().constData());
            QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(second.process().exitCode(), 0);
            QVERIFY2(second.log().contains("asked it to come to the front"), second.log().constData());
            // It quit before taking the lock or loading anything.
            QVERIFY2(!second.log().contains("listening as"), second.log().constData());
            QVERIFY2(!second.log().contains("window up"), second.log().constData());

            QTRY_VERIFY2_WITH_TIMEOUT(first.log().contains("plovi.instance: activated by a second start") ||
                                          first.process().state() == QProcess::NotRunning,
                                      first.log().constData(), exitLimitMs);
            QVERIFY2(first.isRunning(), first.log().constData());
            QCOMPARE(lockOwner(lockFile(homeA)), firstPid);
            return;
        }

        QTRY_VERIFY2_WITH_TIMEOUT(second.upOrGone(), second.log().constData(), upLimitMs);
        QVERIFY2(second.isRunning(), second.log().constData());
        QVERIFY2(second.log().contains("listening as"), second.log().constData());
        QCOMPARE(lockOwner(lockFile(homeB)), second.process().processId());
        if (!firstKilled) {
            QVERIFY2(first.isRunning(), first.log().constData());
            QCOMPARE(lockOwner(lockFile(homeA)), firstPid);
            QVERIFY2(!first.log().contains("activated"), first.log().constData());
        }
    }

    // Where the data folder cannot take a lock, the app still runs (the store tells the
    // user that changes cannot be kept).
    void runsWithoutLock_data()
    {
        QTest::addColumn<bool>("folderIsFile");

        QTest::newRow("data folder path is a file") << true;
        QTest::newRow("data folder is read-only") << false;
    }

    void runsWithoutLock()
    {
        QFETCH(bool, folderIsFile);

        const QString home = m_root->filePath(QStringLiteral("data"));
        const QString folder = dataFolder(home);
        // Writable again at the end, pass or fail, so the temporary folder can be removed.
        const auto writable = qScopeGuard([&] {
            if (!folderIsFile)
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (folderIsFile) {
            QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }

        AppCopy copy(m_root->path(), home);
        QTRY_VERIFY2_WITH_TIMEOUT(copy.upOrGone(), copy.log().constData(), upLimitMs);
        QVERIFY2(copy.isRunning(), copy.log().constData());
        QVERIFY2(copy.log().contains("running without the one-copy lock"), copy.log().constData());
        QVERIFY(!QFile::exists(lockFile(home)));
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
