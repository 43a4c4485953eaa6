#pragma once

// One SQLite connection and its prepared statements, each finalized or closed by its own
// destructor, with the few helpers the defaults store runs on them, and the sorting of
// SQLite's result codes into the failures the store reports.

#include "defaultsstore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLoggingCategory>

#include <optional>
#include <utility>

#include <sqlite3.h>

Q_DECLARE_LOGGING_CATEGORY(lcDefaults)

// A prepared statement; finalized when it goes.
class SqliteStatement
{
public:
    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt *stmt) : m_stmt(stmt) { }
    ~SqliteStatement() { sqlite3_finalize(m_stmt); }
    SqliteStatement(SqliteStatement &&other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)) { }
    SqliteStatement &operator=(SqliteStatement &&other) noexcept
    {
        std::swap(m_stmt, other.m_stmt);
        return *this;
    }
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    explicit operator bool() const { return m_stmt != nullptr; }

    // Bound values are not copied: they must live until the statement is reset. Empty
    // bytes are bound as empty, never as NULL (which a null pointer would bind).
    void bindText(int index, QByteArrayView text)
    {
        sqlite3_bind_text(m_stmt, index, text.data() ? text.data() : "", int(text.size()), SQLITE_STATIC);
    }
    void bindBlob(int index, QByteArrayView bytes)
    {
        sqlite3_bind_blob64(m_stmt, index, bytes.data() ? bytes.data() : "", sqlite3_uint64(bytes.size()),
                            SQLITE_STATIC);
    }
    void bindInt(int index, int value) { sqlite3_bind_int(m_stmt, index, value); }
    void bindInt64(int index, qint64 value) { sqlite3_bind_int64(m_stmt, index, value); }

    int step() { return sqlite3_step(m_stmt); }
    // Ready to run again, without bindings.
    void reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    int columnInt(int column) const { return sqlite3_column_int(m_stmt, column); }
    qint64 columnInt64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    // Valid until the next step or reset.
    QByteArrayView columnBlob(int column) const
    {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArrayView(blob, sqlite3_column_bytes(m_stmt, column));
    }
    const char *columnText(int column) const
    {
        return reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    }

    // Binds (through `bind`), steps and resets a statement that changes rows; true when it
    // ran to completion, else the connection's error is logged.
    template <typename Bind>
    bool run(Bind &&bind)
    {
        bind(*this);
        const int rc = step();
        const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
        if (!ok)
            qCWarning(lcDefaults, "write failed: %s", sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        reset();
        return ok;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// The start of a file and its size.
struct FileHead
{
    QByteArray bytes;
    qint64 size = 0;
};

// A connection to one database; closed when it goes. Statements prepared on it must go
// first.
class SqliteConnection
{
public:
    SqliteConnection() = default;
    ~SqliteConnection() { close(); }
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens `file` (a name, ":memory:" or a "file:" URI when the flags allow one). Anything
    // that fails is left closed.
    int open(const QByteArray &file, int flags);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // A statement run once or a few times; its failure is the caller's to report.
    SqliteStatement prepare(const char *sql, int *rc = nullptr) const;
    // A statement kept for the life of the connection; a failure is logged.
    SqliteStatement prepareKept(const char *sql) const;
    // Runs `sql`; a failure is logged.
    int exec(const char *sql) const;
    // Runs `sql` and leaves a failure to the caller.
    int execQuietly(const char *sql) const;
    // The first column of the first row of `sql`, when there is one. `rc`, when given, is
    // SQLITE_OK then, else the code that stopped it.
    std::optional<qint64> integer(const char *sql, int *rc = nullptr) const;

    int errorCode() const { return sqlite3_errcode(m_db); }
    const char *errorMessage() const { return sqlite3_errmsg(m_db); }
    bool inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }
    bool isReadOnly() const { return sqlite3_db_readonly(m_db, "main") != 0; }
    void setBusyTimeout(int ms) { sqlite3_busy_timeout(m_db, ms); }
    void useExtendedCodes() { sqlite3_extended_result_codes(m_db, 1); }

    // The first `count` bytes of the open database file and its size, read through the
    // connection's own file handle (see readHeadOfFile()).
    std::optional<FileHead> readHead(int count) const;
    // The same for a file by name, read through SQLite's file layer.
    static std::optional<FileHead> readHeadOfFile(const QString &path, int count);

private:
    sqlite3 *m_db = nullptr;
};

// Codes that say the file is damaged or is no database.
bool isDamagedCode(int rc);
// Codes that say the file can be read but not written (or not opened for writing).
bool isNotWritableCode(int rc);
// What a store reports after a statement ended with `rc`.
DefaultsStore::Failure failureOfCode(int rc);
