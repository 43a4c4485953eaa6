#pragma once

#include "note.h"
#include "notehistory.h"

#include <QList>
#include <QString>

// What an import read from its sources, before it is merged into the store. Every reader
// of an outside format appends to one of these; NoteStore::importSet() merges it.
struct ImportSet
{
    // The notes read, in source order. A note's id is null when its source gives none (a
    // fresh id is drawn when it is added). Its category is a built-in one, or a custom one
    // carrying what the source says of it: a null id when the source gives no id, the name,
    // an icon name and a colour; an empty icon name means the source gives neither, and a
    // category added for it gets the default icon and colour.
    // The merge finds the store's category it stands for (by id, else by name) or adds it.
    QList<Note> notes;
    // Categories the source lists on their own (a backup's list, a tag no note uses), in
    // order, described the same way. Those the notes use need not be listed here.
    QList<Category> categories;
    // From a Plovi.Notes backup only: its Recently Deleted and its earlier versions.
    QList<DeletedNote> deleted;
    QList<NoteVersion> versions;

    // Sources (files, archive entries, elements of a list) that could not be read at all,
    // and the name of the first, as the user knows it ("notes/a.md", "Keep/x.json").
    int unreadable = 0;
    QString firstUnreadable;
    // Markdown files whose front matter could not be read: imported as text all the same,
    // front matter included.
    int brokenFrontMatter = 0;
    QString firstBrokenFrontMatter;

    // Why reading stopped before the end, if it did: one file larger than maxFileBytes, an
    // archive unpacking to more than maxUnpackedBytes or holding more than maxEntries
    // entries, or a folder holding more than maxEntries files. What was read before stays.
    enum class Limit { None, FileTooLarge, ArchiveTooLarge, TooManyEntries };
    Limit limit = Limit::None;
    QString limitSource; // the file or archive that hit it

    static constexpr qint64 maxFileBytes = qint64(512) << 20;
    static constexpr qint64 maxUnpackedBytes = qint64(1) << 30;
    static constexpr int maxEntries = 200000;

    void addUnreadable(const QString &name)
    {
        if (unreadable++ == 0)
            firstUnreadable = name;
    }
    void addBrokenFrontMatter(const QString &name)
    {
        if (brokenFrontMatter++ == 0)
            firstBrokenFrontMatter = name;
    }
    void stop(Limit why, const QString &source)
    {
        if (limit == Limit::None) {
            limit = why;
            limitSource = source;
        }
    }
    // A category named in a source without an id, icon or colour of its own.
    static Category named(const QString &name)
    {
        return Category::custom(CustomCategory(QUuid(), name, QString(), Color()));
    }
};
