// The note store's Recently Deleted and earlier versions: keeping what a delete or a change
// takes away, bringing it back, and removing it once it has been kept long enough.
#include "notestore.h"

#include "notestorelog.h"

#include <algorithm>
#include <functional>

namespace {

constexpr qint64 dayMs = 24 * 60 * 60 * 1000;
const QString neverText = QStringLiteral("never");

// Decodes Recently Deleted as its stored parts come, batch by batch (as a PartBatch), on
// whichever thread reads them; complete() tells whether they were the whole list.
struct DeletedPartsDecoder
{
    QList<DeletedNote> deleted;
    QList<qint64> ids;
    StoredParts::Reader reader;
    QList<QByteArrayView> elements;
    bool fits = true;

    bool operator()(const QList<QByteArrayView> &parts, const QList<qint64> &partIds)
    {
        if (!reader.take(parts, elements))
            return fits = false;
        for (QByteArrayView element : std::as_const(elements)) {
            auto decoded = NoteHistoryForm::decodeDeleted(element);
            if (!decoded.ok())
                return fits = false;
            deleted.append(std::move(*decoded.value));
        }
        ids += partIds;
        return true;
    }
    bool complete(DefaultsStore::PartsRead read) const
    {
        return read == DefaultsStore::PartsRead::Read && fits && ids.size() == StoredParts::count(deleted.size());
    }
};

} // namespace

void NoteStore::setClock(std::function<QDateTime()> now)
{
    m_clock = now ? std::move(now) : [] { return QDateTime::currentDateTimeUtc(); };
}

int NoteStore::retentionDays() const
{
    const auto stored = m_defaults.text(QString::fromLatin1(retentionKey));
    if (!stored)
        return defaultRetentionDays;
    if (stored->trimmed() == neverText)
        return 0;
    bool ok = false;
    const int days = stored->trimmed().toInt(&ok);
    return ok && days > 0 ? days : defaultRetentionDays;
}

void NoteStore::setRetentionDays(int days)
{
    days = std::max(0, days);
    if (days == retentionDays())
        return;
    // A failed write stays in force for this run and is written with the next transaction.
    if (!m_defaults.setText(QString::fromLatin1(retentionKey), days == 0 ? neverText : QString::number(days)))
        qCWarning(lcNoteStore, "could not save how long deleted notes are kept; it is saved with the next change");
    emit retentionDaysChanged();
    updateStorageStatus();
}

int NoteStore::daysLeft(const QDateTime &deletedAt) const
{
    const int days = retentionDays();
    if (days == 0)
        return -1;
    // A deletion time ahead of the clock (the clock was set back) counts as now.
    const qint64 age = std::max<qint64>(0, deletedAt.msecsTo(m_clock()));
    const qint64 left = qint64(days) * dayMs - age;
    return int(std::clamp<qint64>((left + dayMs - 1) / dayMs, 0, days));
}

bool NoteStore::recentlyDeletedUnreadable() const
{
    return m_deletedList.hasKept();
}

bool NoteStore::readRecentlyDeleted()
{
    if (m_historyScan.valid() && !m_deletedRead)
        adoptHistoryScan();
    if (m_deletedRead)
        return true;
    const QString key = QString::fromLatin1(recentlyDeletedKey);
    DeletedPartsDecoder decoder;
    const auto read = m_defaults.readParts(key, std::ref(decoder));
    if (read == DefaultsStore::PartsRead::Unreadable) {
        m_deletedList.unread = true;
        return false;
    }
    QList<DeletedNote> stored = std::move(decoder.deleted);
    if (decoder.complete(read)) {
        m_deletedList.wasRead();
        m_deletedParts = StoredParts(std::move(decoder.ids));
    } else {
        // Absent, kept whole by another writer, or not readable part by part: read whole,
        // which names the fault and keeps an undecodable value for a backup.
        stored.clear();
        auto whole = m_deletedList.read<DeletedNote>(NoteHistoryForm::decodeDeletedList);
        if (m_deletedList.unread)
            return false;
        if (whole)
            stored = std::move(*whole);
        m_deletedParts.forget(stored.size());
    }
    takeStoredDeleted(std::move(stored));
    return true;
}

void NoteStore::takeStoredDeleted(QList<DeletedNote> stored)
{
    m_deletedRead = true;
    if (!m_deleted.isEmpty()) {
        // Deleted while the stored list could not be read, or since it was read from what
        // turned out not to be the file's current state: they follow the stored ones.
        for (const DeletedNote &d : std::as_const(m_deleted)) {
            const bool there = std::any_of(stored.cbegin(), stored.cend(), [&](const DeletedNote &s) {
                return s.note.id == d.note.id && s.deletedAt == d.deletedAt;
            });
            if (!there)
                stored.append(d);
        }
        m_deletedParts.forget(stored.size());
        m_deletedList.unsaved = true;
    }
    m_deleted = std::move(stored);
    if (!m_deleted.isEmpty()) {
        emit deletedNotesReset();
        emit recentlyDeletedChanged();
    }
}

