#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class DefaultsStore;

// The record of which kept copies of stored lists were recovered or dismissed, so that
// later starts do not offer them again: their names, one a line (backup keys, and file
// names of damaged files set aside), under one key. A change is written with the next
// save of a list, in the same transaction, or alone when nothing else is to be saved.
class HandledCopies
{
public:
    HandledCopies(DefaultsStore &defaults, const char *key) : m_defaults(defaults), m_key(QString::fromLatin1(key)) { }

    QString key() const { return m_key; }
    // The names recorded, with those still to be written.
    QStringList names() const;
    // Records `names` as handled with the next save (or at once when nothing else is
    // unsaved), in the same transaction as the recovered lists.
    void mark(const QStringList &names);
    // The new value, when there is one to write.
    const std::optional<QByteArray> &toWrite() const { return m_toWrite; }
    // The new value has committed (or is left to the defaults store to write).
    void written() { m_toWrite.reset(); }

private:
    DefaultsStore &m_defaults;
    const QString m_key;
    std::optional<QByteArray> m_toWrite;
};
