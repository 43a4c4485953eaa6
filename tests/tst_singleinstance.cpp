/*
 * Starts real copies of the application under a temporary folder and checks that one data folder
 * is served by one copy. The evidence is what an outsider can see: the process state and exit
 * code, phrases in its log, and the PID in the lock file. Tests first prepare the folder or lock,
 * then start a copy, wait until it is up or gone, and only then ask which of the two it was. A
 * start can end in four ways: it runs with the lock, hands over to the running copy, runs without
 * a lock, or refuses with a failure code.
 */
#include "appprocess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using AppProcess::AppCopy;
using AppProcess::dataFolder;
using AppProcess::exitLimitMs;
using AppProcess::lockFile;
using AppProcess::upLimitMs;

// The PID on the first line of a lock file; 0 when there is no lock.
qint64 lockOwner(const QString &path)
{
    // toLongLong() gives 0 for text that is not a number, so an unreadable or damaged lock also
    // yields 0. QProcess::processId() is 0 for a process that is not running, so callers check
    // isRunning() before comparing the two.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toLongLong();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new root for every data row, so no lock from an earlier row is met. QTemporaryDir
        // deletes the folder when cleanup() drops it.
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY2(m_root->isValid(), "cannot make a temporary folder");
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(m_root->path()).mkpath(QStringLiteral("run")));
    }
    void cleanup() { m_root.reset(); }

    // handsOver is the expected outcome. The other three columns describe the situation that the
    // second copy finds.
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
        // An equal path means an equal lock file; this one choice decides whether the copies
        // compete.
        const QString homeB = sameProfile ? homeA : m_root->filePath(QStringLiteral("data-b"));

        AppCopy first(m_root->path(), homeA);
        // Waiting for "up or gone" ends early when the copy dies, instead of using up the limit.
        // The next line then fails with the log as its message.
        QTRY_VERIFY2_WITH_TIMEOUT(first.upOrGone(), first.log().constData(), upLimitMs);
        QVERIFY2(first.isRunning(), first.log().constData());
        QVERIFY2(first.log().contains("listening as"), first.log().constData());
        // Kept now because processId() falls back to 0 once the process has ended, and the checks
        // after a kill still need the number.
        const qint64 firstPid = first.process().processId();
        QCOMPARE(lockOwner(lockFile(homeA)), firstPid);

        if (lockAged) {
            QFile lock(lockFile(homeA));
            QVERIFY(lock.open(QIODevice::ReadWrite));
            // Moves back the modification time alone. The PID inside stays that of the running
            // first copy.
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        }
        if (firstKilled) {
            first.kill();
            // QProcess reports death by a signal as CrashExit, which confirms that the copy had no
            // chance to tidy up.
            QCOMPARE(first.process().exitStatus(), QProcess::CrashExit);
            // The lock and the socket are left behind, as after a crash.
            QCOMPARE(lockOwner(lockFile(homeA)), firstPid);
        }

        AppCopy second(m_root->path(), homeB);
        if (handsOver) {
            QVERIFY2(second.process().waitForFinished(exitLimitMs), second.log().constData());
            QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
            // Handing over counts as success for the caller, unlike the refusal in
            // unreadableLock().
            QCOMPARE(second.process().exitCode(), 0);
            QVERIFY2(second.log().contains("asked it to come to the front"), second.log().constData());
            // It quit before taking the lock or loading anything.
            QVERIFY2(!second.log().contains("listening as"), second.log().constData());
            QVERIFY2(!second.log().contains("window up"), second.log().constData());

            // The first copy logs on its own schedule, so its line may come after the second has
            // quit. The wait also ends if the first copy dies, and the check after it tells the
            // cases apart.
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
        // After a kill homeB equals homeA, so the file that held firstPid must now hold the second
        // copy's PID. With another profile it is a separate file.
        QCOMPARE(lockOwner(lockFile(homeB)), second.process().processId());
        // With separate profiles the first copy must not notice the second start: still running,
        // same lock, no activation.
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
        // A plain file sits where the folder should be, so the folder cannot be made. Its parent
        // has to exist first.
        if (folderIsFile) {
            QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // Root is not bound by permission bits, so the situation cannot be set up. The guard
            // above still runs on this early return.
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
            QVERIFY(QDir().mkpath(folder));
            // Read and execute let the application enter and list the folder, but not create files
            // in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }

        AppCopy copy(m_root->path(), home);
        QTRY_VERIFY2_WITH_TIMEOUT(copy.upOrGone(), copy.log().constData(), upLimitMs);
        QVERIFY2(copy.isRunning(), copy.log().constData());
        QVERIFY2(copy.log().contains("running without the one-copy lock"), copy.log().constData());
        QVERIFY(!QFile::exists(lockFile(home)));
    }

    // A lock file that does not say who holds it (left by a crash between making and
    // writing it, or damaged) is taken over like a stale one, unless a live copy holds it
    // (QLockFile flock()s the file it holds): then the start says why it cannot run and
    // ends with a failure code, never silently.
    void unreadableLock_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("mode");
        // The expected outcome follows from this column alone: refusal when true, takeover when
        // false, whatever the contents and mode.
        QTest::addColumn<bool>("heldByLiveCopy");

        QTest::newRow("zero-length: taken over") << QByteArray() << 0644 << false;
        // The length is given because the text has a zero byte in it: three bytes, the ten of "not
        // a lock" and a line break make 14. Without it the array would end after two.
        QTest::newRow("garbage: taken over") << QByteArray("\x01\xff\x00not a lock\n", 14) << 0644 << false;
        QTest::newRow("not even readable by its owner: taken over") << QByteArray("\x00\x00", 2) << 0 << false;
        QTest::newRow("zero-length, held by a live copy: refused, saying why") << QByteArray() << 0644 << true;
    }

    void unreadableLock()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, mode);
        QFETCH(bool, heldByLiveCopy);

        const QString home = m_root->filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dataFolder(home)));
        // The POSIX calls need the path as bytes, and the log is searched for the same bytes.
        const QByteArray lockPath = QFile::encodeName(lockFile(home));
        {
            // The inner block closes the file, so the contents are written out and no handle of
            // the test's own remains when the copy starts.
            QFile lock(lockFile(home));
            QVERIFY(lock.open(QIODevice::WriteOnly));
            QCOMPARE(lock.write(contents), contents.size());
        }
        // Done after writing, since mode 0 would keep the file from being opened.
        QCOMPARE(::chmod(lockPath.constData(), mode_t(mode)), 0);
        int heldFd = -1;
        // Closing the descriptor frees the flock, and the guard does it on failed checks too.
        const auto release = qScopeGuard([&] {
            if (heldFd >= 0)
                ::close(heldFd);
        });
        if (heldByLiveCopy) {
            // A flock belongs to the open file, not to the process. O_CLOEXEC keeps the descriptor
            // out of the started copy, which would otherwise share the very lock it is to be
            // refused.
            heldFd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(heldFd >= 0);
            // The test process plays the live copy. LOCK_NB makes a conflict fail at once instead
            // of blocking the test.
            QCOMPARE(::flock(heldFd, LOCK_EX | LOCK_NB), 0);
        }

        AppCopy copy(m_root->path(), home);
        if (heldByLiveCopy) {
            QVERIFY2(copy.process().waitForFinished(exitLimitMs), copy.log().constData());
            QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
            // A normal exit with a non-zero code is a deliberate refusal, as opposed to a crash or
            // a handover.
            QVERIFY2(copy.process().exitCode() != 0, copy.log().constData());
            QVERIFY2(copy.log().contains("not starting:"), copy.log().constData());
            QVERIFY2(copy.log().contains(lockPath), copy.log().constData());
            QVERIFY2(!copy.log().contains("window up"), copy.log().constData());
            // The live copy's file is left as it was.
            QVERIFY(QFile::exists(lockFile(home)));
            return;
        }
        QTRY_VERIFY2_WITH_TIMEOUT(copy.upOrGone(), copy.log().constData(), upLimitMs);
        QVERIFY2(copy.isRunning(), copy.log().constData());
        QVERIFY2(copy.log().contains("took over the lock file"), copy.log().constData());
        // lockOwner() gives 0 for a file it cannot open, so unless the test runs as root, the mode
        // 0 row also needs the lock file to have become readable.
        QCOMPARE(lockOwner(lockFile(home)), copy.process().processId());
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
