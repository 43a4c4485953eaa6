// The note store's loading: reading the stored lists, keeping an older single-value list
// in parts once, loading a long list in the background, and catching up with a list that
// could not be read before it is written over.
#include "notestore.h"

#include "listmerge.h"
#include "notestorelog.h"
#include "storedform.h"

using ListMerge::appendMissing;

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
    m_notesLoaded = true;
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
    m_notesLoaded = true;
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
    scheduleExpiry();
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
    m_categoriesLoaded = true;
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