const QList<DeletedNote> &NoteStore::recentlyDeleted()
{
    readRecentlyDeleted();
    return m_deleted;
}

void NoteStore::keepDeleted(QList<DeletedNote> deleted)
{
    readRecentlyDeleted();
    for (DeletedNote &d : deleted) {
        m_deleted.append(std::move(d));
        const int index = int(m_deleted.size() - 1);
        m_deletedParts.inserted(index, m_deleted.size());
        emit deletedNoteInserted(index);
    }
    m_deletedList.unsaved = true;
    emit recentlyDeletedChanged();
}

void NoteStore::removeDeletedAt(const QList<int> &ascendingIndexes)
{
    for (auto it = ascendingIndexes.crbegin(); it != ascendingIndexes.crend(); ++it) {
        m_deleted.removeAt(*it);
        m_deletedParts.removed(*it, m_deleted.size());
    }
    m_deletedList.unsaved = true;
    emit deletedNotesRemoved(ascendingIndexes);
    emit recentlyDeletedChanged();
}

namespace {

// The newest entry of `deleted` with this id, or -1.
int newestWithId(const QList<DeletedNote> &deleted, const QUuid &id)
{
    for (qsizetype i = deleted.size() - 1; i >= 0; --i) {
        if (deleted[i].note.id == id)
            return int(i);
    }
    return -1;
}

} // namespace

int NoteStore::restoreDeleted(const QUuid &id)
{
    QList<Note> &notes = wholeList();
    readRecentlyDeleted();
    const int index = newestWithId(m_deleted, id);
    if (index < 0)
        return -1;
    Note note = m_deleted[index].note;
    // Ids are unique in practice; a note that took this one meanwhile keeps it.
    if (indexOfNote(note.id) >= 0)
        note.id = QUuid::createUuid();
    const int position = std::clamp(m_deleted[index].position, 0, int(notes.size()));
    notes.insert(position, note);
    m_index.insert(position);
    m_parts.inserted(position, notes.size());
    removeDeletedAt({ index });
    emit noteInserted(position);
    emit notesChanged();
    saveNotes();
    return position;
}

bool NoteStore::deleteForever(const QUuid &id)
{
    readRecentlyDeleted();
    const int index = newestWithId(m_deleted, id);
    if (index < 0)
        return false;
    removeDeletedAt({ index });
    dropVersionsOf({ id });
    saveUnsaved();
    return true;
}

int NoteStore::deleteAllForever()
{
    readRecentlyDeleted();
    const int count = int(m_deleted.size());
    if (count == 0)
        return 0;
    QList<int> all(count);
    QList<QUuid> ids;
    for (int i = 0; i < count; ++i) {
        all[i] = i;
        ids.append(m_deleted[i].note.id);
    }
    removeDeletedAt(all);
    dropVersionsOf(ids);
    saveUnsaved();
    return count;
}

int NoteStore::removeExpired()
{
    return expire(nullptr);
}

int NoteStore::expire(const QStringList *expiredVersions)
{
    // Not from inside a large save's event loop: it would wait for that save to end. It
    // runs once the save is over.
    if (m_saving) {
        m_expiryDue = true;
        return 0;
    }
    m_expiryDue = false;
    const int days = retentionDays();
    if (days == 0)
        return 0;
    const QDateTime now = m_clock();
    // Kept for longer than the retention by the clock now; a time ahead of the clock is
    // never old, so a clock set back removes nothing early.
    const auto expired = [&](const QDateTime &since) { return since.msecsTo(now) > qint64(days) * dayMs; };
    // Recently Deleted is read into memory only when something in it is to go: usually a
    // look at the deletion times of its stored parts is all it takes.
    if (!m_deletedRead) {
        bool anyToGo = false;
        StoredParts::Reader reader;
        QList<QByteArrayView> elements;
        const auto look = [&](const QList<QByteArrayView> &parts, const QList<qint64> &) {
            if (!reader.take(parts, elements))
                return !(anyToGo = true);
            for (QByteArrayView element : std::as_const(elements)) {
                const auto deletedAt = NoteHistoryForm::deletedAtOf(element);
                if (!deletedAt || expired(*deletedAt))
                    return !(anyToGo = true);
            }
            return true;
        };
        const auto read = m_defaults.readParts(QString::fromLatin1(recentlyDeletedKey), look);
        // Absent stays absent; a value kept whole, or one that does not read, is read in full.
        if (read == DefaultsStore::PartsRead::NotParted)
            anyToGo = m_defaults.stored(QString::fromLatin1(recentlyDeletedKey), nullptr, false).has_value();
        if (anyToGo && !readRecentlyDeleted())
            return 0;
    }
    QList<int> gone;
    QList<QUuid> goneIds;
    for (int i = 0; i < m_deleted.size(); ++i) {
        if (expired(m_deleted[i].deletedAt)) {
            gone.append(i);
            goneIds.append(m_deleted[i].note.id);
        }
    }
    if (!gone.isEmpty())
        removeDeletedAt(gone);
    dropVersionsOf(goneIds);
    int versions = 0;
    const QStringList keys = expiredVersions ? *expiredVersions
                                             : m_defaults.keys(QString::fromLatin1(versionKeyPrefix));
    for (const QString &key : keys) {
        const auto parsed = NoteHistoryForm::parseVersionKey(key);
        if (parsed && expired(parsed->savedAt)) {
            m_versionWrites.append(DefaultsStore::Write::removal(key));
            ++versions;
        }
    }
    if (!gone.isEmpty() || versions > 0) {
        qCInfo(lcNoteStore, "removed %lld deleted notes and %d earlier versions kept longer than %d days",
               qlonglong(gone.size()), versions, days);
        saveUnsaved();
    }
    return int(gone.size());
}

