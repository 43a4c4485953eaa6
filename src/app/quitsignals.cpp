#include "quitsignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcSignals, "plovi.signals", QtInfoMsg)

constexpr int watchedSignals[] = { SIGTERM, SIGINT, SIGHUP };

// [0] is written by the handler, [1] read on the GUI thread.
int signalSockets[2] = { -1, -1 };

} // namespace

QuitSignals::QuitSignals(QObject *parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        qCWarning(lcSignals, "cannot watch for signals to quit (%s); they end the app at once",
                  qPrintable(qt_error_string(errno)));
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = &QuitSignals::handle;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls carry on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : watchedSignals) {
        if (::sigaction(signalNumber, &action, nullptr) != 0)
            qCWarning(lcSignals, "cannot watch for signal %d (%s)", signalNumber, qPrintable(qt_error_string(errno)));
    }
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : watchedSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
}

// Runs in whatever thread the signal interrupts: only async-signal-safe calls here.
void QuitSignals::handle(int signalNumber)
{
    const int savedErrno = errno;
    const char number = char(signalNumber);
    // A full socket (signals far faster than the app reads them) loses only repeats.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &number, 1);
    errno = savedErrno;
}

void QuitSignals::readPending()
{
    char numbers[16];
    for (;;) {
        const ssize_t count = ::read(signalSockets[1], numbers, sizeof numbers);
        if (count <= 0)
            break;
        for (ssize_t i = 0; i < count; ++i)
            emit received(numbers[i]);
    }
}
