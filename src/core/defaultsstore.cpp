#include "defaultsstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QStorageInfo>
#include <QUrl>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <sqlite3.h>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcDefaults, "plovi.defaults")

namespace {

constexpr qint64 journalSizeLimit = 64LL * 1024 * 1024;

} // namespace

DefaultsStore::DefaultsStore(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    open();
}

DefaultsStore::~DefaultsStore()
{
    waitForOffThreadWrite();
    close();
}

QString DefaultsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/defaults.sqlite3");
}

namespace {

bool isInMemory(const QString &path)
{
    return path.isEmpty() || path == QLatin1String(":memory:");
}

// The first bytes of every SQLite database file.
constexpr char sqliteHeader[] = "SQLite format 3";

// The start of a file and its size.
struct FileHead
{
    QByteArray bytes;
    qint64 size = 0;
};

// Reads the first `count` bytes of a file SQLite has open, through SQLite's own handle.
std::optional<FileHead> readHead(sqlite3_file *file, int count)
{
    sqlite3_int64 size = 0;
    if (!file || !file->pMethods || file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return std::nullopt;
    QByteArray bytes(int(std::min<sqlite3_int64>(count, size)), '\0');
    if (!bytes.isEmpty() && file->pMethods->xRead(file, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        return std::nullopt;
    return FileHead { std::move(bytes), qint64(size) };
}

// Reads the start of a database file through SQLite's file layer, never through a
// descriptor of its own: on Linux, closing any descriptor of a file drops every POSIX lock
// the process holds on it, also those of SQLite connections (another program would then
// take the file for unused, checkpoint it and delete its WAL under them). SQLite's layer
// knows the files its connections have open and keeps such a descriptor until they close.
std::optional<FileHead> readHeadOfFile(const QString &path, int count)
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
            head = readHead(file, count);
        if (file->pMethods)
            file->pMethods->xClose(file);
    }
    sqlite3_free(file);
    sqlite3_free_filename(name);
    return head;
}

// A non-empty file that does not start like a database. (An empty file is a new database.)
bool isNotADatabase(const QString &path)
{
    const auto head = readHeadOfFile(path, int(sizeof sqliteHeader));
    return head && head->size > 0 && head->bytes != QByteArray(sqliteHeader, sizeof sqliteHeader);
}

// What a database file's header says of its length.
enum class FileShape { Consistent, Truncated, Unknown };

// The header gives the page size (offset 16) and, while the "version valid for" number
// (offset 92) equals the change counter (offset 24), the page count (offset 28). With a
// write-ahead log the file holds at least those pages; more may follow in the log.
FileShape fileShape(const FileHead &head)
{
    const QByteArray &header = head.bytes;
    if (header.size() < 100)
        return FileShape::Unknown;
    const auto u16 = [&](int at) { return quint32(quint8(header[at])) << 8 | quint8(header[at + 1]); };
    const auto u32 = [&](int at) { return u16(at) << 16 | u16(at + 2); };
    const quint32 pageSize = u16(16) == 1 ? 65536 : u16(16);
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || u32(92) != u32(24) || u32(28) == 0)
        return FileShape::Unknown;
    if (head.size < qint64(u32(28)) * pageSize)
        return FileShape::Truncated;
    return head.size % pageSize == 0 ? FileShape::Consistent : FileShape::Unknown;
}

// The device and inode of the file at `path`, if there is one; stat() opens nothing.
std::optional<std::pair<quint64, quint64>> fileIdOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::make_pair(quint64(st.st_dev), quint64(st.st_ino));
}

// Takes the rights of everyone but the owner from a file or folder (notes are private:
// 0644 becomes 0600, 0755 becomes 0700). By name, so that no descriptor is opened.
void makePrivate(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // A read-only disk keeps its rights, like everything else on it, until it can be written.
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0
        && ::chmod(name.constData(), st.st_mode & 07700) != 0 && errno != EROFS)
        qCWarning(lcDefaults, "cannot make %s private to its owner: %s", name.constData(), std::strerror(errno));
}

constexpr const char *companionSuffixes[] = { "-wal", "-shm" };

// A fingerprint of a stored row, to tell later whether it is still the same: its type and
// bytes (for a value kept in parts, its token, which every write changes).
QByteArray fingerprintOf(int type, bool parted, QByteArrayView value)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(type) + (parted ? "p" : "w"));
    hash.addData(value);
    return hash.result();
}
const QByteArray absentFingerprint = QByteArrayLiteral("absent");

// Files up to this size are checked whole at every opening; it costs a few milliseconds.
constexpr qint64 fullCheckBytes = 4 * 1024 * 1024;

bool isDamagedCode(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

// Codes that say the file can be read but not written (or not opened for writing).
bool isNotWritableCode(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM
        || primary == SQLITE_AUTH;
}

// Waits this long for another connection's lock before giving up, so the screen never
// stalls on a busy file; at opening, a little longer, since nothing can be shown before.
constexpr int writeBusyTimeoutMs = 250;
constexpr int openBusyTimeoutMs = 2000;

// Below this much free space a write cannot commit (a page and its WAL frame).
constexpr qint64 minimumFreeBytes = 2 * 65536 + 4096;

} // namespace

// Opens the file for reading and writing if it can, moving a damaged file aside first;
// falls back to reading only when the file or its folder cannot be written. Never falls
// back to a store in memory: a store that cannot even be read reads as empty, reports
// its failure on every write and tries the file again then.
void DefaultsStore::open()
{
    if (isInMemory(m_path)) {
        if (connect(Access::ReadWrite) != SQLITE_OK)
            qCWarning(lcDefaults, "cannot open a settings store in memory");
        return;
    }
    prepareFolder();
    if (isNotADatabase(m_path))
        moveAside();
    int rc = connect(Access::ReadWrite);
    if (isDamagedCode(rc)) {
        moveAside();
        rc = connect(Access::ReadWrite);
    }
    if (rc != SQLITE_OK && isNotWritableCode(rc)) {
        // A read-only file or folder: show what is there.
        rc = connectForReading();
        setFailure(Failure::ReadOnly);
    }
    if (rc != SQLITE_OK && m_failure == Failure::None)
        setFailureFromCode(rc);
    // Opening writes nothing, so a full disk would only show at the first change; say it
    // now when not even one page is free. Writes are still tried and clear it when they
    // commit.
    if (m_writable && m_failure == Failure::None) {
        const QStorageInfo volume(QFileInfo(m_path).absolutePath());
        if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < minimumFreeBytes)
            setFailure(Failure::Full);
    }
    if (!m_db)
        m_holdsNothing = !QFile::exists(m_path);
    if (m_failure != Failure::None)
        qCWarning(lcDefaults, "the settings database at %s cannot be written now (%s)", qPrintable(m_path),
                  QMetaEnum::fromType<Failure>().valueToKey(int(m_failure)));
}