void NoteStore::scheduleExpiry()
{
    if (m_expiryScheduled)
        return;
    m_expiryScheduled = true;
    // After the first frame with the notes: nothing of it is needed to show them.
    QTimer::singleShot(0, this, &NoteStore::scanHistoryInBackground);
    m_expiryTimer.setInterval(int(dayMs));
    connect(&m_expiryTimer, &QTimer::timeout, this, &NoteStore::scanHistoryInBackground);
    m_expiryTimer.start();
}

void NoteStore::scanHistoryInBackground()
{
    if (m_historyScan.valid())
        return;
    // Not from inside a large save's event loop (see removeExpired()).
    if (m_saving) {
        m_scanDue = true;
        return;
    }
    m_scanDue = false;
    const QString path = m_defaults.path();
    if (path.isEmpty() || path == QLatin1String(":memory:")) {
        removeExpired();
        emit historyScanned();
        return;
    }
    const QString deletedKey = QString::fromLatin1(recentlyDeletedKey);
    const std::optional<QByteArray> token = m_deletedRead ? std::nullopt : m_defaults.partsToken(deletedKey);
    const QDateTime now = m_clock();
    const int days = retentionDays();
    m_historyScan = std::async(std::launch::async, [this, path, deletedKey, token, now, days] {
        HistoryScan scan;
        if (token) {
            DeletedPartsDecoder decoder;
            QList<qint64> allIds;
            const auto read = DefaultsStore::readPartsFromFile(path, deletedKey, *token, std::ref(decoder), allIds);
            if (decoder.complete(read)) {
                scan.deleted = std::move(decoder.deleted);
                scan.ids = std::move(decoder.ids);
                scan.token = *token;
            }
        }
        if (days > 0) {
            if (const auto keys = DefaultsStore::keysFromFile(path, QString::fromLatin1(versionKeyPrefix))) {
                scan.expiredVersions.emplace();
                for (const QString &key : *keys) {
                    const auto parsed = NoteHistoryForm::parseVersionKey(key);
                    if (parsed && parsed->savedAt.msecsTo(now) > qint64(days) * dayMs)
                        scan.expiredVersions->append(key);
                }
            }
        }
        QMetaObject::invokeMethod(this, &NoteStore::finishHistoryScan, Qt::QueuedConnection);
        return scan;
    });
}

void NoteStore::adoptHistoryScan()
{
    if (!m_historyScan.valid())
        return;
    HistoryScan scan = m_historyScan.get();
    m_expiredVersionsFound = std::move(scan.expiredVersions);
    const QString key = QString::fromLatin1(recentlyDeletedKey);
    // Read from another connection: taken only while the value stored is still the one read.
    if (!scan.deleted || m_deletedRead || m_defaults.partsToken(key) != scan.token)
        return;
    m_deletedParts = StoredParts(scan.ids);
    m_defaults.adoptParts(key, scan.token, scan.ids);
    m_deletedList.wasRead();
    takeStoredDeleted(std::move(*scan.deleted));
}

void NoteStore::finishHistoryScan()
{
    adoptHistoryScan();
    if (!m_expiredVersionsFound) {
        // Nothing was looked at (no file to read, or nothing is ever removed).
        removeExpired();
    } else {
        const QStringList versions = std::move(*m_expiredVersionsFound);
        m_expiredVersionsFound.reset();
        expire(&versions);
    }
    emit historyScanned();
}

