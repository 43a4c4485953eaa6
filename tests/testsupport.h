#pragma once

#include "defaultsstore.h"
#include "note.h"
#include "storedform.h"
#include "storedparts.h"

#include <QTemporaryDir>
#include <QTest>

// Points the application's defaults store at a file in a fresh temporary folder, so no
// test ever reads or writes the user's own settings. Each call starts from an empty store.
class TemporaryDefaults
{
public:
    TemporaryDefaults()
    {
        QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
        DefaultsStore::setStandardPath(m_dir.filePath(QStringLiteral("defaults.sqlite3")));
    }
    ~TemporaryDefaults() { DefaultsStore::setStandardPath(QStringLiteral(":memory:")); }

    QString path() const { return m_dir.filePath(QStringLiteral("defaults.sqlite3")); }
    QString dir() const { return m_dir.path(); }
    DefaultsStore &store() const { return DefaultsStore::standard(); }

private:
    QTemporaryDir m_dir;
};

// `notes` as the note store keeps them (see StoredParts), the part of note i at 2 * i + 1.
// The note at `damaged` (when given) is kept without its category, so that it does not decode.
inline QList<QByteArray> storedParts(const QList<Note> &notes, qsizetype damaged = -1)
{
    QList<QByteArray> elements;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        QByteArray element = StoredForm::encode(notes[i]);
        if (i == damaged)
            element = element.left(element.indexOf(",\"category\"")) + "}";
        elements.append(element);
    }
    return StoredParts::layout(elements);
}
