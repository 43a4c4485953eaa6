#pragma once

#include "notehistory.h"
#include "notestore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

// The notes in Recently Deleted, newest deletion first, narrowed by a search text the way
// the home list is (title or body contains it, case folded under the device's rules).
//
// It reads the store's Recently Deleted only once it is given a store (when its screen
// opens), and follows the store's fine signals with row removals and inserts, not resets,
// so a view keeps its rows and the keyboard can move on to the next one.
class DeletedNotesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NoteStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        NoteRole = Qt::UserRole + 1,
        IdRole,
        TitleRole,
        ExcerptRole,
        CategoryRole,
        DeletedAtRole,
        DaysLeftRole,
    };
    Q_ENUM(Role)

    explicit DeletedNotesModel(QObject *parent = nullptr);

    NoteStore *store() const { return m_store; }
    void setStore(NoteStore *store);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The deleted note (a deletedNote value) shown in `row`, or undefined.
    Q_INVOKABLE QVariant get(int row) const;
    // The row that shows the deleted note with this id, or -1.
    Q_INVOKABLE int rowOf(const QUuid &id) const;

signals:
    void storeChanged();
    void queryChanged();
    void countChanged();

private:
    const QList<DeletedNote> &deleted() const;
    bool accepts(int index, const NoteQuery &query) const;
    // The indexes into Recently Deleted to list, newest deletion (highest index) first.
    QList<int> wantedRows() const;
    // Brings the rows to `wanted` by removing and inserting rows, keeping the rows that stay.
    void applyRows(const QList<int> &wanted);
    void resetRows();

    void onInserted(int index);
    void onRemoved(const QList<int> &ascendingIndexes);
    void onChanged();

    QPointer<NoteStore> m_store;
    QString m_query;
    // Indexes into the store's Recently Deleted, descending (newest deletion first).
    QList<int> m_rows;
    // How many deleted notes the rows were last brought in step with: a change the fine
    // signals did not describe shows as a different size, and the rows are read again.
    qsizetype m_known = 0;
    QList<QMetaObject::Connection> m_connections;
};
