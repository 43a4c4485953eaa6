#pragma once

#include "defaultsstore.h"
#include "localization.h"
#include "note.h"
#include "storedform.h"
#include "storedparts.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A defaults store on a file in a fresh temporary folder, so no test ever reads or writes the
// user's own settings. Each one starts from an empty store, opened at its first use (a test
// may first lay out the file), and with Localization back in English.
class TemporaryDefaults
{
public:
    TemporaryDefaults()
    {
        QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
        Localization::shared().setLanguage(Language::English);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("defaults.sqlite3")); }
    QString dir() const { return m_dir.path(); }
    DefaultsStore &store() const
    {
        if (!m_store)
            m_store = std::make_unique<DefaultsStore>(path());
        return *m_store;
    }

private:
    QTemporaryDir m_dir;
    mutable std::unique_ptr<DefaultsStore> m_store;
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
