// The note store's list operations, saving with retries, and storage status (loading is in
// notestoreloading.cpp, the kept copies in notestorerecovery.cpp).
#include "notestore.h"

#include "notestorelog.h"
#include "storedform.h"

#include <QCoreApplication>

#include <vector>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNoteStore, "plovi.notestore")

QString NoteStore::fold(const QString &text)
{
    return NoteQuery::fold(text, NoteQuery::currentRules());
}

bool NoteStore::foldsInPlace(QStringView text)
{
    return NoteQuery::foldsInPlace(text, NoteQuery::currentRules());
}

namespace {

// Retries of a failed save start soon and back off, so a long outage costs little.
constexpr int firstRetryDelayMs = 1000;
constexpr int longestRetryDelayMs = 30000;

} // namespace

NoteStore::NoteStore(DefaultsStore &defaults, QObject *parent)
    : QObject(parent),
      m_defaults(defaults),
      m_handled(defaults, handledCopiesKey),
      m_notesList(defaults, notesKey, true, m_handled, [this] { emit recoveryChanged(); }),
      m_categoriesList(defaults, categoriesKey, false, m_handled, [this] { emit recoveryChanged(); }),
      m_categories(Category::builtIns()),
      m_firstRetryDelayMs(firstRetryDelayMs),
      m_longestRetryDelayMs(longestRetryDelayMs),
      m_deletedList(defaults, recentlyDeletedKey, true, m_handled, [this] { emit recoveryChanged(); }),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, &NoteStore::saveUnsaved);
    connect(this, &NoteStore::notesChanged, this, [this] { ++m_notesVersion; });
    connect(&m_defaults, &DefaultsStore::writeStatusChanged, this, [this] {
        // A replaced file changes no problem or unsaved state, but has a notice of its own.
        if (storeFileReplaced() && !m_toldFileReplaced) {
            m_toldFileReplaced = true;
            emit storageStatusChanged();
        }
        updateStorageStatus();
    });
    // What was read of a list is not what is stored now (read while the WAL was ignored, or
    // from a file since replaced): read it again, keep what is only in memory after it, and
    // save the result, right after the write that found out.
    connect(&m_defaults, &DefaultsStore::valuesOutdated, this, [this](const QStringList &keys) {
        for (StoredList *list : { &m_notesList, &m_categoriesList, &m_deletedList }) {
            if (keys.contains(QLatin1String(list->key()))) {
                list->unread = true;
                list->unsaved = true;
            }
        }
        // Earlier versions are only ever added or removed whole: read again, so that the
        // store lets them be removed.
        for (const QString &key : keys) {
            if (key.startsWith(QLatin1String(versionKeyPrefix)))
                m_defaults.stored(key);
        }
        QMetaObject::invokeMethod(this, &NoteStore::saveUnsaved, Qt::QueuedConnection);
    });
    // Kept copies are compared with the whole list, so they are looked at once it is in.
    connect(this, &NoteStore::loadingChanged, this, [this] {
        if (!isLoading()) {
            findKeptNoteCopies();
            scheduleExpiry();
        }
    });
    // Whatever could not be saved yet gets one more try before the process ends.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &NoteStore::retrySaving);
    m_lastProblem = storageProblem();
    m_lastUnsaved = hasUnsavedChanges();
    // A store that cannot write from the start (read-only folder, full disk) is tried
    // again in the background, so its notice goes once writing works.
    if (m_lastProblem != StorageProblem::None && m_lastProblem != StorageProblem::NewerVersion) {
        m_retryDelayMs = m_firstRetryDelayMs;
        m_retryTimer.start(m_retryDelayMs);
    }
}

NoteStore::~NoteStore()
{
    // A look at the history on another thread ends before what it reports to goes.
    if (m_historyScan.valid())
        m_historyScan.wait();
    // A background load stops and its reader is joined before anything it reports to goes.
    m_load.reset();
}

