#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

// Puts a text cut into pieces back together for the screens: JavaScript's own join takes
// a tenth of a second for a body of ten million characters, this one a few milliseconds.
class TextPieces : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // pieces[0] + separators[0] + pieces[1] + separators[1] + ...; a missing separator is
    // taken as empty. A text of megabytes is put together on a thread of its own while this
    // thread goes on drawing frames (but takes no user input), so the screen does not stop.
    Q_INVOKABLE static QString join(const QStringList &pieces, const QStringList &separators);

    // Whether a and b are one and the same string (one shared copy), told without reading
    // their characters: a text set back where it was taken from is known in no time.
    Q_INVOKABLE static bool same(const QString &a, const QString &b);
};
