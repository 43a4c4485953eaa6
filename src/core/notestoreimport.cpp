// Merging what an import read into the lists, in one transaction.
#include "notestore.h"

#include "localization.h"
#include "notestorelog.h"
#include "storedform.h"

#include <QHash>
#include <QSet>

// Finds the store's category an imported one stands for, adding those it cannot find.
class NoteStore::CategoryMatcher
{
public:
    // Holds on to the caller's list rather than a copy, so whatever resolve() adds lands in the
    // store's categories at once and the list has to outlive the matcher.
    explicit CategoryMatcher(QList<Category> &categories) : m_categories(categories)
    {
        for (const Category &c : std::as_const(categories))
            remember(c);
        // The built-in categories answer to their names in every language (and to the keys
        // they are stored under), whether or not the list holds them.
        for (const Category &builtIn : Category::builtIns()) {
            const QString key = QString::fromLatin1(Category::caseKey(builtIn.kind()));
            // insert() replaces an entry, so a built-in takes its name over from a custom category
            // remembered above; such a custom category is then found by its id only.
            m_byName.insert(NoteStore::fold(key), builtIn);
            for (Language language : Languages::allCases())
                m_byName.insert(NoteStore::fold(Localization::shared().string(key, language)), builtIn);
        }
    }

    // Tries the id, then the name, and adds a category only when both fail. A match returns the
    // store's own category, so the imported name, icon and color are dropped in favour of those
    // already there.
    Category resolve(const Category &imported)
    {
        if (!imported.isCustom())
            return imported;
        const CustomCategory &c = imported.customCategory();
        if (!c.id.isNull()) {
            if (auto found = m_byId.constFind(c.id); found != m_byId.cend())
                return *found;
        }
        const QString name = c.name.trimmed();
        // A custom category with a blank name could not be told apart in the list, so its notes go
        // to the built-in Other and nothing is added.
        if (name.isEmpty())
            return Category::other();
        const QString folded = NoteStore::fold(name);
        if (auto found = m_byName.constFind(folded); found != m_byName.cend())
            return *found;
        CustomCategory added = c;
        added.name = name;
        if (added.id.isNull() || m_byId.contains(added.id))
            added.id = QUuid::createUuid();
        // Icon and color are replaced as a pair: a color that comes with a blank icon is not kept.
        if (added.icon.trimmed().isEmpty()) {
            added.icon = QString::fromLatin1(importedCategoryIcon);
            added.color = Color::standardBlue();
        }
        const Category category = Category::custom(added);
        m_categories.append(category);
        ++added_;
        // Makes the next mention find this one: "Travel" followed by "Travel " under another id
        // adds one category, not two.
        remember(category);
        return category;
    }

    int added() const { return added_; }

private:
    // The first category to hold a name keeps it, so a later one with the same name cannot
    // redirect notes matched by name. Built-ins are skipped here because the constructor enters
    // their names itself.
    void remember(const Category &c)
    {
        if (!c.isCustom())
            return;
        m_byId.insert(c.customCategory().id, c);
        const QString folded = NoteStore::fold(c.customCategory().name.trimmed());
        if (!m_byName.contains(folded))
            m_byName.insert(folded, c);
    }

    QList<Category> &m_categories;
    QHash<QUuid, Category> m_byId;
    QHash<QString, Category> m_byName;
    int added_ = 0;
};