QList<Note> &NoteStore::wholeList()
{
    if (m_load) {
        m_load->waitForRest();
        takeLoadedNotes();
    }
    return m_notes;
}

void NoteStore::addNote(const QString &title, const QString &content, const Category &category)
{
    QList<Note> &notes = wholeList();
    notes.append(Note(title, content, category));
    m_index.append();
    const int position = int(notes.size() - 1);
    m_parts.inserted(position, notes.size());
    emit noteInserted(position);
    emit notesChanged();
    saveNotes();
}

void NoteStore::updateNote(const QUuid &id, const QString &title, const QString &content, const Category &category)
{
    QList<Note> &notes = wholeList();
    const int position = indexOfNote(id);
    if (position < 0)
        return;
    Note &note = notes[position];
    if (note.title == title && note.content == content && note.category == category)
        return;
    keepVersion(note, false);
    note.title = title;
    note.content = content;
    note.category = category;
    m_index.changed(position);
    m_parts.changed(position, notes.size());
    emit noteUpdated(position);
    emit notesChanged();
    saveNotes();
}

void NoteStore::deleteNote(const QSet<int> &positions)
{
    QList<Note> &notes = wholeList();
    QList<int> valid;
    for (int p : positions) {
        if (p >= 0 && p < notes.size())
            valid.append(p);
    }
    if (valid.isEmpty())
        return;
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    // Kept in Recently Deleted, saved in the same transaction as the removal.
    const QDateTime now = m_clock();
    QList<DeletedNote> deleted;
    for (int p : valid)
        deleted.append(DeletedNote { notes[p], now, p });
    keepDeleted(std::move(deleted));
    // Remove from the back so the earlier positions stay valid.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it) {
        notes.removeAt(*it);
        m_index.remove(*it);
        m_parts.removed(*it, notes.size());
    }
    emit notesRemoved(valid);
    emit notesChanged();
    saveNotes();
}

bool NoteStore::deleteNoteWithId(const QUuid &id)
{
    wholeList();
    const int position = indexOfNote(id);
    if (position < 0)
        return false;
    deleteNote({ position });
    return true;
}

bool NoteStore::restoreNote(const Note &note, int position)
{
    QList<Note> &notes = wholeList();
    if (note.id.isNull() || indexOfNote(note.id) >= 0)
        return false;
    position = std::clamp(position, 0, int(notes.size()));
    // A note never is both in the list and in Recently Deleted.
    readRecentlyDeleted();
    for (qsizetype i = m_deleted.size() - 1; i >= 0; --i) {
        if (m_deleted[i].note.id == note.id) {
            removeDeletedAt({ int(i) });
            break;
        }
    }
    notes.insert(position, note);
    m_index.insert(position);
    m_parts.inserted(position, notes.size());
    emit noteInserted(position);
    emit notesChanged();
    saveNotes();
    return true;
}

int NoteStore::indexOfNote(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes[i].id == id)
            return int(i);
    }
    return -1;
}

bool NoteStore::noteMatches(int position, const NoteQuery &query) const
{
    return m_index.matches(m_notes, position, query);
}

QList<int> NoteStore::matchingPositions(const NoteQuery &query, const std::function<bool(const Note &)> &accept,
                                        const QList<int> *candidates) const
{
    return m_index.matching(m_notes, query, accept, candidates);
}

QList<int> NoteStore::searchPositions(const QString &query) const
{
    return matchingPositions(NoteQuery(query));
}

QList<Note> NoteStore::searchNotes(const QString &query) const
{
    if (query.isEmpty())
        return m_notes;
    QList<Note> result;
    for (int position : searchPositions(query))
        result.append(m_notes[position]);
    return result;
}

bool NoteStore::writeNotes()
{
    // Notes changed while a large write ran are written at once after it.
    bool changed = true;
    while (changed) {
        if (!writeNotesOnce(changed))
            return false;
    }
    m_notesList.unsaved = false;
    return true;
}

