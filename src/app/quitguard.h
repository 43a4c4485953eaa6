#pragma once

#include "notestore.h"

#include <QObject>
#include <QQmlEngine>

// What stands between a quit and the disk: the note stores of a window (or of any object
// tree) are asked to save what they have not saved yet, and the first one that still cannot
// is named, so the window can ask before anything is lost.
class QuitGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit QuitGuard(QObject *parent = nullptr) : QObject(parent) { }

    // Tries once more to save in every note store under `root` (itself included); returns
    // the first one that still has changes it could not save, or null when all are saved.
    Q_INVOKABLE static NoteStore *unsavedStore(QObject *root);
    // What keeps a store's changes from the disk, in a few English words for the log.
    static const char *problemText(NoteStore::StorageProblem problem);
};