// Changes memory and the queue of version writes only; the caller commits. The returned count is
// what undoMergeHistory() needs to find the added deleted notes again, as they sit together at the
// end of the list.
qsizetype NoteStore::mergeHistory(const ImportSet &set, const QHash<QUuid, QUuid> &renamed)
{
    qsizetype deletedAdded = 0;
    if (!set.deleted.isEmpty() && readRecentlyDeleted()) {
        // An entry is known by note id and deletion time together, so one note deleted at two
        // different times counts as two entries.
        QSet<QPair<QUuid, qint64>> kept;
        for (const DeletedNote &d : std::as_const(m_deleted))
            kept.insert({ d.note.id, d.deletedAt.toMSecsSinceEpoch() });
        // Both callers put the imported notes in place before this runs, so a note the same import
        // brings as a live one is left out of Recently Deleted too.
        QSet<QUuid> listed;
        for (const Note &n : std::as_const(m_notes))
            listed.insert(n.id);
        QList<DeletedNote> added;
        for (const DeletedNote &d : set.deleted) {
            // A note is never both in the list and in Recently Deleted.
            if (listed.contains(d.note.id) || kept.contains({ d.note.id, d.deletedAt.toMSecsSinceEpoch() }))
                continue;
            // Entered while looping, so an entry that the import itself holds twice is added once.
            kept.insert({ d.note.id, d.deletedAt.toMSecsSinceEpoch() });
            added.append(d);
        }
        deletedAdded = added.size();
        // With an empty list keepDeleted() would still mark Recently Deleted as unsaved and
        // announce a change.
        if (!added.isEmpty())
            keepDeleted(std::move(added));
    }
    if (!set.versions.isEmpty()) {
        const QStringList stored = m_defaults.keys(QString::fromLatin1(versionKeyPrefix));
        QSet<QString> taken(stored.cbegin(), stored.cend());
        // Keys waiting in the queue count as taken whether they are to be written or removed.
        for (const DefaultsStore::Write &w : std::as_const(m_versionWrites))
            taken.insert(w.key);
        for (NoteVersion v : set.versions) {
            // Versions follow a note that got a fresh id; an id that is not in the map stays as it
            // is.
            v.note.id = renamed.value(v.note.id, v.note.id);
            // The key comes from the note's id and the time saved, so importing the same version a
            // second time gives the same key and is skipped.
            const QString key = NoteHistoryForm::versionKey(v.note.id, v.savedAt);
            if (taken.contains(key))
                continue;
            taken.insert(key);
            m_versionWrites.append({ key, DefaultsStore::Type::Data, NoteHistoryForm::encodeVersion(v.note, v.savedAt) });
        }
    }
    return deletedAdded;
}

// The length of the write queue is enough to go back to, because a merge only appends to it.
NoteStore::SaveState NoteStore::saveState() const
{
    return { m_notesList.unsaved, m_categoriesList.unsaved, m_deletedList.unsaved, m_versionWrites.size() };
}

// Relies on nothing having been added to Recently Deleted or to the queue since the merge, as both
// are cut from the end.
void NoteStore::undoMergeHistory(qsizetype deletedAdded, const SaveState &before)
{
    if (deletedAdded > 0) {
        QList<int> indexes;
        // With 5 entries of which 2 were added, this gives 3 and 4: ascending, as
        // removeDeletedAt() needs, since it walks them backwards.
        for (qsizetype i = m_deleted.size() - deletedAdded; i < m_deleted.size(); ++i)
            indexes.append(int(i));
        removeDeletedAt(indexes);
    }
    m_versionWrites.resize(before.versionWrites);
    // The flags come last because removeDeletedAt() sets the one for Recently Deleted. A list that
    // was already waiting to be saved before the change goes on waiting.
    m_notesList.unsaved = before.notesUnsaved;
    m_categoriesList.unsaved = before.categoriesUnsaved;
    m_deletedList.unsaved = before.deletedUnsaved;
}

// Reads what a change of both lists builds on before anything changes, so that a failed save
// can take it back exactly: the lists if nothing loaded them yet, a list that could not be read
// at all so far, and Recently Deleted when the change adds deleted notes. False when one of
// them cannot be read now (the change is then refused, changing nothing).
bool NoteStore::readyToChangeLists(bool withDeleted)
{
    if (!m_notesLoaded)
        loadNotes();
    if (!m_categoriesLoaded)
        loadCategories();
    wholeList();
    // A catch-up is tried only for a list marked unread, and the first failure ends the chain, so
    // what follows it is not read.
    const bool ready = (!m_notesList.unread || catchUpUnreadNotes())
        && (!m_categoriesList.unread || catchUpUnreadCategories())
        && (!withDeleted || readRecentlyDeleted());
    if (!ready) {
        qCWarning(lcNoteStore, "a change was refused: the stored lists cannot be read now");
        updateStorageStatus();
    }
    return ready;
}

