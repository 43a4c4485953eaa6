#pragma once

#include "note.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

// Recovering what can be read from a kept copy of a stored list that does not decode as a
// whole: its notes and categories that decode on their own, in stored order. Each '{' is a
// place where an element may start; its end is found by brackets and quotes alone, and what
// lies between is decoded on its own. An element that decodes is taken and the scan goes
// on after it; one that does not costs only itself: the scan goes on from the next '{'. So
// bad bytes in one element (an unbalanced quote, a stray bracket, invalid UTF-8, a cut, a
// missing comma) do not hide its neighbours.
struct RecoveryScan
{
    QList<Note> notes;
    QList<Category> categories;
    int unread = 0; // elements that do not decode

    // A stored list's value, whole or as the parts it was kept in (one element per part,
    // so a part's bad bytes cannot reach into another's).
    void scanValue(const QByteArray &whole, const QList<QByteArray> &parts, bool ofNotes);
    // The raw bytes of a damaged database file: the notes and categories whose stored
    // bytes lie whole in one page. What lies between them is the file's own structure,
    // so nothing is counted as unread.
    void scanFile(const QString &path);

    // The damaged files set aside beside the store at `path` (see
    // DefaultsStore::setAsidePath()), without their -wal and -shm files.
    static QStringList setAsideFiles(const QString &path);
    // What a damaged file and its write-ahead log still hold; the log first, as it is newer.
    static RecoveryScan scanSetAside(const QString &path);

private:
    // Takes `object` as a note (or, when `categoriesWanted` too, as a category).
    bool take(QByteArrayView object, bool notesWanted, bool categoriesWanted);
};