bool NoteStore::writeNotesOnce(bool &changed)
{
    changed = false;
    const QList<Note> &notes = wholeList();
    if (m_notesList.unread && !catchUpUnreadNotes())
        return false;
    const bool withDeleted = m_deletedList.unsaved;
    // Read again first when what was read is not what is stored now; kept entries are
    // added to what is.
    if (withDeleted && m_deletedList.unread)
        m_deletedRead = false;
    if (withDeleted && !readRecentlyDeleted())
        return false;
    const bool withNotes = m_notesList.unsaved;
    // The array is handed over as its parts (see StoredParts). Parts stored and unchanged
    // since the last save or load go by their id, so only changed notes are encoded and
    // written, and no note's stored bytes are kept in memory.
    m_parts.keepInStep(notes.size());
    m_deletedParts.keepInStep(m_deleted.size());
    qsizetype units = 0;
    for (qsizetype i = 0; withNotes && i < notes.size(); ++i) {
        if (m_parts.ids()[StoredParts::partOf(i)] < 0)
            units += notes[i].title.size() + notes[i].content.size();
    }
    for (qsizetype i = 0; withDeleted && i < m_deleted.size(); ++i) {
        if (m_deletedParts.ids()[StoredParts::partOf(i)] < 0)
            units += m_deleted[i].note.title.size() + m_deleted[i].note.content.size();
    }
    const auto notesFrom = [](const QList<Note> &list) -> DefaultsStore::PartBytes {
        const qsizetype count = StoredParts::count(list.size());
        return [&list, count](qsizetype index) {
            return StoredParts::part(index, count, [&list](qsizetype note) { return StoredForm::encode(list[note]); });
        };
    };
    const auto deletedFrom = [](const QList<DeletedNote> &list) -> DefaultsStore::PartBytes {
        const qsizetype count = StoredParts::count(list.size());
        return [&list, count](qsizetype index) {
            return StoredParts::part(index, count,
                                     [&list](qsizetype i) { return NoteHistoryForm::encode(list[i]); });
        };
    };
    // Both lists go in one transaction with the versions queued, and with what each list
    // must write beside it (the backup of a stored value that could not be read).
    const StoredList::SavePlan notesPlan = withNotes ? m_notesList.plan() : StoredList::SavePlan();
    const StoredList::SavePlan deletedPlan = withDeleted ? m_deletedList.plan() : StoredList::SavePlan();
    // An import saves its categories with its notes: all of it lands or none.
    const bool withCategories = m_categoriesWithNotes && m_categoriesList.unsaved;
    if (withCategories && m_categoriesList.unread && !catchUpUnreadCategories())
        return false;
    const StoredList::SavePlan categoriesPlan = withCategories ? m_categoriesList.plan() : StoredList::SavePlan();
    const QByteArray categoryBytes = withCategories ? StoredForm::encodeCategories(m_categories) : QByteArray();
    QList<qint64> categoryIds { -1 };
    const QList<DefaultsStore::Write> versionWrites = m_versionWrites;
    QList<DefaultsStore::Write> alsoWrite = notesPlan.writes + deletedPlan.writes + categoriesPlan.writes;
    // Each earlier version is a value of one part: its bytes stay out of the small table
    // that every start checks. Removals come after them, in order.
    std::vector<QList<qint64>> versionIds;
    versionIds.reserve(size_t(versionWrites.size()));
    QList<DefaultsStore::PartedWrite> versionValues;
    for (const DefaultsStore::Write &w : versionWrites) {
        if (w.remove) {
            alsoWrite.append(w);
            continue;
        }
        versionIds.push_back({ -1 });
        versionValues.append({ w.key, &versionIds.back(), [bytes = w.bytes](qsizetype) { return bytes; } });
    }
    const auto committed = [&] {
        if (withNotes)
            m_notesList.committed(notesPlan, m_lastBackupKey);
        if (withDeleted) {
            m_deletedList.committed(deletedPlan, m_lastBackupKey);
            m_deletedList.unsaved = false;
        }
        m_versionWrites.remove(0, std::min(m_versionWrites.size(), versionWrites.size()));
        if (withCategories) {
            m_categoriesList.committed(categoriesPlan, m_lastBackupKey);
            // A category added while a large write ran is saved after it.
            m_categoriesList.unsaved = StoredForm::encodeCategories(m_categories) != categoryBytes;
        }
    };
    const auto failed = [&] {
        qCWarning(lcNoteStore, "could not save \"%s\"; the change is kept in memory and will be saved again",
                  withNotes || !withDeleted ? notesKey : recentlyDeletedKey);
        return false;
    };
    if (units < offThreadSaveUnits) {
        QList<DefaultsStore::PartedWrite> values;
        if (withNotes)
            values.append({ QString::fromLatin1(notesKey), &m_parts.ids(), notesFrom(notes) });
        if (withDeleted)
            values.append({ QString::fromLatin1(recentlyDeletedKey), &m_deletedParts.ids(), deletedFrom(m_deleted) });
        values += versionValues;
        if (withCategories)
            values.append({ QString::fromLatin1(categoriesKey), &categoryIds, [&](qsizetype) { return categoryBytes; } });
        const bool ok = values.isEmpty() ? m_defaults.write(alsoWrite) : m_defaults.setDataParts(values, alsoWrite);
        if (!ok)
            return failed();
        committed();
        return true;
    }

    // A large write is encoded and written on another thread while this one keeps drawing.
    // That thread reads a copy of the lists of its own (the notes' texts are shared, not
    // copied), since they may change meanwhile; such a change (a nested event loop runs)
    // makes the ids written unfit for the lists, so then every note is written again.
    const QList<Note> copy(notes.cbegin(), notes.cend());
    const QList<DeletedNote> deletedCopy(m_deleted.cbegin(), m_deleted.cend());
    QList<qint64> ids = m_parts.ids();
    QList<qint64> deletedIds = m_deletedParts.ids();
    QList<DefaultsStore::PartedWrite> values;
    if (withNotes)
        values.append({ QString::fromLatin1(notesKey), &ids, notesFrom(copy) });
    if (withDeleted)
        values.append({ QString::fromLatin1(recentlyDeletedKey), &deletedIds, deletedFrom(deletedCopy) });
    values += versionValues;
    if (withCategories)
        values.append({ QString::fromLatin1(categoriesKey), &categoryIds, [categoryBytes](qsizetype) { return categoryBytes; } });
    const quint64 version = m_notesVersion;
    const qsizetype deletedCount = m_deleted.size();
    m_saving = true;
    emit savingChanged();
    const bool ok = m_defaults.setDataPartsOffThread(values, alsoWrite);
    m_saving = false;
    emit savingChanged();
    if (m_expiryDue)
        QMetaObject::invokeMethod(this, &NoteStore::removeExpired, Qt::QueuedConnection);
    if (m_scanDue)
        QMetaObject::invokeMethod(this, &NoteStore::scanHistoryInBackground, Qt::QueuedConnection);
    // Recently Deleted changes only with the notes (or with nothing else running).
    changed = m_notesVersion != version || m_deleted.size() != deletedCount;
    if (!changed && ok) {
        m_parts = StoredParts(std::move(ids));
        if (withDeleted)
            m_deletedParts = StoredParts(std::move(deletedIds));
    } else if (changed) {
        m_parts.forget(m_notes.size());
        m_deletedParts.forget(m_deleted.size());
    }
    if (!ok)
        return failed();
    committed();
    if (changed) {
        // What changed meanwhile is written again, with the notes.
        m_notesList.unsaved = true;
        m_deletedList.unsaved = true;
    }
    return true;
}

