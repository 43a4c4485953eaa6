#pragma once

// Core types made visible to QML under the Plovi module: the store as a type QML cannot make
// (for its enums and properties; the app's one store comes from AppData), the records as
// value types (note, category, customCategory, deletedNote, noteVersion), and their lists as
// sequences.
#include "color.h"
#include "note.h"
#include "notehistory.h"
#include "notestore.h"

#include <QList>
#include <QQmlEngine>

struct NoteStoreForeign
{
    Q_GADGET
    QML_FOREIGN(NoteStore)
    QML_NAMED_ELEMENT(NoteStore)
    QML_UNCREATABLE("the app's note store is AppData.noteStore")
};

struct NoteForeign
{
    Q_GADGET
    QML_FOREIGN(Note)
    QML_VALUE_TYPE(note)
};

struct CategoryForeign
{
    Q_GADGET
    QML_FOREIGN(Category)
    QML_VALUE_TYPE(category)
};

struct CustomCategoryForeign
{
    Q_GADGET
    QML_FOREIGN(CustomCategory)
    QML_VALUE_TYPE(customCategory)
};

struct ColorForeign
{
    Q_GADGET
    QML_FOREIGN(Color)
    QML_ANONYMOUS
};

struct CategoryListForeign
{
    Q_GADGET
    QML_FOREIGN(QList<Category>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(Category)
};

struct NoteListForeign
{
    Q_GADGET
    QML_FOREIGN(QList<Note>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(Note)
};

struct DeletedNoteForeign
{
    Q_GADGET
    QML_FOREIGN(DeletedNote)
    QML_VALUE_TYPE(deletedNote)
};

struct NoteVersionForeign
{
    Q_GADGET
    QML_FOREIGN(NoteVersion)
    QML_VALUE_TYPE(noteVersion)
};

struct NoteVersionListForeign
{
    Q_GADGET
    QML_FOREIGN(QList<NoteVersion>)
    QML_ANONYMOUS
    QML_SEQUENTIAL_CONTAINER(NoteVersion)
};
