#include "storedlist.h"

#include "handledcopies.h"
#include "partedvalues.h"
#include "recoveryscan.h"

#include <QDateTime>

StoredList::StoredList(DefaultsStore &defaults, const char *key, bool ofNotes, HandledCopies &handled,
                       std::function<void()> keptFound)
    : m_defaults(defaults), m_key(key), m_ofNotes(ofNotes), m_handled(handled), m_keptFound(std::move(keptFound))
{
}

std::optional<DefaultsStore::Stored> StoredList::readStored()
{
    bool readable = true;
    auto stored = m_defaults.stored(QString::fromLatin1(m_key), &readable);
    unread = !readable;
    if (!readable)
        return std::nullopt; // nothing known: keep whatever was known before
    if (!stored)
        m_unreadable.reset();
    return stored;
}

void StoredList::keepUnreadable(DefaultsStore::Stored &&stored)
{
    // Left in place (the list in memory stays as it is), but kept for a backup before the
    // next save writes over it, and for recovery.
    // A value kept in parts is kept as its parts: recovery reads them one by one.
    m_unreadable = stored.parts.isEmpty() ? Unreadable { stored.type, std::move(stored.bytes), {} }
                                          : Unreadable { stored.type, {}, std::move(stored.parts) };
    m_kept = m_unreadable;
    m_keptFound();
}

QByteArray StoredList::Unreadable::joined() const
{
    return parts.isEmpty() ? bytes : PartedValues::joined(parts);
}

// The time of day in the key says when the value was found unreadable; two backups made
// in the same millisecond, or after the clock was set back, get a suffix instead of
// taking an existing key. (Nothing but this process writes such keys.)
QString StoredList::newBackupKey() const
{
    const QString base = QStringLiteral("%1.unreadable.%2")
                             .arg(QLatin1String(m_key), QDateTime::currentDateTimeUtc().toString(
                                                            QStringLiteral("yyyyMMddTHHmmsszzzZ")));
    QString candidate = base;
    for (int n = 2; m_defaults.stored(candidate, nullptr, false); ++n)
        candidate = QStringLiteral("%1-%2").arg(base).arg(n);
    return candidate;
}

StoredList::SavePlan StoredList::plan()
{
    SavePlan plan;
    std::optional<QByteArray> handled = m_handled.toWrite();
    if (m_unreadable) {
        // Never write over a stored list we could not read without keeping its bytes, in
        // the same transaction: both commit or neither does.
        plan.newBackup = newBackupKey();
        plan.writes.append({ plan.newBackup, DefaultsStore::Type(m_unreadable->type), m_unreadable->joined() });
        // Already recovered or dismissed: the backup is recorded as handled with it.
        if (!m_kept) {
            handled = (m_handled.names() << plan.newBackup).join(QLatin1Char('\n')).toUtf8();
            plan.backupHandled = true;
        }
    }
    if (handled)
        plan.writes.append({ m_handled.key(), DefaultsStore::Type::Text, *handled });
    return plan;
}

void StoredList::committed(const SavePlan &plan, QString &backupKey)
{
    m_handled.written();
    if (m_unreadable) {
        qCWarning(lcNoteStore, "the stored \"%s\" could not be read; its %lld bytes were kept under \"%s\"", m_key,
                  qlonglong(plan.writes.front().bytes.size()), qPrintable(plan.newBackup));
        backupKey = plan.newBackup;
        if (!plan.backupHandled)
            m_ownBackupKey = plan.newBackup;
        m_unreadable.reset();
    }
}

bool StoredList::save(QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf, bool offThread, QString &backupKey)
{
    const SavePlan planned = plan();
    const QString key = QString::fromLatin1(m_key);
    const bool written = offThread ? m_defaults.setDataPartsOffThread(key, ids, bytesOf, planned.writes)
                                   : m_defaults.setDataParts(key, ids, bytesOf, planned.writes);
    if (!written) {
        qCWarning(lcNoteStore, "could not save \"%s\"; the change is kept in memory and will be saved again", m_key);
        return false;
    }
    committed(planned, backupKey);
    return true;
}

std::optional<QStringList> StoredList::lookForKeptBackups(const std::function<bool(const RecoveryScan &)> &hasMore)
{
    if (m_lookedForBackups || unread)
        return std::nullopt;
    m_lookedForBackups = true;
    const QStringList handled = m_handled.names();
    const QString prefix = QString::fromLatin1(m_key) + QStringLiteral(".unreadable.");
    for (const QString &stored : m_defaults.keys(prefix)) {
        if (handled.contains(stored) || stored == m_ownBackupKey)
            continue;
        const auto value = m_defaults.stored(stored);
        if (!value)
            continue;
        RecoveryScan kept;
        kept.scanValue(value->bytes, {}, m_ofNotes);
        if (hasMore(kept))
            m_keptBackups.append(stored);
    }
    return handled;
}

bool StoredList::scanKept(RecoveryScan &found)
{
    if (!m_kept)
        return false;
    found.scanValue(m_kept->bytes, m_kept->parts, m_ofNotes);
    m_kept.reset();
    return true;
}

void StoredList::scanKeptBackups(RecoveryScan &found) const
{
    for (const QString &key : m_keptBackups) {
        if (const auto stored = m_defaults.stored(key))
            found.scanValue(stored->bytes, {}, m_ofNotes);
    }
}

QStringList StoredList::takeKeptBackups()
{
    return std::exchange(m_keptBackups, {});
}

QString StoredList::takeOwnBackupKey()
{
    return std::exchange(m_ownBackupKey, {});
}
