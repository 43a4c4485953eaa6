#include "sqliteconnection.h"

#include <QFile>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(lcDefaults, "plovi.defaults")

int SqliteConnection::open(const QByteArray &file, int flags)
{
    close();
    const int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK)
        close();
    return rc;
}

void SqliteConnection::close()
{
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

SqliteStatement SqliteConnection::prepare(const char *sql, int *rc) const
{
    sqlite3_stmt *stmt = nullptr;
    const int prepared = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc)
        *rc = prepared;
    return SqliteStatement(stmt);
}

SqliteStatement SqliteConnection::prepareKept(const char *sql) const
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        qCWarning(lcDefaults, "cannot prepare a statement: %s", sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return {};
    }
    return SqliteStatement(stmt);
}

int SqliteConnection::exec(const char *sql) const
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        qCWarning(lcDefaults, "%s failed: %s", sql, error ? error : "unknown error");
        sqlite3_free(error);
    }
    return rc;
}

int SqliteConnection::execQuietly(const char *sql) const
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

std::optional<qint64> SqliteConnection::integer(const char *sql, int *rc) const
{
    int code = SQLITE_OK;
    SqliteStatement stmt = prepare(sql, &code);
    std::optional<qint64> value;
    if (code == SQLITE_OK) {
        code = stmt.step();
        if (code == SQLITE_ROW) {
            value = stmt.columnInt64(0);
            code = SQLITE_OK;
        }
    }
    if (rc)
        *rc = code;
    return value;
}

namespace {

// Reads the first `count` bytes of a file SQLite has open, through SQLite's own handle.
std::optional<FileHead> readHeadOf(sqlite3_file *file, int count)
{
    sqlite3_int64 size = 0;
    if (!file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    QByteArray bytes(int(std::min<sqlite3_int64>(count, size)), '\0');
    if (!bytes.isEmpty() && file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        return std::nullopt;
    return FileHead { std::move(bytes), qint64(size) };
}

} // namespace

std::optional<FileHead> SqliteConnection::readHead(int count) const
{
    sqlite3_file *handle = nullptr;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &handle);
    return readHeadOf(handle, count);
}

// Reads the start of a database file through SQLite's file layer, never through a
// descriptor of its own: on Linux, closing any descriptor of a file drops every POSIX lock
// the process holds on it, also those of SQLite connections (another program would then
// take the file for unused, checkpoint it and delete its WAL under them). SQLite's layer
// knows the files its connections have open and keeps such a descriptor until they close.
std::optional<FileHead> SqliteConnection::readHeadOfFile(const QString &path, int count)
{
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    if (!vfs)
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    const char *name = sqlite3_create_filename(encoded.constData(), "", "", 0, nullptr);
    auto *file = static_cast<sqlite3_file *>(sqlite3_malloc(vfs->szOsFile));
    std::optional<FileHead> head;
    if (name && file) {
        std::memset(static_cast<void *>(file), 0, size_t(vfs->szOsFile));
        int flags = 0;
        if (vfs->xOpen(vfs, name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) == SQLITE_OK)
            head = readHeadOf(file, count);
        if (file->pMethods)
            file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return head;
}

bool isDamagedCode(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

bool isNotWritableCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM
        || primary == SQLITE_AUTH;
}

DefaultsStore::Failure failureOfCode(int rc)
{
    using Failure = DefaultsStore::Failure;
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return Failure::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::Busy;
    case SQLITE_FULL: return Failure::Full;
    default: return isNotWritableCode(rc) ? Failure::ReadOnly : Failure::IoError;
    }
}