// Makes the store's folder, for its owner alone, and takes away others' rights to the
// folder and to every file of the store already there (the file, its WAL and index, and
// damaged files set aside). A folder shared by its nature (sticky, like /tmp) or the home
// folder itself is left as it is.
void DefaultsStore::prepareFolder()
{
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at) && !at.isEmpty() && at != QLatin1String("/");
         at = QFileInfo(at).absolutePath())
        missing.prepend(at);
    QDir().mkpath(folder);
    for (const QString &made : std::as_const(missing))
        makePrivate(made);
    struct stat st;
    const QString home = QDir::homePath();
    if (::stat(QFile::encodeName(folder).constData(), &st) == 0 && !(st.st_mode & S_ISVTX)
        && QFileInfo(folder).canonicalFilePath() != QFileInfo(home).canonicalFilePath() && folder != QLatin1String("/"))
        makePrivate(folder);
    makePrivate(m_path);
    for (const char *suffix : companionSuffixes)
        makePrivate(m_path + QLatin1String(suffix));
    const QDir dir(folder);
    const QStringList setAside = dir.entryList({ info.fileName() + QStringLiteral(".damaged-*") },
                                               QDir::Files | QDir::Hidden);
    for (const QString &name : setAside)
        makePrivate(dir.filePath(name));
}

// Opens the file for reading only. Without a writable folder SQLite cannot make the WAL
// index, so the last resort reads the file as it lies.
int DefaultsStore::connectForReading()
{
    const int rc = connect(Access::ReadOnly);
    return rc == SQLITE_OK || isDamagedCode(rc) ? rc : connect(Access::Immutable);
}

// Opens one connection and makes it ready. Returns SQLITE_OK when values can be read;
// m_writable tells whether they can also be written. Anything that fails is left closed,
// except a connection that reads but cannot yet write (its failure is recorded).
int DefaultsStore::connect(Access access)
{
    close();
    m_newerLayout = false;
    const bool inMemory = isInMemory(m_path);
    QByteArray file = inMemory ? QByteArrayLiteral(":memory:") : QFile::encodeName(m_path);
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (access) {
    case Access::ReadWrite: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Access::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    case Access::Immutable:
        flags |= SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
        file = "file:" + QUrl::toPercentEncoding(QString::fromLocal8Bit(file), "/") + "?immutable=1";
        break;
    }
    int rc = sqlite3_open_v2(file.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        close();
        return rc;
    }
    if (!inMemory) {
        // A file SQLite has just made gets the usual 0644; its WAL and index, made later,
        // take the file's rights.
        if (access == Access::ReadWrite)
            makePrivate(m_path);
        m_fileIds[0] = fileIdOf(m_path);
        // Read as it lies, the file lacks whatever its WAL holds.
        m_ignoresWal = access == Access::Immutable && QFileInfo(m_path + QStringLiteral("-wal")).size() > 0;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, openBusyTimeoutMs);

    // Reads first: opening writes nothing that is already there.
    int version = 0;
    {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(m_db, "PRAGMA user_version", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                version = sqlite3_column_int(stmt, 0);
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK && version == 0) {
        sqlite3_stmt *stmt = nullptr;
        rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            m_holdsNothing = sqlite3_column_int(stmt, 0) == 0;
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
    }
    if (rc == SQLITE_OK && version > 0 && !inMemory) {
        // A file shorter than its header says has lost its end. A file that matches its
        // header has every page of its small table checked, and when it is small, all of
        // it; the pages of a large list are checked as they are read (SQLite reports a
        // damaged page then, and the list counts as unreadable: never written over), so
        // a large file opens without reading every page first.
        // The header is read through this connection's own handle (see readHeadOfFile()).
        sqlite3_file *handle = nullptr;
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &handle);
        const auto head = readHead(handle, 100);
        const FileShape shape = head ? fileShape(*head) : FileShape::Unknown;
        const char *check = shape == FileShape::Consistent && head->size > fullCheckBytes
            ? "PRAGMA quick_check(defaults)"
            : "PRAGMA quick_check(1)";
        sqlite3_stmt *stmt = nullptr;
        rc = shape == FileShape::Truncated ? SQLITE_CORRUPT : sqlite3_prepare_v2(m_db, check, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const auto *result = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
                rc = result && qstrcmp(result, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
            }
        }
        sqlite3_finalize(stmt);
    }
    if (rc != SQLITE_OK) {
        close();
        return rc;
    }

    // Per-connection settings; none of them writes to the file. WAL keeps a committed value
    // safe across a kill, synchronous=FULL makes each commit durable before it returns.
    const QByteArray limit = "PRAGMA journal_size_limit=" + QByteArray::number(journalSizeLimit);
    exec("PRAGMA synchronous=FULL");
    exec("PRAGMA secure_delete=OFF");
    exec(limit.constData());

    if (version > layoutVersion) {
        // Written by a newer version: read what can be read, never change it.
        m_newerLayout = true;
        m_writable = false;
        setFailure(Failure::NewerLayout);
        prepareStatements();
        return SQLITE_OK;
    }
    m_writable = access == Access::ReadWrite && !sqlite3_db_readonly(m_db, "main");
    if (m_writable && (version < layoutVersion || inMemory)) {
        rc = setUpSchema();
        if (rc != SQLITE_OK) {
            m_writable = false;
            if (isDamagedCode(rc)) {
                close();
                return rc;
            }
            setFailureFromCode(rc);
        }
    } else if (m_writable) {
        // An older file may still use a rollback journal; switching needs a write lock,
        // and a failure here only costs speed.
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW
            && qstricmp(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), "wal") != 0)
            execCode("PRAGMA journal_mode=WAL");
        sqlite3_finalize(stmt);
    }
    sqlite3_busy_timeout(m_db, writeBusyTimeoutMs);
    rc = prepareStatements();
    if (rc != SQLITE_OK && version >= layoutVersion) {
        close();
        return rc;
    }
    if (m_writable && m_select)
        setFailure(Failure::None);
    else if (!m_writable && access == Access::ReadWrite && m_failure == Failure::None)
        setFailure(Failure::ReadOnly);
    rememberFileIds();
    return SQLITE_OK;
}

