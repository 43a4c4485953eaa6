// The note store's kept copies: finding the copies of stored lists that hold notes or
// categories the lists lack, recovering what they hold, and dismissing them.
#include "notestore.h"

#include "listmerge.h"
#include "notestorelog.h"
#include "recoveryscan.h"

#include <QFileInfo>

using ListMerge::notIn;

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
