/*
 * Follows a window to its QML engine, AppData and note store to retry a pending save, and turns a
 * storage problem into text for the log.
 */
#include "quitguard.h"

#include "appdata.h"

NoteStore *QuitGuard::unsavedStore(QObject *window)
{
    const QQmlEngine *engine = window ? qmlEngine(window) : nullptr;
    AppData *data = engine ? AppData::of(engine) : nullptr;
    NoteStore *store = data ? data->noteStore() : nullptr;
    // The order matters: retrySaving() runs only when changes are pending, and its success gives
    // null, just as a missing store does.
    if (!store || !store->hasUnsavedChanges() || store->retrySaving())
        return nullptr;
    return store;
}

const char *QuitGuard::problemText(NoteStore::StorageProblem problem)
{
    switch (problem) {
    case NoteStore::StorageProblem::DiskFull:
        return "the disk is full";
    case NoteStore::StorageProblem::Locked:
        return "the notes file is in use by another program";
    case NoteStore::StorageProblem::ReadOnly:
        return "the notes folder is read-only";
    case NoteStore::StorageProblem::NewerVersion:
        return "the notes file is from a newer version and can only be read";
    // None falls through to the disk error's text, so callers can print the result without a null
    // check.
    case NoteStore::StorageProblem::DiskError:
    case NoteStore::StorageProblem::None:
        break;
    }
    return "the disk reported an error";
}