// Notes which WAL and index the connection uses, once they exist (the file's own id is
// taken when it is opened).
void DefaultsStore::rememberFileIds()
{
    if (!m_db || isInMemory(m_path))
        return;
    for (int i = 0; i < 2; ++i) {
        const QString path = m_path + QLatin1String(companionSuffixes[i]);
        if (!m_fileIds[i + 1]) {
            makePrivate(path);
            m_fileIds[i + 1] = fileIdOf(path);
        }
    }
}

// Whether the file, WAL and index the connection has open are still those at the store's
// path. Another program may have deleted or renamed them (a user's `rm`, a backup tool
// restoring an older copy); SQLite would go on writing into files nobody will read again.
bool DefaultsStore::fileStillInPlace() const
{
    if (!m_db || isInMemory(m_path))
        return true;
    for (int i = 0; i < 3; ++i) {
        if (!m_fileIds[i])
            continue;
        const QString path = i == 0 ? m_path : m_path + QLatin1String(companionSuffixes[i - 1]);
        if (fileIdOf(path) != m_fileIds[i])
            return false;
    }
    return true;
}

// The file was found deleted or replaced: opens the one at the path now, and has every
// byte string read from the old one read again before it is written over (its owner then
// writes what it holds, merged with what the file at the path has).
void DefaultsStore::reopenAfterReplacement()
{
    qCWarning(lcDefaults, "the settings database at %s was deleted or replaced by another program; the file now "
              "there is opened and written instead", qPrintable(m_path));
    m_fileReplaced = true;
    QStringList outdated = m_readKeys.keys();
    m_readKeys.clear();
    prepareFolder();
    const int rc = connect(Access::ReadWrite);
    if (rc != SQLITE_OK) {
        connectForReading();
        setFailureFromCode(rc);
    }
    emit writeStatusChanged();
    if (!outdated.isEmpty()) {
        outdated.sort();
        for (const QString &key : std::as_const(outdated))
            m_outdated.insert(key);
        emit valuesOutdated(outdated);
    }
}

// After reading from a view that ignored the WAL, now that the whole file can be read:
// every byte string whose row is not what that view showed must be read again.
void DefaultsStore::findOutdatedAfterStaleView()
{
    QStringList outdated;
    for (auto it = m_readKeys.begin(); it != m_readKeys.end(); ++it) {
        if (it.value().isEmpty())
            continue;
        int rc = SQLITE_OK;
        const auto row = readRow(it.key().toUtf8(), &rc);
        const bool read = rc == SQLITE_ROW || rc == SQLITE_DONE;
        const QByteArray now = !row ? absentFingerprint : fingerprintOf(row->type, row->parted, row->value);
        if (!read || (now != it.value() && (!row || row->type == int(Type::Data))))
            outdated.append(it.key());
        it.value().clear();
    }
    if (outdated.isEmpty())
        return;
    outdated.sort();
    qCWarning(lcDefaults, "%s had been read while the WAL could not be; read again before writing",
              qPrintable(outdated.join(QStringLiteral(", "))));
    for (const QString &key : std::as_const(outdated))
        m_outdated.insert(key);
    emit valuesOutdated(outdated);
}

// A byte string (or an absent key) was read as `row`: it may be written over from now on,
// and is remembered as read (with a fingerprint while the view may be out of date).
void DefaultsStore::noteRead(const QString &key, const std::optional<Row> &row) const
{
    if (row && row->type != int(Type::Data))
        return;
    m_outdated.remove(key);
    m_readKeys.insert(key, !m_ignoresWal ? QByteArray()
                              : !row     ? absentFingerprint
                                         : fingerprintOf(row->type, row->parted, row->value));
}

// Makes the tables of a new file, or brings a file of the first layout (a `defaults` table
// without the `parted` column, every value stored whole) up to date, in one transaction.
int DefaultsStore::setUpSchema()
{
    bool hasTables = false;
    {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW)
            hasTables = sqlite3_column_int(stmt, 0) > 0;
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW)
            return rc;
    }
    int rc = SQLITE_OK;
    // The page size has to be chosen before the first table exists.
    if (!hasTables && (rc = execCode("PRAGMA page_size=65536")) != SQLITE_OK)
        return rc;
    if ((rc = execCode("PRAGMA journal_mode=WAL")) != SQLITE_OK)
        return rc;
    if ((rc = execCode("BEGIN IMMEDIATE")) != SQLITE_OK)
        return rc;
    rc = execCode("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                  "value BLOB NOT NULL, parted INTEGER NOT NULL DEFAULT 0)");
    if (rc == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        bool hasParted = false;
        rc = sqlite3_prepare_v2(m_db, "SELECT count(*) FROM pragma_table_info('defaults') WHERE name = 'parted'", -1,
                                &stmt, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            hasParted = sqlite3_column_int(stmt, 0) > 0;
        sqlite3_finalize(stmt);
        if (rc == SQLITE_OK && !hasParted)
            rc = execCode("ALTER TABLE defaults ADD COLUMN parted INTEGER NOT NULL DEFAULT 0");
    }
    // A parted value's bytes, in seq order; its row in `defaults` then holds a token.
    if (rc == SQLITE_OK)
        rc = execCode("CREATE TABLE IF NOT EXISTS parts (key TEXT NOT NULL, seq INTEGER NOT NULL, "
                      "bytes BLOB NOT NULL, PRIMARY KEY (key, seq)) WITHOUT ROWID");
    if (rc == SQLITE_OK)
        rc = execCode(QByteArray("PRAGMA user_version = " + QByteArray::number(layoutVersion)).constData());
    if (rc == SQLITE_OK)
        rc = execCode("COMMIT");
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(m_db))
        execCode("ROLLBACK");
    return rc;
}