bool NoteStore::writeCategories()
{
    if (m_categoriesList.unread && !catchUpUnreadCategories())
        return false;
    QList<qint64> ids { -1 };
    const QByteArray bytes = StoredForm::encodeCategories(m_categories);
    if (!m_categoriesList.save(ids, [&](qsizetype) { return bytes; }, false, m_lastBackupKey))
        return false;
    m_categoriesList.unsaved = false;
    return true;
}

void NoteStore::saveNotes()
{
    wholeList();
    m_notesList.unsaved = true;
    saveUnsaved();
}

void NoteStore::saveCategories()
{
    m_categoriesList.unsaved = true;
    saveUnsaved();
}

void NoteStore::saveUnsaved()
{
    // A large write is running (this call comes from its nested event loop: the retry
    // timer, a change): what is unsaved then is written once it ends.
    if (m_saving)
        return;
    // One failed write is enough for this round: a busy file would only make the next
    // one wait as well.
    bool ok = !(m_notesList.unsaved || m_deletedList.unsaved || !m_versionWrites.isEmpty()) || writeNotes();
    ok = ok && (!m_categoriesList.unsaved || writeCategories());
    if (ok && m_handled.toWrite()) {
        // Nothing else to save with it: written alone, and kept in force by the defaults
        // store (written with its next transaction) if that fails.
        ok = m_defaults.setText(m_handled.key(), QString::fromUtf8(*m_handled.toWrite()));
        m_handled.written();
    }
    ok = ok && m_defaults.retryPendingWrites();
    if (ok && !hasUnsavedChanges()) {
        m_retryTimer.stop();
        m_retryDelayMs = 0;
    } else if (m_defaults.failure() != DefaultsStore::Failure::NewerLayout) {
        m_retryDelayMs = m_retryDelayMs == 0 ? m_firstRetryDelayMs
                                             : std::min(m_retryDelayMs * 2, m_longestRetryDelayMs);
        m_retryTimer.start(m_retryDelayMs);
    }
    updateStorageStatus();
}

