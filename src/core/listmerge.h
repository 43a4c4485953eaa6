#pragma once

#include "note.h"

#include <QList>
#include <QSet>
#include <QUuid>

// Joining lists of notes (or categories) by id, for lists read back from the store and
// kept copies recovered: an item whose id the list has already is left out.
namespace ListMerge {

inline QUuid idOf(const Note &note)
{
    return note.id;
}

inline QUuid idOf(const Category &category)
{
    return category.id();
}

// Appends to `list` every item of `from` whose id `list` does not have yet, in order.
template <typename T>
void appendMissing(QList<T> &list, const QList<T> &from)
{
    QSet<QUuid> ids;
    for (const T &item : std::as_const(list))
        ids.insert(idOf(item));
    for (const T &item : from) {
        if (!ids.contains(idOf(item)))
            list.append(item);
    }
}

// The items of `found` whose id neither `list` nor an earlier item of `found` has, in order.
template <typename T>
QList<T> notIn(const QList<T> &list, const QList<T> &found)
{
    QSet<QUuid> ids;
    for (const T &item : list)
        ids.insert(idOf(item));
    QList<T> result;
    for (const T &item : found) {
        if (!ids.contains(idOf(item))) {
            ids.insert(idOf(item));
            result.append(item);
        }
    }
    return result;
}

} // namespace ListMerge
