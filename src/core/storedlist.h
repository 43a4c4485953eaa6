#pragma once

#include "defaultsstore.h"
#include "notestorelog.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class HandledCopies;
struct RecoveryScan;

// One list the note store keeps under a key of the defaults store (the notes, the
// categories), from the point of view of its stored value: reading it, keeping a value that
// cannot be read (left in place, backed up under a new key in the transaction that first
// writes over it, offered for recovery), saving it, and finding the kept copies of earlier
// runs that still hold something the list lacks.
class StoredList
{
public:
    // `keptFound` is called whenever a value found unreadable is kept for recovery.
    StoredList(DefaultsStore &defaults, const char *key, bool ofNotes, HandledCopies &handled,
               std::function<void()> keptFound);

    const char *key() const { return m_key; }

    // Changed in memory since the last committed save.
    bool unsaved = false;
    // The stored value could not be read at all (not: could not be decoded); it must be
    // read before this list may be written over it.
    bool unread = false;

    // The stored list decoded by `decode`; nothing when it is absent, cannot be read
    // (then `unread`), or does not decode (then kept: see hasKept()). `decodedFrom` (when
    // given) receives the value it was decoded from.
    template <typename T, typename Decode>
    std::optional<QList<T>> read(Decode decode, std::optional<DefaultsStore::Stored> *decodedFrom = nullptr)
    {
        auto stored = readStored();
        if (!stored)
            return std::nullopt;
        if (stored->type == int(DefaultsStore::Type::Data)) {
            auto decoded = decode(stored->bytes);
            if (decoded.ok()) {
                m_unreadable.reset();
                if (decodedFrom)
                    *decodedFrom = std::move(stored);
                return std::move(decoded.value);
            }
            qCWarning(lcNoteStore, "the stored \"%s\" cannot be read: %s", m_key, qPrintable(decoded.error.toString()));
        } else {
            qCWarning(lcNoteStore, "the stored \"%s\" has a type this version does not know (%d)", m_key,
                      stored->type);
        }
        keepUnreadable(std::move(*stored));
        return std::nullopt;
    }
    // The stored list was read another way (in parts) and decoded.
    void wasRead()
    {
        unread = false;
        m_unreadable.reset();
    }

    // Writes the list as `ids`/`bytesOf` (see DefaultsStore::setDataParts()), with the
    // backup of an unreadable stored value and the handled copies' record in the same
    // transaction; on another thread when `offThread`. `backupKey` receives the key of a
    // backup that committed.
    bool save(QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf, bool offThread, QString &backupKey);
    // The same save as one part of a larger transaction: plan() gives what must be written
    // with the list (the backup, the handled copies' record), committed() takes note of a
    // transaction that committed with it.
    struct SavePlan
    {
        QList<DefaultsStore::Write> writes;
        QString newBackup;
        bool backupHandled = false;
    };
    SavePlan plan();
    void committed(const SavePlan &plan, QString &backupKey);

    // Whether a copy of an unreadable stored value, or a backup from an earlier run, is
    // kept for recovery and neither recovered nor dismissed.
    bool hasKept() const { return m_kept.has_value() || !m_keptBackups.isEmpty(); }
    bool hasKeptBackups() const { return !m_keptBackups.isEmpty(); }
    // Looks, once the list is read, for the backups of earlier runs not yet handled that
    // hold items `hasMore` says the list does not have. Returns the names handled so far
    // when it looked; nothing when it has looked before or the list is still unread.
    std::optional<QStringList> lookForKeptBackups(const std::function<bool(const RecoveryScan &)> &hasMore);
    // Adds what this run's copy of an unreadable value holds to `found` and lets go of it;
    // false when there is none.
    bool scanKept(RecoveryScan &found);
    // Adds what the backups of earlier runs hold to `found`.
    void scanKeptBackups(RecoveryScan &found) const;
    // No longer offers this run's copy (its backup is recorded as handled once made).
    void dismissKept() { m_kept.reset(); }
    // The names of the backups offered now, and of this run's own backup once made, which
    // stop being offered.
    QStringList takeKeptBackups();
    QString takeOwnBackupKey();

private:
    // An undecodable value found under the key, kept until it is backed up.
    struct Unreadable
    {
        int type;
        QByteArray bytes; // empty when kept as its parts
        QList<QByteArray> parts; // the stored parts, when the value was kept in parts

        QByteArray joined() const;
    };

    std::optional<DefaultsStore::Stored> readStored();
    void keepUnreadable(DefaultsStore::Stored &&stored);
    // A backup key for this list that no stored key has yet.
    QString newBackupKey() const;

    DefaultsStore &m_defaults;
    const char *const m_key;
    const bool m_ofNotes;
    HandledCopies &m_handled;
    const std::function<void()> m_keptFound;
    std::optional<Unreadable> m_unreadable;
    // A copy of the unreadable stored value, kept for recovery until it has run.
    std::optional<Unreadable> m_kept;
    // Where this run's kept copy was backed up, once it was, until handled.
    QString m_ownBackupKey;
    // Backups from earlier runs still to offer.
    QStringList m_keptBackups;
    bool m_lookedForBackups = false;
};