void NoteStore::setRetryDelays(int firstMs, int longestMs)
{
    m_firstRetryDelayMs = std::max(1, firstMs);
    m_longestRetryDelayMs = std::max(m_firstRetryDelayMs, longestMs);
    if (m_retryTimer.isActive()) {
        m_retryDelayMs = m_firstRetryDelayMs;
        m_retryTimer.start(m_retryDelayMs);
    }
}

bool NoteStore::retrySaving()
{
    saveUnsaved();
    return !hasUnsavedChanges();
}

bool NoteStore::hasUnsavedChanges() const
{
    return m_notesList.unsaved || m_categoriesList.unsaved || m_deletedList.unsaved || !m_versionWrites.isEmpty()
           || m_defaults.hasPendingWrites();
}

NoteStore::StorageProblem NoteStore::storageProblem() const
{
    switch (m_defaults.failure()) {
    case DefaultsStore::Failure::None: break;
    case DefaultsStore::Failure::Busy: return StorageProblem::Locked;
    case DefaultsStore::Failure::Full: return StorageProblem::DiskFull;
    case DefaultsStore::Failure::ReadOnly: return StorageProblem::ReadOnly;
    case DefaultsStore::Failure::IoError: return StorageProblem::DiskError;
    case DefaultsStore::Failure::NewerLayout: return StorageProblem::NewerVersion;
    }
    // The file itself writes, but a list could not be read back before saving over it.
    return hasUnsavedChanges() ? StorageProblem::DiskError : StorageProblem::None;
}

QString NoteStore::setAsidePath() const
{
    return m_defaults.setAsidePath();
}

void NoteStore::updateStorageStatus()
{
    const StorageProblem problem = storageProblem();
    const bool unsaved = hasUnsavedChanges();
    if (problem == m_lastProblem && unsaved == m_lastUnsaved)
        return;
    m_lastProblem = problem;
    m_lastUnsaved = unsaved;
    emit storageStatusChanged();
}

void NoteStore::addCategory(const Category &category)
{
    m_categories.append(category);
    emit categoriesChanged();
    saveCategories();
}
