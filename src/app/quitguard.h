#pragma once

#include "notestore.h"

#include <QObject>
#include <QQmlEngine>

// What stands between a quit and the disk: the note store of the app a window shows is asked
// to save what it has not saved yet, and named when it still cannot, so the window can ask
// before anything is lost.
class QuitGuard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit QuitGuard(QObject *parent = nullptr) : QObject(parent) { }

    // Tries once more to save in the note store of the AppData serving the QML engine that
    // made `window`; returns that store when it still has changes it could not save, or null
    // when all is saved.
    Q_INVOKABLE static NoteStore *unsavedStore(QObject *window);
    // What keeps a store's changes from the disk, in a few English words for the log.
    static const char *problemText(NoteStore::StorageProblem problem);
};
