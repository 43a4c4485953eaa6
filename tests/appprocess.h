#pragma once

// Runs the built app (PLOVI_APP_PATH) as a real process for tests: its own home, data and
// config folders under a test's temporary root, everything it logs collected as it comes,
// and killed when the test is done with it, whether the test passes or fails.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QtTest>

#include <csignal>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace AppProcess {

// Generous limits: the app loads all its screens before it reports that it is up, and the
// machine may be busy with other work.
constexpr int upLimitMs = 120000;
constexpr int exitLimitMs = 60000;

// Where the app keeps its data and its lock under a given XDG_DATA_HOME.
inline QString dataFolder(const QString &dataHome)
{
    return dataHome + QStringLiteral("/Plovi/Plovi.Notes");
}

inline QString lockFile(const QString &dataHome)
{
    return dataFolder(dataHome) + QStringLiteral("/plovi-notes.lock");
}

// What differs between copies beyond their folders.
struct Options
{
    // Set (or, for a null value, removed) in the app's environment.
    QMap<QString, QString> environment;
    // The umask the app starts with, when given.
    std::optional<mode_t> umask;
};

// One copy of the built app on the profile under `dataHome`, headless unless the options
// say otherwise. All copies of one test share `root` for their home and their local
// sockets, as copies of one user do.
class AppCopy
{
public:
    AppCopy(const QString &root, const QString &dataHome, const Options &options = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome(root));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/home/.cache"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        // Local sockets are made in the temporary folder: inside the test's own, so a copy
        // killed here leaves nothing behind.
        env.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/run"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("plovi.instance.debug=true"));
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
        for (auto it = options.environment.begin(); it != options.environment.end(); ++it) {
            if (it.value().isNull())
                env.remove(it.key());
            else
                env.insert(it.key(), it.value());
        }
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(PLOVI_APP_PATH));
        if (options.umask) {
            const mode_t mask = *options.umask;
            m_process.setChildProcessModifier([mask] { ::umask(mask); });
        }
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_log += m_process.readAllStandardError(); });
        m_process.start();
    }
    ~AppCopy() { kill(); }
    AppCopy(const AppCopy &) = delete;
    AppCopy &operator=(const AppCopy &) = delete;

    static QString configHome(const QString &root) { return root + QStringLiteral("/home/.config"); }

    QProcess &process() { return m_process; }
    bool isRunning() const { return m_process.state() == QProcess::Running; }
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }
    // True once the app logged `line`, or once it is no longer running.
    bool loggedOrGone(const char *line) { return log().contains(line) || m_process.state() == QProcess::NotRunning; }
    // True once the app has loaded its window, or once it is no longer running.
    bool upOrGone() { return loggedOrGone("plovi.instance: window up"); }
    // True once the app has drawn its first frame (the home screen on a later launch).
    bool drawnOrGone() { return loggedOrGone("plovi.instance: first frame drawn"); }

    void signal(int signalNumber) { ::kill(pid_t(m_process.processId()), signalNumber); }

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

// A private X server for one test, on a display number it picks itself.
class Xvfb
{
public:
    static bool isAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    // Starts it; display() is empty when it did not come up.
    Xvfb()
    {
        // -displayfd 1: the server picks a free display and writes its number to stdout.
        m_process.start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                  QStringLiteral("-screen"), QStringLiteral("0"),
                                                  QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                                  QStringLiteral("tcp") });
        QByteArray out;
        while (!out.contains('\n') && m_process.waitForReadyRead(exitLimitMs))
            out += m_process.readAllStandardOutput();
        if (out.contains('\n'))
            m_display = QLatin1Char(':') + QString::fromLatin1(out.trimmed());
    }
    ~Xvfb()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(exitLimitMs))
            m_process.kill();
    }

    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// The permission bits of a file or folder (as `ls -l` shows them, 0600 and so on).
inline int modeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace AppProcess