QStringList NoteStore::versionKeysOf(const QUuid &id) const
{
    const QString prefix = NoteHistoryForm::versionKeyPrefix(id);
    QStringList keys = m_defaults.keys(prefix);
    for (const DefaultsStore::Write &w : m_versionWrites) {
        if (!w.key.startsWith(prefix))
            continue;
        if (w.remove)
            keys.removeAll(w.key);
        else if (!keys.contains(w.key))
            keys.append(w.key);
    }
    // Oldest first: by the time each names (the keys of one millisecond by their number).
    struct Timed
    {
        qint64 time;
        QString key;
    };
    QList<Timed> timed;
    timed.reserve(keys.size());
    for (QString &key : keys) {
        const auto parsed = NoteHistoryForm::parseVersionKey(key);
        timed.append({ parsed ? parsed->savedAt.toMSecsSinceEpoch() : 0, std::move(key) });
    }
    std::sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) {
        if (a.time != b.time)
            return a.time < b.time;
        return a.key.size() != b.key.size() ? a.key.size() < b.key.size() : a.key < b.key;
    });
    keys.clear();
    for (Timed &t : timed)
        keys.append(std::move(t.key));
    return keys;
}

void NoteStore::keepVersion(const Note &before, bool always)
{
    const QDateTime now = m_clock();
    QStringList keys = versionKeysOf(before.id);
    if (!always && !keys.isEmpty()) {
        const auto newest = NoteHistoryForm::parseVersionKey(keys.back());
        // One version per stretch of editing; a version from ahead of the clock does not
        // hold back a new one.
        const qint64 since = newest ? newest->savedAt.msecsTo(now) : -1;
        if (since >= 0 && since < versionIntervalMs)
            return;
    }
    QString key;
    for (int n = 1; key.isEmpty() || keys.contains(key); ++n)
        key = NoteHistoryForm::versionKey(before.id, now, n);
    m_versionWrites.append({ key, DefaultsStore::Type::Data, NoteHistoryForm::encodeVersion(before, now) });
    keys.append(key);
    for (qsizetype i = 0; i + versionsPerNote < keys.size(); ++i)
        m_versionWrites.append(DefaultsStore::Write::removal(keys[i]));
    emit versionsChanged(before.id);
}

void NoteStore::dropVersionsOf(const QList<QUuid> &ids)
{
    for (const QUuid &id : ids) {
        // Another note with the same id (or a deleted one still kept) keeps them.
        if (indexOfNote(id) >= 0 || newestWithId(m_deleted, id) >= 0)
            continue;
        const QStringList keys = versionKeysOf(id);
        for (const QString &key : keys)
            m_versionWrites.append(DefaultsStore::Write::removal(key));
        if (!keys.isEmpty())
            emit versionsChanged(id);
    }
}

QList<NoteVersion> NoteStore::versionsOf(const QUuid &id) const
{
    const QStringList keys = versionKeysOf(id);
    QList<NoteVersion> versions;
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        NoteVersion version;
        version.key = *it;
        const auto parsed = NoteHistoryForm::parseVersionKey(*it);
        version.savedAt = parsed ? parsed->savedAt : QDateTime();
        // Not yet saved (a save that failed): the queued bytes.
        std::optional<QByteArray> bytes;
        for (const DefaultsStore::Write &w : m_versionWrites) {
            if (w.key == *it && !w.remove)
                bytes = w.bytes;
        }
        if (!bytes)
            bytes = m_defaults.data(*it);
        auto note = bytes ? NoteHistoryForm::decodeVersion(*bytes) : DecodeResult<Note> {};
        if (note.ok()) {
            version.note = std::move(*note.value);
            version.note.id = id;
        } else {
            // Left where it is; listed so that the user knows it is there.
            qCWarning(lcNoteStore, "the earlier version under \"%s\" cannot be read", qPrintable(*it));
            version.readable = false;
            version.note.id = id;
        }
        versions.append(std::move(version));
    }
    return versions;
}

bool NoteStore::restoreVersion(const QUuid &id, const QString &versionKey)
{
    QList<Note> &notes = wholeList();
    const int position = indexOfNote(id);
    if (position < 0)
        return false;
    const QList<NoteVersion> versions = versionsOf(id);
    const auto found = std::find_if(versions.cbegin(), versions.cend(),
                                    [&](const NoteVersion &v) { return v.key == versionKey; });
    if (found == versions.cend() || !found->readable)
        return false;
    Note &note = notes[position];
    if (note.title == found->note.title && note.content == found->note.content && note.category == found->note.category)
        return true;
    // What is replaced becomes an earlier version itself, so the restore can be undone.
    keepVersion(note, true);
    note.title = found->note.title;
    note.content = found->note.content;
    note.category = found->note.category;
    m_index.changed(position);
    m_parts.changed(position, notes.size());
    emit noteUpdated(position);
    emit notesChanged();
    saveNotes();
    return true;
}