bool NoteStore::commitWithCategories(const std::function<void()> &undo)
{
    m_categoriesWithNotes = true;
    // Set even when no note changed, as in an import that brings only categories or history. The
    // undo has to put the earlier value back.
    m_notesList.unsaved = true;
    const bool ok = writeNotes();
    m_categoriesWithNotes = false;
    if (!ok) {
        qCWarning(lcNoteStore, "a change to the notes and categories could not be saved; it was taken back");
        undo();
    }
    updateStorageStatus();
    return ok;
}

// Adds to what is there and replaces nothing: a note equal to a stored one is counted, one that
// clashes by id comes in under a fresh id. Memory changes and signals go out first, then one
// transaction; if that fails, the same steps are taken back with signals of their own.
NoteStore::ImportOutcome NoteStore::importSet(const ImportSet &set)
{
    if (!readyToChangeLists(!set.deleted.isEmpty()))
        return ImportOutcome { false, 0, 0, 0 };
    QList<Note> &notes = wholeList();
    ImportOutcome outcome;
    // What to bring back if the transaction does not commit.
    const qsizetype notesBefore = notes.size();
    // The matcher appends straight to m_categories, so the copy has to be made before it starts.
    const QList<Category> categoriesBefore = m_categories;
    const SaveState saveState = this->saveState();

    CategoryMatcher matcher(m_categories);
    // Resolved ahead of the notes so that categories no note uses are added as well.
    for (const Category &c : set.categories)
        matcher.resolve(c);
    QHash<QUuid, qsizetype> byId;
    // Imported ids that were already taken, and the fresh ids their notes got.
    QHash<QUuid, QUuid> renamed;
    byId.reserve(notes.size() + set.notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i)
        byId.insert(notes[i].id, i);
    notes.reserve(notes.size() + set.notes.size());
    for (const Note &imported : set.notes) {
        Note note = imported;
        // Resolved before the comparison below, so that a note whose category matched by name
        // alone still counts as equal to the stored one.
        note.category = matcher.resolve(imported.category);
        if (!note.id.isNull()) {
            if (auto found = byId.constFind(note.id); found != byId.cend()) {
                const Note &there = notes[*found];
                if (there.title == note.title && there.content == note.content && there.category == note.category) {
                    ++outcome.alreadyThere;
                    continue;
                }
                // Same id, other content: both are kept.
                note.id = QUuid();
            }
        }
        if (note.id.isNull()) {
            // byId also holds the notes added so far by this import, so a fresh id differs from
            // those too.
            do
                note.id = QUuid::createUuid();
            while (byId.contains(note.id));
            // The import's earlier versions of a note whose id was taken go with the note it
            // brings (the first that had the id).
            if (!imported.id.isNull() && !renamed.contains(imported.id))
                renamed.insert(imported.id, note.id);
        }
        // The size before the append is the position the note is about to get: with 10 notes, 10.
        byId.insert(note.id, notes.size());
        notes.append(std::move(note));
    }
    outcome.notes = int(notes.size() - notesBefore);
    outcome.categories = matcher.added();
    if (outcome.notes > 0) {
        // The search index and the stored parts are brought level with the list before the
        // signals, so that listeners find all three in step.
        m_index.reserve(notes.size());
        for (qsizetype i = notesBefore; i < notes.size(); ++i)
            m_index.append();
        m_parts.appended(notesBefore, outcome.notes);
        emit notesAppended(int(notesBefore), outcome.notes);
        emit notesChanged();
    }
    if (outcome.categories > 0) {
        m_categoriesList.unsaved = true;
        emit categoriesChanged();
    }
    // Has to follow the loop over the notes, which completes the map of renamed ids.
    const qsizetype deletedAdded = mergeHistory(set, renamed);
    // An import that brings nothing new ends here without a transaction.
    if (outcome.notes == 0 && outcome.categories == 0 && deletedAdded == 0
        && m_versionWrites.size() == saveState.versionWrites)
        return outcome;

    outcome.saved = commitWithCategories([&] {
        if (outcome.notes > 0) {
            QList<int> positions;
            for (qsizetype i = notesBefore; i < notes.size(); ++i)
                positions.append(int(i));
            // Runs backwards so that the positions still to come stay valid. The second argument
            // is the count left after each removal: going from 12 notes back to 10 calls
            // removed(11, 11), then removed(10, 10).
            for (qsizetype i = notes.size() - 1; i >= notesBefore; --i) {
                m_index.remove(i);
                m_parts.removed(i, i);
            }
            notes.resize(notesBefore);
            emit notesRemoved(positions);
            emit notesChanged();
        }
        if (outcome.categories > 0) {
            m_categories = categoriesBefore;
            emit categoriesChanged();
        }
        undoMergeHistory(deletedAdded, saveState);
    });
    if (!outcome.saved) {
        outcome.notes = outcome.categories = 0;
        return outcome;
    }
    qCInfo(lcNoteStore, "imported %d notes and %d categories; %d already there", outcome.notes, outcome.categories,
           outcome.alreadyThere);
    return outcome;
}

