#pragma once

// The defaults store's database file: opening it for writing or, failing that, for
// reading; checking it (its header, SQLite's quick check, its layout version); setting a
// damaged file aside; keeping the folder and its files private to their owner; noticing
// when another program deletes or replaces the file; and the tables and statements of each
// layout, reading a file of an older layout that cannot be brought up to date.

#include "defaultsstore.h"
#include "sqliteconnection.h"

#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The statements on the file's two tables. `select` is there while values can be read;
// the writing ones while they can be written; `selectParts` when the file has parts.
struct StoreStatements
{
    SqliteStatement select;
    SqliteStatement selectParts;
    SqliteStatement upsert;
    SqliteStatement remove;
    SqliteStatement deleteParts;
    SqliteStatement deletePart;
    SqliteStatement insertPart;
    SqliteStatement updatePart;
};

// One row of the `defaults` table; for a parted value `value` is its token.
struct StoredRow
{
    int type;
    QByteArray value;
    bool parted;
};

class StoreFile
{
public:
    using Failure = DefaultsStore::Failure;

    // `closed` is called whenever the connection closes (what was read from it may no
    // longer hold); `failureChanged` whenever failure() changes. Nothing is opened yet.
    StoreFile(const QString &path, std::function<void()> closed, std::function<void()> failureChanged);
    ~StoreFile();

    // Opens the file for reading and writing if it can, moving a damaged file aside first;
    // falls back to reading only when the file or its folder cannot be written.
    void open();
    // Opens the file again for writing, or else for reading (the failure says why).
    void connectForWriting();
    // The file was found deleted or replaced: opens the one now at the path.
    void reopenAfterReplacement();
    void close();

    QString path() const { return m_path; }
    bool isInMemory() const;
    const SqliteConnection &connection() const { return m_db; }
    StoreStatements &statements() { return m_statements; }
    // Whether stored values can be read.
    bool canRead() const { return bool(m_statements.select); }
    bool isWritable() const { return m_writable; }
    bool isNewerLayout() const { return m_newerLayout; }
    bool wasReplaced() const { return m_fileReplaced; }
    // The connection reads the file as it lies, ignoring a WAL that holds data.
    bool ignoresWal() const { return m_ignoresWal; }
    // The file does not exist or holds no table yet: every key is absent, and that is known.
    bool holdsNothing() const { return m_holdsNothing; }
    QString setAsidePath() const { return m_setAsidePath; }

    Failure failure() const { return m_failure; }
    void setFailure(Failure failure);
    void setFailureFromCode(int rc);

    // Whether the file, WAL and index the connection has open are still those at the path.
    bool stillInPlace() const;
    // Notes which WAL and index the connection uses, once they exist.
    void rememberFileIds();

    // The row of `key`; `rc`, when given, is the code of the step (SQLITE_ROW or
    // SQLITE_DONE when it was read).
    static std::optional<StoredRow> readRow(SqliteStatement &select, QByteArrayView key, int *rc = nullptr);
    // The statements that read a key's row and its parts, for the file's layout.
    static SqliteStatement prepareSelectRow(const SqliteConnection &db, int *rc = nullptr);
    static SqliteStatement prepareSelectParts(const SqliteConnection &db, int *rc = nullptr);

    // Waits this long for another connection's lock before giving up, so the screen never
    // stalls on a busy file; at opening, a little longer, since nothing can be shown before.
    static constexpr int writeBusyTimeoutMs = 250;
    static constexpr int openBusyTimeoutMs = 2000;

private:
    enum class Access { ReadWrite, ReadOnly, Immutable };
    void prepareFolder();
    int connect(Access access);
    int connectForReading();
    int checkContents(bool inMemory, int &version);
    int setUpSchema();
    int prepareStatements();
    void moveAside();

    QString m_path;
    std::function<void()> m_closed;
    std::function<void()> m_failureChanged;
    SqliteConnection m_db;
    // Declared after the connection: statements go before it.
    StoreStatements m_statements;
    bool m_writable = false;
    bool m_newerLayout = false;
    bool m_fileReplaced = false;
    bool m_ignoresWal = false;
    bool m_holdsNothing = false;
    // Device and inode of the files the connection has open (the file, its WAL and
    // shared-memory index), to notice when another program deletes or replaces them.
    std::optional<std::pair<quint64, quint64>> m_fileIds[3];
    Failure m_failure = Failure::None;
    QString m_setAsidePath;
};