namespace {

// Whether the file has the `parted` column and the `parts` table. A file of the first
// layout has neither until it is upgraded, which needs a file that can be written.
std::pair<bool, bool> partsLayoutOf(sqlite3 *db)
{
    const auto count = [&](const char *sql) {
        sqlite3_stmt *stmt = nullptr;
        int n = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    return { count("SELECT count(*) FROM pragma_table_info('defaults') WHERE name = 'parted'") > 0,
             count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'parts'") > 0 };
}

constexpr const char *selectRowSql = "SELECT type, value, parted FROM defaults WHERE key = ?1";
// In a file without the `parted` column every value is stored whole.
constexpr const char *selectWholeRowSql = "SELECT type, value, 0 FROM defaults WHERE key = ?1";
constexpr const char *selectPartsSql = "SELECT seq, bytes FROM parts WHERE key = ?1 ORDER BY seq";

} // namespace

// Every file that can be read is read: one of an older layout that cannot be upgraded
// here (a read-only file or folder) or of a newer one is read with what it has.
int DefaultsStore::prepareStatements()
{
    const auto [hasParted, hasParts] = partsLayoutOf(m_db);
    m_select = prepare(hasParted ? selectRowSql : selectWholeRowSql);
    m_selectParts = hasParts ? prepare(selectPartsSql) : nullptr;
    if (!m_select || (hasParts && !m_selectParts)) {
        const int rc = sqlite3_errcode(m_db);
        sqlite3_finalize(m_select);
        sqlite3_finalize(m_selectParts);
        m_select = m_selectParts = nullptr;
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    if (m_writable && (!hasParted || !hasParts)) {
        qCWarning(lcDefaults, "the settings database at %s lacks the tables for values in parts; it is only read",
                  qPrintable(m_path));
        m_writable = false;
    }
    if (!m_writable)
        return SQLITE_OK;
    m_upsert = prepare("INSERT INTO defaults(key, type, value, parted) VALUES(?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value, "
                       "parted = excluded.parted");
    m_deleteParts = prepare("DELETE FROM parts WHERE key = ?1");
    m_deletePart = prepare("DELETE FROM parts WHERE key = ?1 AND seq = ?2");
    m_insertPart = prepare("INSERT INTO parts(key, seq, bytes) VALUES(?1, ?2, ?3)");
    m_updatePart = prepare("UPDATE parts SET bytes = ?3 WHERE key = ?1 AND seq = ?2");
    if (!m_upsert || !m_deleteParts || !m_deletePart || !m_insertPart || !m_updatePart) {
        m_writable = false;
        return sqlite3_errcode(m_db);
    }
    return SQLITE_OK;
}

// Renames a damaged file, with its WAL and shared-memory files, to a name beside it that
// says when it was found, so nothing in it is lost and a new store can start.
void DefaultsStore::moveAside()
{
    close();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(target); ++n)
        target = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(m_path, target)) {
        qCWarning(lcDefaults, "the settings database at %s is damaged and cannot be moved aside", qPrintable(m_path));
        setFailure(Failure::ReadOnly);
        return;
    }
    makePrivate(target);
    for (const char *suffix : companionSuffixes) {
        const QString from = m_path + QLatin1String(suffix);
        if (QFile::exists(from) && QFile::rename(from, target + QLatin1String(suffix)))
            makePrivate(target + QLatin1String(suffix));
    }
    m_setAsidePath = target;
    qCWarning(lcDefaults, "the settings database was damaged; it was moved to %s and a new one started",
              qPrintable(target));
}

void DefaultsStore::setFailure(Failure failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    emit writeStatusChanged();
}

void DefaultsStore::setFailureFromCode(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: setFailure(Failure::None); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: setFailure(Failure::Busy); break;
    case SQLITE_FULL: setFailure(Failure::Full); break;
    default: setFailure(isNotWritableCode(rc) ? Failure::ReadOnly : Failure::IoError); break;
    }
}

void DefaultsStore::close()
{
    for (sqlite3_stmt **stmt : { &m_select, &m_selectParts, &m_upsert, &m_deleteParts, &m_deletePart, &m_insertPart,
                                 &m_updatePart }) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    m_parts.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_writable = false;
    m_holdsNothing = false;
    m_ignoresWal = false;
    for (auto &id : m_fileIds)
        id.reset();
    m_smallCache.clear();
}

sqlite3_stmt *DefaultsStore::prepare(const char *sql) const
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        qCWarning(lcDefaults, "cannot prepare a statement: %s", sqlite3_errmsg(m_db));
        return nullptr;
    }
    return stmt;
}

int DefaultsStore::execCode(const char *sql) const
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        qCWarning(lcDefaults, "%s failed: %s", sql, error ? error : "unknown error");
        sqlite3_free(error);
    }
    return rc;
}

bool DefaultsStore::exec(const char *sql) const
{
    return execCode(sql) == SQLITE_OK;
}

std::optional<DefaultsStore::Row> DefaultsStore::readRow(const QByteArray &key, int *rc) const
{
    std::optional<Row> row;
    sqlite3_bind_text(m_select, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    const int step = sqlite3_step(m_select);
    if (step == SQLITE_ROW) {
        row.emplace(Row { sqlite3_column_int(m_select, 0),
                          QByteArray(static_cast<const char *>(sqlite3_column_blob(m_select, 1)),
                                     sqlite3_column_bytes(m_select, 1)),
                          sqlite3_column_int(m_select, 2) != 0 });
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    if (rc)
        *rc = step;
    return row;
}

std::optional<DefaultsStore::Stored> DefaultsStore::stored(const QString &key, bool *readable, bool joinParts) const
{
    waitForOffThreadWrite();
    if (!m_select) {
        if (readable)
            *readable = m_holdsNothing;
        return std::nullopt;
    }
    if (readable)
        *readable = true;
    const QByteArray k = key.toUtf8();
    int rc = SQLITE_OK;
    auto row = readRow(k, &rc);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        qCWarning(lcDefaults, "cannot read \"%s\": %s", qPrintable(key), sqlite3_errstr(rc));
        if (readable)
            *readable = false;
        return std::nullopt;
    }
    noteRead(key, row);
    if (!row)
        return std::nullopt;
    if (!row->parted)
        return Stored { row->type, std::move(row->value) };
    if (!m_selectParts) {
        // Marked as kept in parts in a file without the table of parts.
        qCWarning(lcDefaults, "cannot read \"%s\": its parts are missing", qPrintable(key));
        m_outdated.insert(key);
        if (readable)
            *readable = false;
        return std::nullopt;
    }
    // A parted value's own row holds only its token; the bytes are the parts in order.
    Parts read { row->value, {}, {} };
    qsizetype total = 0;
    // Separators between elements are the most common parts: one shared copy serves them all.
    const QByteArray comma(",");
    sqlite3_bind_text(m_selectParts, 1, k.constData(), int(k.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(m_selectParts)) == SQLITE_ROW) {
        read.seqs.append(sqlite3_column_int64(m_selectParts, 0));
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(m_selectParts, 1));
        const int size = sqlite3_column_bytes(m_selectParts, 1);
        read.parts.append(size == 1 && *blob == ',' ? comma : QByteArray(blob, size));
        total += size;
    }
    sqlite3_reset(m_selectParts);
    sqlite3_clear_bindings(m_selectParts);
    if (rc != SQLITE_DONE) {
        qCWarning(lcDefaults, "cannot read \"%s\": %s", qPrintable(key), sqlite3_errstr(rc));
        if (readable)
            *readable = false;
        return std::nullopt;
    }
    QByteArray bytes;
    if (joinParts) {
        bytes.reserve(total);
        for (const QByteArray &part : std::as_const(read.parts))
            bytes.append(part);
    }
    // What is stored now is what the next write of these parts can build on.
    m_parts.insert(key, read);
    return Stored { row->type, std::move(bytes), std::move(read.parts) };
}

