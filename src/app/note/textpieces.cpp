#include "textpieces.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <thread>

namespace {

// From about this many characters the join takes long enough to be seen as a stall.
constexpr qsizetype offThreadLength = 1 << 20;

QString joinHere(const QStringList &pieces, const QStringList &separators, qsizetype size)
{
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        text += pieces[i];
        if (i < separators.size())
            text += separators[i];
    }
    return text;
}

} // namespace

QString TextPieces::join(const QStringList &pieces, const QStringList &separators)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        size += pieces[i].size() + (i < separators.size() ? separators[i].size() : 0);
    QCoreApplication *app = QCoreApplication::instance();
    if (size < offThreadLength || !app || QThread::currentThread() != app->thread())
        return joinHere(pieces, separators, size);

    // The lists are shared with the worker and not touched here until it is done; the
    // worker only reads them.
    QString text;
    QEventLoop loop;
    std::thread worker([&] {
        text = joinHere(pieces, separators, size);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns early only when the application is told to quit; the join is waited for then.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return text;
}

bool TextPieces::same(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}
