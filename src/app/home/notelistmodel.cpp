/*
 * Keeps only m_rows, an ascending list of store positions, and reads the notes themselves from the
 * store when a view asks for a role. A new search text or category computes the wanted positions
 * and applies the difference, while the store's signals patch m_rows in place. Because rows are
 * positions, an insertion or removal in the store renumbers the later rows even when the note
 * concerned is not listed. The binary searches rely on the ascending order, so every edit has to
 * preserve it.
 */
#include "notelistmodel.h"

#include "categories.h"
#include "sortedrows.h"

#include <algorithm>
#include <functional>

NoteListModel::NoteListModel(QObject *parent) : QAbstractListModel(parent) { }

void NoteListModel::setStore(NoteStore *store)
{
    if (m_store == store)
        return;
    // The old store is disconnected before m_store changes; otherwise its signals would still
    // renumber rows that index the new store.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_store = store;
    if (m_store) {
        m_connections << connect(m_store, &NoteStore::noteInserted, this, &NoteListModel::onNoteInserted)
                      << connect(m_store, &NoteStore::noteUpdated, this, &NoteListModel::onNoteUpdated)
                      << connect(m_store, &NoteStore::notesRemoved, this, &NoteListModel::onNotesRemoved)
                      << connect(m_store, &NoteStore::notesReset, this, &NoteListModel::resetRows)
                      << connect(m_store, &NoteStore::notesAppended, this, &NoteListModel::onNotesAppended)
                      << connect(m_store, &QObject::destroyed, this, [this] {
                             // The rows are cleared without reading the store, which is already
                             // being destroyed.
                             beginResetModel();
                             m_rows.clear();
                             endResetModel();
                             emit countChanged();
                         });
    }
    resetRows();
    emit storeChanged();
}

void NoteListModel::setSearchQuery(const QString &query)
{
    if (query == m_query)
        return;
    // Going from "no" to "note" narrows: whatever contains "note" also contains "no", so unlisted
    // notes cannot match. Going back to "no" does not, and the whole store is searched.
    const QString folded = NoteStore::fold(query);
    // A text in which the old query is found can only drop rows: test just the listed ones.
    const bool narrowing = !m_query.isEmpty() && NoteQuery(m_query).matches(folded);
    // Set after the test above, which needs the old text, and before refilter(), which reads the
    // new one.
    m_query = query;
    refilter(narrowing);
    emit searchQueryChanged();
}

QVariant NoteListModel::selectedCategory() const
{
    return m_category ? QVariant::fromValue(*m_category) : QVariant();
}

void NoteListModel::setSelectedCategory(const QVariant &category)
{
    setSelectedCategory(Categories::fromVariant(category));
}

void NoteListModel::setSelectedCategory(const std::optional<Category> &category)
{
    if (category == m_category)
        return;
    // Only the step from all categories to one can reuse the listed rows; switching between two
    // categories brings in notes that are not listed.
    const bool narrowing = !m_category && category;
    m_category = category;
    refilter(narrowing);
    emit selectedCategoryChanged();
}

int NoteListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant NoteListModel::data(const QModelIndex &index, int role) const
{
    if (!m_store || !index.isValid() || index.row() >= m_rows.size())
        return {};
    const int position = m_rows[index.row()];
    // While onNotesRemoved() takes rows out, some may still hold -1; a view asking for one gets an
    // empty value instead of an out-of-range read.
    if (position < 0 || position >= m_store->noteCount())
        return {};
    const Note &note = m_store->notes()[position];
    switch (role) {
    case NoteRole:
        return QVariant::fromValue(note);
    case NoteIdRole:
        return note.id.toString(QUuid::WithoutBraces).toUpper();
    case Qt::DisplayRole:
    case TitleRole:
        return note.title;
    case ContentRole:
        return note.content;
    case CategoryRole:
        return QVariant::fromValue(note.category);
    default:
        return {};
    }
}

QHash<int, QByteArray> NoteListModel::roleNames() const
{
    return { { NoteRole, "note" },
             { NoteIdRole, "noteId" },
             { TitleRole, "title" },
             { ContentRole, "content" },
             { CategoryRole, "category" } };
}

QVariant NoteListModel::get(int row) const
{
    return data(index(row), NoteRole);
}

int NoteListModel::rowOfPosition(int position) const
{
    // The search gives the first row not below `position`, so equality must be checked: with rows
    // {2, 5, 9}, 5 gives row 1, while 6 lands on 9 and gives -1.
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), position);
    return it != m_rows.cend() && *it == position ? int(it - m_rows.cbegin()) : -1;
}

QList<Note> NoteListModel::notes() const
{
    QList<Note> result;
    if (!m_store)
        return result;
    result.reserve(m_rows.size());
    for (int p : m_rows)
        result.append(m_store->notes()[p]);
    return result;
}

// Tests one note for the signal handlers. It must agree with listedPositions(), or a note's
// presence would depend on which path listed it.
bool NoteListModel::accepts(int position, const NoteQuery &query) const
{
    if (m_category && m_store->notes()[position].category != *m_category)
        return false;
    return m_store->noteMatches(position, query);
}