std::optional<std::pair<DefaultsStore::Type, QByteArray>> DefaultsStore::raw(const QString &key) const
{
    waitForOffThreadWrite();
    // A text or boolean that is in force but not yet on disk.
    for (auto it = m_pending.crbegin(); it != m_pending.crend(); ++it) {
        if (it->key == key)
            return std::make_pair(it->type, it->bytes);
    }
    auto value = stored(key);
    if (!value || value->type < 0 || value->type > 2)
        return std::nullopt;
    return std::make_pair(Type(value->type), std::move(value->bytes));
}

std::optional<QByteArray> DefaultsStore::data(const QString &key) const
{
    auto value = raw(key);
    if (!value || value->first != Type::Data)
        return std::nullopt;
    return std::move(value->second);
}

std::optional<QString> DefaultsStore::text(const QString &key) const
{
    waitForOffThreadWrite();
    auto it = m_smallCache.constFind(key);
    if (it == m_smallCache.constEnd()) {
        auto value = raw(key);
        if (value && value->first == Type::Data)
            return std::nullopt; // byte strings are not cached
        it = m_smallCache.insert(key, value);
    }
    if (!it.value() || it.value()->first != Type::Text)
        return std::nullopt;
    return QString::fromUtf8(it.value()->second);
}

std::optional<bool> DefaultsStore::boolean(const QString &key) const
{
    waitForOffThreadWrite();
    auto it = m_smallCache.constFind(key);
    if (it == m_smallCache.constEnd()) {
        auto value = raw(key);
        if (value && value->first == Type::Data)
            return std::nullopt;
        it = m_smallCache.insert(key, value);
    }
    if (!it.value() || it.value()->first != Type::Bool)
        return std::nullopt;
    const QByteArray &bytes = it.value()->second;
    if (bytes != "0" && bytes != "1")
        return std::nullopt; // not a value this store wrote
    return bytes == "1";
}