// Notes and categories are replaced, while Recently Deleted and earlier versions are only added
// to, by the same merge an import uses.
NoteStore::ImportOutcome NoteStore::replaceWith(const ImportSet &set)
{
    if (!readyToChangeLists(!set.deleted.isEmpty()))
        return ImportOutcome { false, 0, 0, 0 };
    QList<Note> &notes = wholeList();
    ImportOutcome outcome;
    QList<Note> notesBefore = notes;
    const QList<Category> categoriesBefore = m_categories;
    const StoredParts partsBefore = m_parts;
    const SaveState saveState = this->saveState();

    // Starting from the built-ins alone drops the store's custom categories, and matcher.added()
    // then counts just those the import brings.
    m_categories = Category::builtIns();
    CategoryMatcher matcher(m_categories);
    for (const Category &c : set.categories)
        matcher.resolve(c);
    QList<Note> replaced;
    replaced.reserve(set.notes.size());
    QSet<QUuid> ids;
    for (const Note &imported : set.notes) {
        Note note = imported;
        note.category = matcher.resolve(imported.category);
        // The first note with an id keeps it and a repeat gets a fresh one. The import's versions
        // thus stay with the first, which is why mergeHistory() is given no renamed ids.
        if (note.id.isNull() || ids.contains(note.id))
            note.id = QUuid::createUuid();
        ids.insert(note.id);
        replaced.append(std::move(note));
    }
    outcome.notes = int(replaced.size());
    outcome.categories = matcher.added();
    notes = std::move(replaced);
    m_index.reset(QList<SearchIndex::Entry>(notes.size()));
    m_parts.forget(notes.size());
    emit notesReset();
    emit notesChanged();
    m_categoriesList.unsaved = true;
    emit categoriesChanged();
    const qsizetype deletedAdded = mergeHistory(set, {});

    outcome.saved = commitWithCategories([&] {
        notes = std::move(notesBefore);
        m_index.reset(QList<SearchIndex::Entry>(notes.size()));
        m_parts = partsBefore;
        emit notesReset();
        emit notesChanged();
        m_categories = categoriesBefore;
        emit categoriesChanged();
        // Comes last, as in importSet(), to put back the unsaved flags after everything else is
        // restored.
        undoMergeHistory(deletedAdded, saveState);
    });
    if (!outcome.saved) {
        outcome.notes = outcome.categories = 0;
        return outcome;
    }
    qCInfo(lcNoteStore, "replaced the notes with %d imported ones and %d categories", outcome.notes,
           outcome.categories);
    return outcome;
}