void NoteListModel::refilter(bool narrowing)
{
    // Without a store the text and category are merely kept; resetRows() uses them once a store is
    // set.
    if (!m_store)
        return;
    applyRows(listedPositions(narrowing ? &m_rows : nullptr));
}

QList<int> NoteListModel::listedPositions(const QList<int> *candidates) const
{
    std::function<bool(const Note &)> inCategory;
    if (m_category) {
        const Category category = *m_category;
        inCategory = [category](const Note &note) { return note.category == category; };
    }
    return m_store->matchingPositions(NoteQuery(m_query), inCategory, candidates);
}

namespace {

// Up to this many runs of rows leaving or joining are told to the view one by one; past
// them, the rest of the list changes in two steps (see applyRows). At 100,000 notes a first
// letter makes tens of thousands of runs, and the view would apply each to its bookkeeping.
constexpr qsizetype maxIncrementalRuns = 100;

} // namespace

void NoteListModel::applyRows(const QList<int> &wanted)
{
    // Equal lists end here, so a filter change that alters no row sends the view nothing.
    if (wanted == m_rows)
        return;
    const int oldCount = count();
    // Both lists are ascending (see applySortedRows()).
    struct Changes
    {
        // Turns each edit of applySortedRows() into the begin and end calls the model owes its
        // views around a change of rows.
        NoteListModel *model;
        void removing(int first, int last) { model->beginRemoveRows({}, first, last); }
        void removed() { model->endRemoveRows(); }
        void inserting(int first, int last) { model->beginInsertRows({}, first, last); }
        void inserted() { model->endInsertRows(); }
    };
    applySortedRows(m_rows, wanted, maxIncrementalRuns, std::less<int>(), Changes { this });
    Q_ASSERT(m_rows == wanted);
    // Rows can change while their number stays the same, and then countChanged stays silent.
    if (count() != oldCount)
        emit countChanged();
}

void NoteListModel::resetRows()
{
    const int oldCount = count();
    beginResetModel();
    m_rows = m_store ? listedPositions(nullptr) : QList<int>();
    endResetModel();
    if (count() != oldCount)
        emit countChanged();
}

void NoteListModel::onNoteInserted(int position)
{
    // Rows after the new note move down by one in the store.
    auto at = std::lower_bound(m_rows.begin(), m_rows.end(), position);
    // With rows {1, 4, 6} and a note inserted at 4, the rows become {1, 5, 7}, then {1, 4, 5, 7}
    // if it is accepted. The renumbering needs no signal, since those rows still show the same
    // notes.
    for (auto it = at; it != m_rows.end(); ++it)
        ++*it;
    if (!accepts(position, NoteQuery(m_query)))
        return;
    const int row = int(at - m_rows.begin());
    beginInsertRows({}, row, row);
    m_rows.insert(row, position);
    endInsertRows();
    emit countChanged();
}

void NoteListModel::onNotesAppended(int position, int count)
{
    // Notes a background load adds come after every listed one.
    const NoteQuery query(m_query);
    QList<int> added;
    for (int p = position; p < position + count; ++p) {
        if (accepts(p, query))
            added.append(p);
    }
    if (added.isEmpty())
        return;
    // Appended positions exceed all listed ones, so adding them at the end keeps the order, and
    // one insertion covers the whole batch.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row + int(added.size()) - 1);
    m_rows.append(added);
    endInsertRows();
    emit countChanged();
}

void NoteListModel::onNoteUpdated(int position)
{
    // `row` is the note's own row when it is listed, else the place where it would be inserted. A
    // note neither listed nor wanted changes nothing.
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), position);
    const int row = int(at - m_rows.begin());
    const bool listed = at != m_rows.end() && *at == position;
    const bool wanted = accepts(position, NoteQuery(m_query));
    if (listed && wanted) {
        emit dataChanged(index(row), index(row));
    } else if (listed) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        emit countChanged();
    } else if (wanted) {
        beginInsertRows({}, row, row);
        m_rows.insert(row, position);
        endInsertRows();
        emit countChanged();
    }
}

void NoteListModel::onNotesRemoved(const QList<int> &removed)
{
    // Renumber the listed positions for the list after the removal; a removed note's row
    // is marked -1 and then taken out, run by run from the back.
    const int oldCount = count();
    // `k` counts the removed positions below `p`, which is how far `p` moves down. Both lists
    // ascend, so one pass is enough: rows {1, 3, 5, 8} with {3, 4} removed become {1, -1, 3, 6}.
    qsizetype k = 0;
    for (int &p : m_rows) {
        while (k < removed.size() && removed[k] < p)
            ++k;
        if (k < removed.size() && removed[k] == p)
            p = -1;
        else
            p -= int(k);
    }
    // Working from the back keeps the row numbers of runs still to be removed valid. Each run
    // covers rows `b` to `e - 1`.
    for (qsizetype e = m_rows.size(); e > 0;) {
        if (m_rows[e - 1] != -1) {
            --e;
            continue;
        }
        qsizetype b = e - 1;
        while (b > 0 && m_rows[b - 1] == -1)
            --b;
        beginRemoveRows({}, int(b), int(e - 1));
        m_rows.remove(b, e - b);
        endRemoveRows();
        e = b;
    }
    if (count() != oldCount)
        emit countChanged();
}
