#include "notestore.h"

#include "listmerge.h"
#include "notestorelog.h"
#include "recoveryscan.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNoteStore, "plovi.notestore")

using ListMerge::appendMissing;
using ListMerge::notIn;

QString NoteStore::fold(const QString &text)
{
    return NoteQuery::fold(text, NoteQuery::currentRules());
}

bool NoteStore::foldsInPlace(QStringView text)
{
    return NoteQuery::foldsInPlace(text, NoteQuery::currentRules());
}

NoteStore::NoteStore(QObject *parent) : NoteStore(DefaultsStore::standard(), parent) { }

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
      m_longestRetryDelayMs(longestRetryDelayMs)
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
        for (StoredList *list : { &m_notesList, &m_categoriesList }) {
            if (keys.contains(QLatin1String(list->key()))) {
                list->unread = true;
                list->unsaved = true;
            }
        }
        QMetaObject::invokeMethod(this, &NoteStore::saveUnsaved, Qt::QueuedConnection);
    });
    // Kept copies are compared with the whole list, so they are looked at once it is in.
    connect(this, &NoteStore::loadingChanged, this, [this] {
        if (!isLoading())
            findKeptNoteCopies();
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
    // The array is handed over as its parts (see StoredParts). Parts stored and unchanged
    // since the last save or load go by their id, so only changed notes are encoded and
    // written, and no note's stored bytes are kept in memory.
    const qsizetype count = StoredParts::count(notes.size());
    m_parts.keepInStep(notes.size());
    qsizetype units = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (m_parts.ids()[StoredParts::partOf(i)] < 0)
            units += notes[i].title.size() + notes[i].content.size();
    }
    const auto bytesFrom = [count](const QList<Note> &list) {
        return [&list, count](qsizetype index) {
            return StoredParts::part(index, count, [&list](qsizetype note) { return StoredForm::encode(list[note]); });
        };
    };
    if (units < offThreadSaveUnits)
        return m_notesList.save(m_parts.ids(), bytesFrom(notes), false, m_lastBackupKey);

    // A large write is encoded and written on another thread while this one keeps drawing.
    // That thread reads a copy of the list of its own (the notes' texts are shared, not
    // copied), since the list may change meanwhile; such a change (a nested event loop
    // runs) makes the ids written unfit for the list, so then every note is written again.
    const QList<Note> copy(notes.cbegin(), notes.cend());
    QList<qint64> ids = m_parts.ids();
    const quint64 version = m_notesVersion;
    m_saving = true;
    emit savingChanged();
    const bool ok = m_notesList.save(ids, bytesFrom(copy), true, m_lastBackupKey);
    m_saving = false;
    emit savingChanged();
    changed = m_notesVersion != version;
    if (!changed && ok)
        m_parts = StoredParts(std::move(ids));
    else if (changed)
        m_parts.forget(m_notes.size());
    return ok;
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

// The stored notes could not be read when they were loaded; read them now. What was added
// in memory since is kept after them, so neither side is lost.
bool NoteStore::catchUpUnreadNotes()
{
    auto loaded = readNotes();
    if (m_notesList.unread)
        return false;
    if (loaded) {
        const qsizetype stored = loaded->notes.size();
        appendMissing(loaded->notes, m_notes);
        const qsizetype added = loaded->notes.size() - stored;
        loaded->entries.resize(loaded->notes.size());
        // The notes appended after the stored ones, each with its comma, are new parts.
        StoredParts parts(std::move(loaded->partIds));
        parts.appended(stored, added);
        loaded->partIds = std::move(parts.ids());
        replaceNotes(std::move(*loaded));
    }
    return true;
}

bool NoteStore::catchUpUnreadCategories()
{
    auto loaded = m_categoriesList.read<Category>(StoredForm::decodeCategories);
    if (m_categoriesList.unread)
        return false;
    if (loaded) {
        appendMissing(*loaded, m_categories);
        m_categories = std::move(*loaded);
        emit categoriesChanged();
    }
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
    bool ok = !m_notesList.unsaved || writeNotes();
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
    return m_notesList.unsaved || m_categoriesList.unsaved || m_defaults.hasPendingWrites();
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

void NoteStore::findKeptNoteCopies()
{
    if (isLoading())
        return;
    const auto handled = m_notesList.lookForKeptBackups(
        [this](const RecoveryScan &kept) { return !notIn(m_notes, kept.notes).isEmpty(); });
    if (!handled)
        return;
    if (const QString path = m_defaults.path(); !path.isEmpty() && path != QLatin1String(":memory:")) {
        for (const QString &file : RecoveryScan::setAsideFiles(m_defaults.path())) {
            if (handled->contains(QFileInfo(file).fileName()))
                continue;
            const RecoveryScan found = RecoveryScan::scanSetAside(file);
            if (!notIn(m_notes, found.notes).isEmpty() || !notIn(m_categories, found.categories).isEmpty())
                m_keptFiles.append(file);
        }
    }
    if (m_notesList.hasKeptBackups() || !m_keptFiles.isEmpty())
        emit recoveryChanged();
}

void NoteStore::findKeptCategoryCopies()
{
    const auto handled = m_categoriesList.lookForKeptBackups(
        [this](const RecoveryScan &kept) { return !notIn(m_categories, kept.categories).isEmpty(); });
    if (handled && m_categoriesList.hasKeptBackups())
        emit recoveryChanged();
}

// The names of every kept copy offered now (backup keys, file names of damaged files set
// aside), which stop being offered.
QStringList NoteStore::takeKeptCopyNames()
{
    QStringList names = m_notesList.takeKeptBackups() + m_categoriesList.takeKeptBackups();
    for (const QString &file : std::as_const(m_keptFiles))
        names << QFileInfo(file).fileName();
    for (StoredList *list : { &m_notesList, &m_categoriesList }) {
        if (const QString backup = list->takeOwnBackupKey(); !backup.isEmpty())
            names << backup;
    }
    m_keptFiles.clear();
    return names;
}

QVariantMap NoteStore::recover()
{
    QList<Note> &list = wholeList();
    RecoveryScan found;
    const bool notesKept = m_notesList.scanKept(found);
    const bool categoriesKept = m_categoriesList.scanKept(found);
    m_notesList.scanKeptBackups(found);
    m_categoriesList.scanKeptBackups(found);
    int skipped = found.unread;
    for (const QString &file : std::as_const(m_keptFiles)) {
        const RecoveryScan inFile = RecoveryScan::scanSetAside(file);
        found.notes.append(inFile.notes);
        found.categories.append(inFile.categories);
    }
    // Every copy read now is handled: recorded with the save that adds what it held.
    m_handled.mark(takeKeptCopyNames());

    const QList<Note> notes = notIn(list, found.notes);
    for (const Note &note : notes) {
        list.append(note);
        m_index.append();
        m_parts.inserted(list.size() - 1, list.size());
        emit noteInserted(int(list.size() - 1));
    }
    // A list found unreadable is saved even when nothing came back, so that the unreadable
    // value is backed up and replaced.
    if (!notes.isEmpty() || notesKept)
        m_notesList.unsaved = true;
    if (!notes.isEmpty())
        emit notesChanged();
    const QList<Category> categories = notIn(m_categories, found.categories);
    m_categories.append(categories);
    if (!categories.isEmpty() || categoriesKept)
        m_categoriesList.unsaved = true;
    if (!categories.isEmpty())
        emit categoriesChanged();
    emit recoveryChanged();
    saveUnsaved();
    qCInfo(lcNoteStore, "recovered %lld notes and %lld categories; %d elements could not be read",
           qlonglong(notes.size()), qlonglong(categories.size()), skipped);
    return { { QStringLiteral("notes"), int(notes.size()) },
             { QStringLiteral("categories"), int(categories.size()) },
             { QStringLiteral("skipped"), skipped } };
}

void NoteStore::dismissKeptCopies()
{
    // This run's unreadable values stay where they are and are backed up before the next
    // save writes over them; that backup is recorded as handled with it.
    m_notesList.dismissKept();
    m_categoriesList.dismissKept();
    m_handled.mark(takeKeptCopyNames());
    emit recoveryChanged();
    if (m_handled.toWrite())
        saveUnsaved();
}

void NoteStore::addCategory(const Category &category)
{
    m_categories.append(category);
    emit categoriesChanged();
    saveCategories();
}

std::optional<LoadedNotes> NoteStore::readNotes()
{
    LoadedNotes loaded;
    NotePartsDecoder decoder;
    const auto consume = [&](const QList<QByteArrayView> &parts, const QList<qint64> &ids) {
        loaded.partIds.append(ids);
        return decoder.take(parts, loaded.notes, loaded.entries);
    };
    const auto read = m_defaults.readParts(QString::fromLatin1(notesKey), consume);
    if (read == DefaultsStore::PartsRead::Unreadable) {
        m_notesList.unread = true;
        return std::nullopt; // nothing known: keep whatever was known before
    }
    if (read == DefaultsStore::PartsRead::Read && decoder.isComplete()) {
        m_notesList.wasRead();
        return loaded;
    }
    std::optional<DefaultsStore::Stored> stored;
    auto whole = m_notesList.read<Note>(StoredForm::decodeNotes, &stored);
    if (!whole)
        return std::nullopt;
    const qsizetype n = whole->size();
    return LoadedNotes { std::move(*whole), QList<SearchIndex::Entry>(n), {}, std::move(stored) };
}

// An older store keeps the notes in one value, which every start reads and decodes whole
// on the GUI thread. The first load that can write keeps them in parts instead, in one
// transaction: the old value stays until the parts commit, and the parts join to its very
// bytes. Later starts read them note by note in the background, and saves write only
// what changed.
void NoteStore::storeInParts(LoadedNotes &loaded)
{
    const std::optional<DefaultsStore::Stored> whole = std::move(loaded.whole);
    loaded.whole.reset();
    const qsizetype n = loaded.notes.size();
    if (!whole || n == 0 || whole->type != int(DefaultsStore::Type::Data)
        || m_defaults.failure() != DefaultsStore::Failure::None)
        return;
    const QList<QByteArrayView> parts = StoredParts::cut(whole->bytes);
    // Kept as it is when its bytes cannot be cut into one part per note, and when they
    // already are in that many parts (one that does not decode alone, say): writing it
    // again would change nothing.
    if (parts.size() != StoredParts::count(n) || whole->parts.size() == parts.size())
        return;
    QList<qint64> ids(parts.size(), -1);
    const auto bytesOf = [&](qsizetype i) { return parts[i].toByteArray(); };
    // A long list is written on another thread while the window keeps drawing, as a large
    // save is.
    bool written;
    if (whole->bytes.size() >= offThreadSaveUnits) {
        m_saving = true;
        emit savingChanged();
        written = m_defaults.setDataPartsOffThread(QString::fromLatin1(notesKey), ids, bytesOf);
        m_saving = false;
        emit savingChanged();
    } else {
        written = m_defaults.setDataParts(QString::fromLatin1(notesKey), ids, bytesOf);
    }
    if (!written) {
        qCWarning(lcNoteStore, "could not keep the stored notes in parts; they stay in one value");
        return;
    }
    loaded.partIds = std::move(ids);
}

void NoteStore::reserveNotes(qsizetype total)
{
    // Room to add notes without moving every loaded one on the first add.
    const qsizetype room = total + total / 8 + 16;
    if (m_notes.capacity() < room)
        m_notes.reserve(room);
    m_index.reserve(room);
}

int NoteStore::loadingTotal() const
{
    return m_load ? int(m_load->total) : 0;
}

void NoteStore::loadNotesInBackground()
{
    if (m_notesList.unsaved || m_load)
        return;
    const QString key = QString::fromLatin1(notesKey);
    const auto token = m_defaults.partsToken(key);
    if (!token) {
        loadNotes();
        return;
    }
    m_load = std::make_unique<BackgroundNoteLoad>(m_defaults.path(), key, *token, [this] {
        QMetaObject::invokeMethod(this, &NoteStore::takeLoadedNotes, Qt::QueuedConnection);
    });
    m_load->waitForFirstBatch();
    takeBatches(true);
    if (m_load)
        emit loadingChanged();
}

void NoteStore::takeLoadedNotes()
{
    takeBatches(false);
}

void NoteStore::takeBatches(bool firstOnly)
{
    if (!m_load)
        return;
    BackgroundNoteLoad::Taken taken = m_load->take(firstOnly);
    // Told before the notes it counts join, so that what is shown of the load's progress
    // is never behind the list.
    if (taken.counted > 0 && m_load->total == 0) {
        m_load->total = taken.counted;
        emit loadingChanged();
    }
    for (BackgroundNoteLoad::Batch &batch : taken.batches) {
        if (!m_load->started) {
            m_load->started = true;
            m_load->previous = LoadedNotes { std::move(m_notes), m_index.take(), std::move(m_parts.ids()), {} };
            m_notes = std::move(batch.notes);
            m_index.reset(std::move(batch.entries));
            m_parts.ids().clear(); // known once the whole list is read
            if (m_load->total > 0)
                reserveNotes(m_load->total);
            emit notesReset();
            emit notesChanged();
            continue;
        }
        if (m_load->total > 0)
            reserveNotes(m_load->total);
        const int position = int(m_notes.size());
        const int count = int(batch.notes.size());
        m_notes.append(std::move(batch.notes));
        m_index.append(std::move(batch.entries));
        emit notesAppended(position, count);
        emit notesChanged();
    }
    if (taken.done)
        endLoad();
}

void NoteStore::endLoad()
{
    const std::unique_ptr<BackgroundNoteLoad> load = std::move(m_load);
    const qsizetype n = m_notes.size();
    if (load->complete() && load->ids().size() == StoredParts::count(n)) {
        m_notesList.wasRead();
        m_parts = StoredParts(load->ids());
        m_defaults.adoptParts(QString::fromLatin1(notesKey), load->token(), m_parts.ids());
        reserveNotes(n);
    } else {
        // Nothing of a partly read list stays: the list that was on screen before comes
        // back. Then the list is read as loadNotes() does, which names any fault and leaves
        // the list as it is when the stored one cannot be read.
        if (load->started) {
            m_notes = std::move(load->previous.notes);
            m_index.reset(std::move(load->previous.entries));
            m_parts = StoredParts(std::move(load->previous.partIds));
            emit notesReset();
            emit notesChanged();
        }
        loadNotes();
    }
    emit loadingChanged();
}

void NoteStore::loadNotes()
{
    wholeList();
    // Unsaved changes are newer than what is stored.
    if (!m_notesList.unsaved) {
        if (auto loaded = readNotes()) {
            if (loaded->whole)
                storeInParts(*loaded);
            replaceNotes(std::move(*loaded));
        }
    }
    findKeptNoteCopies();
}

// Takes a list read from the store; every note's search texts are prepared before the
// first keystroke.
void NoteStore::replaceNotes(LoadedNotes &&loaded)
{
    m_notes = std::move(loaded.notes);
    m_index.reset(std::move(loaded.entries));
    const qsizetype n = m_notes.size();
    // Part ids are known only for a list read part by part.
    m_parts = StoredParts(std::move(loaded.partIds));
    if (!m_parts.fits(n))
        m_parts.forget(n);
    reserveNotes(n);
    m_index.prepare(m_notes);
    emit notesReset();
    emit notesChanged();
}

void NoteStore::loadCategories()
{
    if (m_categoriesList.unsaved) {
        findKeptCategoryCopies();
        return;
    }
    auto loaded = m_categoriesList.read<Category>(StoredForm::decodeCategories);
    if (loaded) {
        m_categories = std::move(*loaded);
        emit categoriesChanged();
    }
    findKeptCategoryCopies();
}