namespace {

// Binds, steps and resets one statement; true when it ran to completion.
template <typename Bind>
bool run(sqlite3 *db, sqlite3_stmt *stmt, Bind bind)
{
    bind(stmt);
    const int rc = sqlite3_step(stmt);
    const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    if (!ok)
        qCWarning(lcDefaults, "write failed: %s", sqlite3_errmsg(db));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

void bindKey(sqlite3_stmt *stmt, const QByteArray &key)
{
    sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
}

void bindBlob(sqlite3_stmt *stmt, int index, const QByteArray &bytes)
{
    sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
}

// Room left between neighbouring parts, so parts can be inserted between them without
// renumbering the rest.
constexpr qint64 partGap = qint64(1) << 20;
constexpr qint64 lastPartSeq = qint64(1) << 62;

bool samePart(const QByteArray &a, const QByteArray &b)
{
    // Unchanged parts are usually the very same shared buffer.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

bool DefaultsStore::upsert(const QString &key, Type type, const QByteArray &bytes, bool parted)
{
    const QByteArray k = key.toUtf8();
    if (!parted && !run(m_db, m_deleteParts, [&](sqlite3_stmt *st) { bindKey(st, k); }))
        return false;
    return run(m_db, m_upsert, [&](sqlite3_stmt *st) {
        bindKey(st, k);
        sqlite3_bind_int(st, 2, int(type));
        bindBlob(st, 3, bytes);
        sqlite3_bind_int(st, 4, parted ? 1 : 0);
    });
}

// Starts a write transaction, first reopening the file for writing if the store could
// not write before (a folder that became writable, space that was freed). Texts and
// booleans still pending go into the same transaction.
bool DefaultsStore::beginWrite(const QStringList &keys)
{
    waitForOffThreadWrite();
    if (m_newerLayout) {
        setFailure(Failure::NewerLayout);
        return false;
    }
    if (m_writable && !fileStillInPlace())
        reopenAfterReplacement();
    if (!m_writable && !isInMemory(m_path)) {
        const int rc = connect(Access::ReadWrite);
        if (rc != SQLITE_OK) {
            // Keep reading what can be read while writing stays impossible.
            connectForReading();
            setFailureFromCode(rc);
        }
        if (!m_writable)
            return false;
        findOutdatedAfterStaleView();
    }
    if (!m_upsert)
        return false;
    for (const QString &key : keys) {
        if (m_outdated.contains(key)) {
            // Nothing is known of what is stored under it now: writing would lose it.
            qCWarning(lcDefaults, "\"%s\" is not written before it is read again", qPrintable(key));
            return false;
        }
    }
    const int rc = execCode("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        setFailureFromCode(rc);
        return false;
    }
    for (const Write &w : std::as_const(m_pending)) {
        if (!upsert(w.key, w.type, w.bytes, false)) {
            endWrite(false);
            return false;
        }
    }
    return true;
}

// Commits when `ok`, rolls back otherwise; true only when the transaction committed.
// What this store remembers about the file is dropped whenever it did not.
bool DefaultsStore::endWrite(bool ok)
{
    int rc = ok ? execCode("COMMIT") : sqlite3_errcode(m_db);
    if (rc != SQLITE_OK || !ok) {
        if (ok || rc == SQLITE_OK)
            rc = rc == SQLITE_OK ? SQLITE_ERROR : rc;
        // A failed COMMIT can leave the transaction open (a busy lock); a failed
        // statement leaves it open too. Either way nothing of it stays.
        if (!sqlite3_get_autocommit(m_db))
            execCode("ROLLBACK");
        m_smallCache.clear();
        m_parts.clear();
        setFailureFromCode(rc);
        return false;
    }
    const bool hadPending = !m_pending.isEmpty();
    m_pending.clear();
    rememberFileIds();
    setFailure(Failure::None);
    if (hadPending)
        emit writeStatusChanged();
    return true;
}

void DefaultsStore::noteCommitted(const QList<Write> &writes)
{
    for (const Write &w : writes) {
        if (w.type == Type::Data)
            m_readKeys.insert(w.key, QByteArray());
        m_parts.remove(w.key);
        if (w.type == Type::Data)
            m_smallCache.remove(w.key);
        else
            m_smallCache.insert(w.key, std::make_pair(w.type, w.bytes));
    }
}

namespace {

// The byte strings among `writes`: those that must have been read before they are written.
QStringList dataKeysOf(const QList<DefaultsStore::Write> &writes)
{
    QStringList keys;
    for (const DefaultsStore::Write &w : writes) {
        if (w.type == DefaultsStore::Type::Data)
            keys.append(w.key);
    }
    return keys;
}

} // namespace

bool DefaultsStore::write(const QList<Write> &writes)
{
    bool ok = beginWrite(dataKeysOf(writes));
    if (ok) {
        for (const Write &w : writes) {
            ok = upsert(w.key, w.type, w.bytes, false);
            if (!ok)
                break;
        }
        ok = endWrite(ok);
    }
    if (!ok) {
        // A text or boolean stays in force for this run and is written with the next
        // transaction; a byte string is its owner's to keep and retry.
        bool keptSmall = false;
        for (const Write &w : writes) {
            if (w.type != Type::Text && w.type != Type::Bool)
                continue;
            m_pending.removeIf([&](const Write &p) { return p.key == w.key; });
            m_pending.append(w);
            m_smallCache.insert(w.key, std::make_pair(w.type, w.bytes));
            keptSmall = true;
        }
        if (keptSmall) {
            emit writeStatusChanged();
            for (const Write &w : writes) {
                if (w.type == Type::Text || w.type == Type::Bool)
                    emit valueChanged(w.key);
            }
        }
        return false;
    }
    noteCommitted(writes);
    for (const Write &w : writes)
        emit valueChanged(w.key);
    return true;
}

bool DefaultsStore::retryPendingWrites()
{
    if (m_pending.isEmpty() && m_failure == Failure::None)
        return true;
    return write({});
}

bool DefaultsStore::writeAllParts(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf)
{
    const QByteArray k = key.toUtf8();
    if (!run(m_db, m_deleteParts, [&](sqlite3_stmt *st) { bindKey(st, k); }))
        return false;
    const qsizetype m = ids.size();
    for (qsizetype i = 0; i < m; ++i) {
        // The last part sits far off, so that appending before it (the common case: a list
        // growing at its end before its closing bracket) never runs out of room.
        ids[i] = i + 1 < m ? qint64(i) * partGap : std::max(qint64(i) * partGap, lastPartSeq);
        const QByteArray bytes = bytesOf(i);
        if (!run(m_db, m_insertPart, [&](sqlite3_stmt *st) {
                bindKey(st, k);
                sqlite3_bind_int64(st, 2, ids[i]);
                bindBlob(st, 3, bytes);
            }))
            return false;
    }
    return true;
}

// Keeps every stored part that the new list gives by id in the same order, and writes only
// the rest: between two kept parts, the stored parts no longer given are overwritten in
// place by the new ones, the surplus is deleted, and what is left over is inserted between
// the neighbours' ids. Falls back to writing every part when there is no room left to
// insert between two neighbours. One pass over the ids: a save costs no search per part.
bool DefaultsStore::writeChangedParts(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf)
{
    const QList<qint64> old = m_parts[key].seqs;
    const qsizetype n = old.size();
    const qsizetype m = ids.size();
    // Each run of new parts between two kept ones replaces the stored parts between them.
    struct Run
    {
        qsizetype newFrom, newTo; // new parts [newFrom, newTo)
        qsizetype oldFrom, oldTo; // stored parts [oldFrom, oldTo)
    };
    QList<Run> runs;
    qsizetype cursor = 0; // in `old`: past the last kept part
    qsizetype newFrom = 0;
    bool anyKept = false;
    for (qsizetype i = 0; i < m; ++i) {
        const qint64 id = ids[i];
        if (id < 0 || cursor >= n || id < old[cursor])
            continue;
        // Usually the very next stored part; else further on, or not stored (any more).
        qsizetype at = cursor;
        if (old[at] != id) {
            at = std::lower_bound(old.cbegin() + cursor, old.cend(), id) - old.cbegin();
            if (at >= n || old[at] != id)
                continue;
        }
        if (i > newFrom || at > cursor)
            runs.append({ newFrom, i, cursor, at });
        newFrom = i + 1;
        cursor = at + 1;
        anyKept = true;
    }
    if (!anyKept)
        return writeAllParts(key, ids, bytesOf);
    if (m > newFrom || n > cursor)
        runs.append({ newFrom, m, cursor, n });

    // Room for every insertion is checked before anything is written.
    const auto bounds = [&](const Run &r, qsizetype reused) {
        const qsizetype inserted = (r.newTo - r.newFrom) - reused;
        const qint64 low = reused > 0 ? old[r.oldFrom + reused - 1]
                         : r.oldFrom > 0 ? old[r.oldFrom - 1]
                                         : (r.oldTo < n ? old[r.oldTo] : 0) - partGap * (inserted + 1);
        const qint64 high = r.oldTo < n ? old[r.oldTo] : low + partGap * (inserted + 1);
        return std::make_pair(low, high);
    };
    for (const Run &r : std::as_const(runs)) {
        const qsizetype reused = std::min(r.newTo - r.newFrom, r.oldTo - r.oldFrom);
        const qsizetype inserted = (r.newTo - r.newFrom) - reused;
        const auto [low, high] = bounds(r, reused);
        if (inserted > 0 && high - low <= inserted)
            return writeAllParts(key, ids, bytesOf);
    }

    const QByteArray k = key.toUtf8();
    for (const Run &r : std::as_const(runs)) {
        const qsizetype reused = std::min(r.newTo - r.newFrom, r.oldTo - r.oldFrom);
        const qsizetype inserted = (r.newTo - r.newFrom) - reused;
        for (qsizetype j = r.oldFrom + reused; j < r.oldTo; ++j) {
            if (!run(m_db, m_deletePart, [&](sqlite3_stmt *st) {
                    bindKey(st, k);
                    sqlite3_bind_int64(st, 2, old[j]);
                }))
                return false;
        }
        for (qsizetype j = 0; j < reused; ++j) {
            const qint64 seq = old[r.oldFrom + j];
            const QByteArray bytes = bytesOf(r.newFrom + j);
            if (!run(m_db, m_updatePart, [&](sqlite3_stmt *st) {
                    bindKey(st, k);
                    sqlite3_bind_int64(st, 2, seq);
                    bindBlob(st, 3, bytes);
                }))
                return false;
            ids[r.newFrom + j] = seq;
        }
        // Evenly spaced when room is short; otherwise one gap apart, which keeps room free
        // after them for the next insertion at the same place.
        const auto [low, high] = bounds(r, reused);
        const bool roomy = (high - low) / (inserted + 1) > partGap;
        for (qsizetype j = 0; j < inserted; ++j) {
            const qint64 seq = roomy ? low + partGap * (j + 1) : low + (high - low) / (inserted + 1) * (j + 1);
            const QByteArray bytes = bytesOf(r.newFrom + reused + j);
            if (!run(m_db, m_insertPart, [&](sqlite3_stmt *st) {
                    bindKey(st, k);
                    sqlite3_bind_int64(st, 2, seq);
                    bindBlob(st, 3, bytes);
                }))
                return false;
            ids[r.newFrom + reused + j] = seq;
        }
    }
    return true;
}

bool DefaultsStore::setDataParts(const QString &key, const QList<QByteArray> &parts, const QList<Write> &alsoWrite)
{
    // Parts equal to those last written or read at the same place from the start or from
    // the end are given by id, the rest by their bytes.
    QList<qint64> ids(parts.size(), -1);
    const auto known = m_parts.constFind(key);
    if (known != m_parts.constEnd() && known->parts.size() == known->seqs.size()) {
        const QList<QByteArray> &last = known->parts;
        const qsizetype n = last.size();
        const qsizetype m = parts.size();
        qsizetype prefix = 0;
        for (; prefix < n && prefix < m && samePart(last[prefix], parts[prefix]); ++prefix)
            ids[prefix] = known->seqs[prefix];
        for (qsizetype suffix = 0;
             suffix < n - prefix && suffix < m - prefix && samePart(last[n - 1 - suffix], parts[m - 1 - suffix]);
             ++suffix)
            ids[m - 1 - suffix] = known->seqs[n - 1 - suffix];
    }
    if (!setDataParts(key, ids, [&](qsizetype i) { return parts[i]; }, alsoWrite))
        return false;
    m_parts[key].parts = parts;
    return true;
}

bool DefaultsStore::setDataParts(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf,
                                 const QList<Write> &alsoWrite)
{
    if (!beginWrite(QStringList { key } + dataKeysOf(alsoWrite)))
        return false;
    // The token stored beside the parts tells whether they are still the ones this store
    // last wrote or read; any other writer (another connection, a plain write) changes or
    // clears it.
    int rc = SQLITE_OK;
    const auto row = readRow(key.toUtf8(), &rc);
    const auto known = m_parts.constFind(key);
    const bool incremental = known != m_parts.constEnd() && row && row->parted && row->value == known->token;
    // Every write stores a new token, also an incremental one: another connection that
    // read these parts must not take them for its own after this write.
    const QByteArray token = QUuid::createUuid().toRfc4122();

    // A write that fails leaves `ids` half updated; it also forgets what is stored (in
    // endWrite), so the next write writes every part and asks for every part's bytes.
    bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
    ok = ok && (incremental ? writeChangedParts(key, ids, bytesOf) : writeAllParts(key, ids, bytesOf));
    ok = ok && upsert(key, Type::Data, token, true);
    for (const Write &w : alsoWrite) {
        if (!ok)
            break;
        ok = upsert(w.key, w.type, w.bytes, false);
    }
    if (!endWrite(ok))
        return false;
    noteCommitted(alsoWrite);
    m_readKeys.insert(key, QByteArray());
    m_smallCache.remove(key);
    m_parts.insert(key, Parts { token, {}, ids });
    for (const Write &w : alsoWrite)
        emit valueChanged(w.key);
    emit valueChanged(key);
    return true;
}

bool DefaultsStore::setDataPartsOffThread(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf,
                                          const QList<Write> &alsoWrite)
{
    waitForOffThreadWrite();
    if (!QCoreApplication::instance() || QThread::currentThread() != thread())
        return setDataParts(key, ids, bytesOf, alsoWrite);
    bool ok = false;
    {
        // The write's own signals would reach this thread's receivers while it still runs;
        // they are held back and sent below instead.
        const QSignalBlocker blocker(this);
        QEventLoop loop;
        m_offThreadWriter = std::thread([&] {
            ok = setDataParts(key, ids, bytesOf, alsoWrite);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Returns early when the application is told to quit; the write is waited for then.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        waitForOffThreadWrite();
    }
    emit writeStatusChanged();
    if (ok) {
        for (const Write &w : alsoWrite)
            emit valueChanged(w.key);
        emit valueChanged(key);
    }
    return ok;
}

void DefaultsStore::waitForOffThreadWrite() const
{
    if (!m_offThreadWriter.joinable() || QThread::currentThread() != thread())
        return;
    m_offThreadWriter.join();
    // A use of the store while the write ran (only from a nested event loop) sends its
    // own signals.
    const_cast<DefaultsStore *>(this)->blockSignals(false);
}

namespace {

// Reads the value of `key` kept in parts on `db`, in one read transaction so that the
// token and the parts are of one state of the file (see DefaultsStore::readParts()).
// `expectedToken`, when not null, must be the token found beside the parts.
DefaultsStore::PartsRead readPartsOn(sqlite3 *db, const QByteArray &key, const QByteArray *expectedToken,
                                     const DefaultsStore::PartBatch &consume, qsizetype batchBytes,
                                     QByteArray &token, QList<qint64> &ids, const DefaultsStore::PartCount &counted)
{
    using PartsRead = DefaultsStore::PartsRead;
    const auto warn = [&](int rc) {
        qCWarning(lcDefaults, "cannot read \"%s\": %s", key.constData(), sqlite3_errstr(rc));
        return PartsRead::Unreadable;
    };
    sqlite3_stmt *select = nullptr;
    sqlite3_stmt *selectParts = nullptr;
    int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return warn(rc);
    const auto finish = [&](PartsRead result) {
        sqlite3_finalize(select);
        sqlite3_finalize(selectParts);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return result;
    };
    rc = sqlite3_prepare_v2(db, partsLayoutOf(db).first ? selectRowSql : selectWholeRowSql, -1, &select, nullptr);
    if (rc != SQLITE_OK)
        return finish(warn(rc));
    sqlite3_bind_text(select, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    rc = sqlite3_step(select);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return finish(warn(rc));
    if (rc == SQLITE_DONE || sqlite3_column_int(select, 0) != int(DefaultsStore::Type::Data)
        || sqlite3_column_int(select, 2) == 0)
        return finish(PartsRead::NotParted);
    token = QByteArray(static_cast<const char *>(sqlite3_column_blob(select, 1)), sqlite3_column_bytes(select, 1));
    if (expectedToken && token != *expectedToken)
        return finish(PartsRead::NotParted);
    rc = sqlite3_prepare_v2(db, selectPartsSql, -1, &selectParts, nullptr);
    if (rc != SQLITE_OK)
        return finish(warn(rc));

    // Parts are copied into one buffer, used again for every batch, so that reading costs
    // no allocation per part and never holds the whole value.
    QByteArray buffer;
    buffer.reserve(batchBytes + batchBytes / 4);
    QList<qsizetype> ends;
    QList<qint64> batchIds;
    QList<QByteArrayView> views;
    const auto handOver = [&] {
        views.clear();
        qsizetype from = 0;
        for (qsizetype end : std::as_const(ends)) {
            views.append(QByteArrayView(buffer.constData() + from, end - from));
            from = end;
        }
        const bool go = consume(views, batchIds);
        ids.append(batchIds);
        batchIds.clear();
        ends.clear();
        buffer.resize(0);
        return go;
    };
    // The parts of this key, counted in the same read transaction: the whole table's count
    // (SQLite counts a table by its pages' cell counts, without reading a row) less the few
    // parts of the keys before and after this one.
    const auto count = [&] {
        sqlite3_stmt *stmt = nullptr;
        qsizetype parts = -1;
        if (sqlite3_prepare_v2(db,
                               "SELECT (SELECT count(*) FROM parts) - (SELECT count(*) FROM parts WHERE key < ?1)"
                               " - (SELECT count(*) FROM parts WHERE key > ?1)",
                               -1, &stmt, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key.constData(), int(key.size()), SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                parts = qsizetype(sqlite3_column_int64(stmt, 0));
        }
        sqlite3_finalize(stmt);
        if (parts >= 0) {
            ids.reserve(parts);
            counted(parts);
        }
    };
    bool toCount = bool(counted);
    sqlite3_bind_text(selectParts, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    while ((rc = sqlite3_step(selectParts)) == SQLITE_ROW) {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(selectParts, 1));
        const int size = sqlite3_column_bytes(selectParts, 1);
        batchIds.append(sqlite3_column_int64(selectParts, 0));
        buffer.append(blob, size);
        ends.append(buffer.size());
        if (buffer.size() >= batchBytes) {
            if (!handOver())
                return finish(PartsRead::Stopped);
            if (std::exchange(toCount, false))
                count();
        }
    }
    if (rc != SQLITE_DONE)
        return finish(warn(rc));
    if (!ends.isEmpty() && !handOver())
        return finish(PartsRead::Stopped);
    return finish(PartsRead::Read);
}

} // namespace

DefaultsStore::PartsRead DefaultsStore::readParts(const QString &key, const PartBatch &consume,
                                                  qsizetype batchBytes) const
{
    waitForOffThreadWrite();
    if (!m_select)
        return m_holdsNothing ? PartsRead::NotParted : PartsRead::Unreadable;
    QByteArray token;
    QList<qint64> ids;
    const PartsRead result = readPartsOn(m_db, key.toUtf8(), nullptr, consume, batchBytes, token, ids, {});
    // What is stored now is what the next write of these parts can build on.
    if (result == PartsRead::Read) {
        noteRead(key, Row { int(Type::Data), token, true });
        m_parts.insert(key, Parts { token, {}, std::move(ids) });
    }
    return result;
}

std::optional<QByteArray> DefaultsStore::partsToken(const QString &key) const
{
    waitForOffThreadWrite();
    if (!m_select || isInMemory(m_path))
        return std::nullopt;
    auto row = readRow(key.toUtf8());
    if (!row || !row->parted || row->type != int(Type::Data))
        return std::nullopt;
    return row->value;
}

DefaultsStore::PartsRead DefaultsStore::readPartsFromFile(const QString &path, const QString &key,
                                                          const QByteArray &token, const PartBatch &consume,
                                                          QList<qint64> &ids, qsizetype batchBytes,
                                                          const PartCount &counted)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    PartsRead result = PartsRead::Unreadable;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, openBusyTimeoutMs);
        QByteArray found;
        result = readPartsOn(db, key.toUtf8(), &token, consume, batchBytes, found, ids, counted);
    }
    sqlite3_close(db);
    return result;
}

void DefaultsStore::adoptParts(const QString &key, const QByteArray &token, const QList<qint64> &ids)
{
    noteRead(key, Row { int(Type::Data), token, true });
    m_parts.insert(key, Parts { token, {}, ids });
}

bool DefaultsStore::setData(const QString &key, const QByteArray &value)
{
    return write({ { key, Type::Data, value } });
}

bool DefaultsStore::setText(const QString &key, const QString &value)
{
    return write({ { key, Type::Text, value.toUtf8() } });
}

bool DefaultsStore::setBool(const QString &key, bool value)
{
    return write({ { key, Type::Bool, value ? QByteArrayLiteral("1") : QByteArrayLiteral("0") } });
}

QStringList DefaultsStore::keys() const
{
    waitForOffThreadWrite();
    QStringList result;
    if (!m_select)
        return result;
    sqlite3_stmt *stmt = prepare("SELECT key FROM defaults ORDER BY key");
    if (!stmt)
        return result;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        result << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}
