#include "quitguard.h"

NoteStore *QuitGuard::unsavedStore(QObject *root)
{
    if (!root)
        return nullptr;
    QList<NoteStore *> stores = root->findChildren<NoteStore *>();
    if (auto *store = qobject_cast<NoteStore *>(root))
        stores.prepend(store);
    NoteStore *unsaved = nullptr;
    // Every store gets its try, also after one has failed.
    for (NoteStore *store : std::as_const(stores)) {
        if (store->hasUnsavedChanges() && !store->retrySaving() && !unsaved)
            unsaved = store;
    }
    return unsaved;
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
    case NoteStore::StorageProblem::DiskError:
    case NoteStore::StorageProblem::None:
        break;
    }
    return "the disk reported an error";
}
