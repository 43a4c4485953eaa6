#pragma once

#include "note.h"
#include "notestore.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

#include <optional>

// The home list: the store's notes that contain the search text (as typed) and, when a
// category is chosen, have that category (category equality), in store order.
//
// Rows are keyed by note: a change of the search text, the category or the store removes
// and inserts only the rows that leave or join, so the view keeps the delegates of the
// rows that stay and plays its row transitions for the others. Only the rows the view
// shows are ever built. A store reload (loadNotes) resets the model; notes a background
// load adds are appended.
class NoteListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NoteStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    // A category value, or null/undefined for all categories.
    Q_PROPERTY(QVariant selectedCategory READ selectedCategory WRITE setSelectedCategory NOTIFY
                   selectedCategoryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { NoteRole = Qt::UserRole + 1, NoteIdRole, TitleRole, ContentRole, CategoryRole };
    Q_ENUM(Role)

    explicit NoteListModel(QObject *parent = nullptr);

    NoteStore *store() const { return m_store; }
    void setStore(NoteStore *store);
    QString searchQuery() const { return m_query; }
    void setSearchQuery(const QString &query);
    QVariant selectedCategory() const;
    void setSelectedCategory(const QVariant &category);
    void setSelectedCategory(const std::optional<Category> &category);

    int count() const { return int(m_rows.size()); }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The note shown in `row`, or undefined.
    Q_INVOKABLE QVariant get(int row) const;
    // The listed notes, in order (what the list shows).
    QList<Note> notes() const;
    // The row that shows the note at store position `position`, or -1.
    Q_INVOKABLE int rowOfPosition(int position) const;
    // Store positions of the listed notes, ascending.
    const QList<int> &positions() const { return m_rows; }

signals:
    void storeChanged();
    void searchQueryChanged();
    void selectedCategoryChanged();
    void countChanged();

private:
    bool accepts(int position, const NoteQuery &query) const;
    // Brings the rows to `wanted` (ascending store positions, all valid now) by removing
    // and inserting runs of rows.
    void applyRows(const QList<int> &wanted);
    void refilter(bool narrowing);
    // The store positions to list now: among `candidates` when given, else among all notes.
    QList<int> listedPositions(const QList<int> *candidates) const;
    void resetRows();

    void onNoteInserted(int position);
    void onNotesAppended(int position, int count);
    void onNoteUpdated(int position);
    void onNotesRemoved(const QList<int> &ascendingPositions);

    QPointer<NoteStore> m_store;
    QString m_query;
    std::optional<Category> m_category;
    QList<int> m_rows; // store positions, ascending
    QList<QMetaObject::Connection> m_connections;
};
