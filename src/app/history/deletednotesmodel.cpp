/*
 * Lists a store's deleted notes for a view, last entry of the store's list first, narrowed by a
 * search query. The notes stay in the store: m_rows holds only indexes into its list, in strictly
 * descending order, and data() looks each one up when asked. The store's signals renumber and
 * patch those indexes, while a new query compares the wanted rows with the present ones. m_known
 * holds the length of the store's list as last accounted for, which tells onChanged() whether the
 * finer signals already covered a change.
 */
#include "deletednotesmodel.h"

#include "notequery.h"
#include "sortedrows.h"

#include <algorithm>
#include <functional>

namespace {

// Past this many runs of rows leaving or joining, the rest of the list changes in two steps
// (as the home list does): a first letter typed over thousands of deleted notes would
// otherwise tell the view about each run.
constexpr qsizetype maxIncrementalRuns = 100;

// Whether a text contains the query, by the search's own folding.
bool contains(const NoteQuery &query, const QString &text)
{
    return NoteStore::foldsInPlace(text) ? query.matchesInPlace(text) : query.matches(NoteStore::fold(text));
}

// A list that outlives the call, so that deleted() can return a reference even without a store.
const QList<DeletedNote> &noDeletedNotes()
{
    static const QList<DeletedNote> none;
    return none;
}

} // namespace

DeletedNotesModel::DeletedNotesModel(QObject *parent) : QAbstractListModel(parent) { }

void DeletedNotesModel::setStore(NoteStore *store)
{
    if (m_store == store)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    // The handles are kept so that a change of store drops exactly these connections, the lambdas
    // included.
    m_connections.clear();
    m_store = store;
    // Read before anything is connected or reset: the first read may tell of itself.
    if (m_store)
        m_store->recentlyDeleted();
    // The rows and m_known must match the store before its signals are connected, since
    // onInserted() and onRemoved() only adjust what is already there.
    resetRows();
    if (m_store) {
        m_connections << connect(m_store, &NoteStore::deletedNoteInserted, this, &DeletedNotesModel::onInserted)
                      << connect(m_store, &NoteStore::deletedNotesRemoved, this, &DeletedNotesModel::onRemoved)
                      << connect(m_store, &NoteStore::deletedNotesReset, this, &DeletedNotesModel::resetRows)
                      << connect(m_store, &NoteStore::recentlyDeletedChanged, this, &DeletedNotesModel::onChanged)
                      // The days left follow the number of days deleted notes are kept.
                      << connect(m_store, &NoteStore::retentionDaysChanged, this,
                                 [this] {
                                     // With no rows, count() - 1 would be -1 and give an invalid
                                     // index.
                                     if (!m_rows.isEmpty())
                                         emit dataChanged(index(0), index(count() - 1), { DaysLeftRole });
                                 })
                      << connect(m_store, &QObject::destroyed, this, [this] {
                             beginResetModel();
                             m_rows.clear();
                             m_known = 0;
                             endResetModel();
                             emit countChanged();
                         });
    }
    emit storeChanged();
}

void DeletedNotesModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Applied as a difference rather than a reset, so rows that match both the old and the new
    // query stay in place in the view.
    if (m_store)
        applyRows(wantedRows());
    emit queryChanged();
}

const QList<DeletedNote> &DeletedNotesModel::deleted() const
{
    return m_store ? m_store->recentlyDeleted() : noDeletedNotes();
}

int DeletedNotesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant DeletedNotesModel::data(const QModelIndex &index, int role) const
{
    if (!m_store || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const QList<DeletedNote> &all = deleted();
    const int at = m_rows[index.row()];
    // A row can hold -1 here: onRemoved() marks rows that way before it announces their removal,
    // and a view may read data in between.
    if (at < 0 || at >= all.size())
        return {};
    const DeletedNote &d = all[at];
    switch (role) {
    case NoteRole:
        return QVariant::fromValue(d.note);
    case IdRole:
        return d.note.id.toString(QUuid::WithoutBraces).toUpper();
    case Qt::DisplayRole:
    case TitleRole:
        return d.note.title;
    case ExcerptRole:
        return d.note.excerpt();
    case CategoryRole:
        return QVariant::fromValue(d.note.category);
    case DeletedAtRole:
        return d.deletedAt;
    case DaysLeftRole:
        return m_store->daysLeft(d.deletedAt);
    default:
        return {};
    }
}

QHash<int, QByteArray> DeletedNotesModel::roleNames() const
{
    return { { NoteRole, "note" },         { IdRole, "noteId" },           { TitleRole, "title" },
             { ExcerptRole, "excerpt" },   { CategoryRole, "category" },   { DeletedAtRole, "deletedAt" },
             { DaysLeftRole, "daysLeft" } };
}

QVariant DeletedNotesModel::get(int row) const
{
    if (!m_store || row < 0 || row >= count())
        return {};
    const QList<DeletedNote> &all = deleted();
    const int at = m_rows[row];
    return at >= 0 && at < all.size() ? QVariant::fromValue(all[at]) : QVariant();
}

// A linear search over the shown rows: a deleted note that the query filters out gives -1 too.
int DeletedNotesModel::rowOf(const QUuid &id) const
{
    const QList<DeletedNote> &all = deleted();
    for (int row = 0; row < count(); ++row) {
        if (all[m_rows[row]].note.id == id)
            return row;
    }
    return -1;
}

bool DeletedNotesModel::accepts(int index, const NoteQuery &query) const
{
    if (query.isEmpty())
        return true;
    const Note &note = deleted()[index].note;
    return contains(query, note.title) || contains(query, note.content);
}

// Walking the store's list from the back gives the descending order the other methods rely on:
// with matches at 0, 2 and 3 the result is [3, 2, 0].
QList<int> DeletedNotesModel::wantedRows() const
{
    QList<int> rows;
    const QList<DeletedNote> &all = deleted();
    const NoteQuery query(m_query);
    for (int i = int(all.size()) - 1; i >= 0; --i) {
        if (accepts(i, query))
            rows.append(i);
    }
    return rows;
}

void DeletedNotesModel::applyRows(const QList<int> &wanted)
{
    if (wanted == m_rows)
        return;
    const int oldCount = count();
    // Both lists are descending (see applySortedRows()).
    struct Changes
    {
        // Passes each run of rows to the model's begin and end calls, which must enclose the
        // change to m_rows.
        DeletedNotesModel *model;
        void removing(int first, int last) { model->beginRemoveRows({}, first, last); }
        void removed() { model->endRemoveRows(); }
        void inserting(int first, int last) { model->beginInsertRows({}, first, last); }
        void inserted() { model->endInsertRows(); }
    };
    applySortedRows(m_rows, wanted, maxIncrementalRuns, std::greater<int>(), Changes { this });
    Q_ASSERT(m_rows == wanted);
    if (count() != oldCount)
        emit countChanged();
}

void DeletedNotesModel::resetRows()
{
    const int oldCount = count();
    beginResetModel();
    m_rows = m_store ? wantedRows() : QList<int>();
    m_known = deleted().size();
    endResetModel();
    if (count() != oldCount)
        emit countChanged();
}

// Keeps the rows valid when the store's list gains an entry at `index`. With rows [3, 1, 0] and a
// new entry at 1, the renumbering gives [4, 2, 0]; if the query accepts the entry, it goes in at
// row 2, making [4, 2, 1, 0]. The renumbering is needed even when the entry is not shown.
void DeletedNotesModel::onInserted(int index)
{
    ++m_known;
    // Entries at or after the new one move up by one; rows are descending.
    for (int &at : m_rows) {
        if (at >= index)
            ++at;
    }
    if (index < 0 || index >= deleted().size() || !accepts(index, NoteQuery(m_query)))
        return;
    // std::greater matches the descending order: this finds the first row whose index is not above
    // the new one.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), index, std::greater<int>());
    const int row = int(it - m_rows.begin());
    beginInsertRows({}, row, row);
    m_rows.insert(row, index);
    endInsertRows();
    emit countChanged();
}

// `removed` holds indexes from before the removal and must be ascending for the binary search.
// With rows [4, 3, 2, 0] and removed [1, 3], the row of 3 is marked, 4 drops by two and 2 by one:
// [2, -1, 1, 0], then [2, 1, 0].
void DeletedNotesModel::onRemoved(const QList<int> &removed)
{
    m_known -= removed.size();
    const int oldCount = count();
    // Renumber for the list after the removal; a removed entry's row is marked -1, then
    // the marked rows leave run by run from the back.
    for (int &at : m_rows) {
        const auto below = std::lower_bound(removed.cbegin(), removed.cend(), at);
        if (below != removed.cend() && *below == at)
            at = -1;
        else
            at -= int(below - removed.cbegin());
    }
    for (qsizetype e = m_rows.size(); e > 0;) {
        if (m_rows[e - 1] != -1) {
            --e;
            continue;
        }
        qsizetype b = e - 1;
        while (b > 0 && m_rows[b - 1] == -1)
            --b;
        // Going from the back, a removed run shifts only rows already dealt with, so the positions
        // still to visit stay right.
        beginRemoveRows({}, int(b), int(e - 1));
        m_rows.remove(b, e - b);
        endRemoveRows();
        e = b;
    }
    if (count() != oldCount)
        emit countChanged();
}

// Compares with the store's whole list, not the filtered rows. After onInserted() or onRemoved()
// the lengths agree and no reset follows, provided the store sends those signals before this
// general one.
void DeletedNotesModel::onChanged()
{
    // A change the fine signals did not describe (a list read anew): list it again.
    if (m_known != deleted().size())
        resetRows();
}
