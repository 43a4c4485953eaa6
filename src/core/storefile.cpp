#include "storefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

constexpr qint64 journalSizeLimit = 64LL * 1024 * 1024;

bool isInMemoryPath(const QString &path)
{
    return path.isEmpty() || path == QLatin1String(":memory:");
}

// The first bytes of every SQLite database file.
constexpr char sqliteHeader[] = "SQLite format 3";

// A non-empty file that does not start like a database. (An empty file is a new database.)
bool isNotADatabase(const QString &path)
{
    const auto head = SqliteConnection::readHeadOfFile(path, int(sizeof sqliteHeader));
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

// Files up to this size are checked whole at every opening; it costs a few milliseconds.
constexpr qint64 fullCheckBytes = 4 * 1024 * 1024;

// Below this much free space a write cannot commit (a page and its WAL frame).
constexpr qint64 minimumFreeBytes = 2 * 65536 + 4096;

// Whether the file has the `parted` column and the `parts` table. A file of the first
// layout has neither until it is upgraded, which needs a file that can be written.
std::pair<bool, bool> partsLayoutOf(const SqliteConnection &db)
{
    return { db.integer("SELECT count(*) FROM pragma_table_info('defaults') WHERE name = 'parted'").value_or(0) > 0,
             db.integer("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'parts'").value_or(0) > 0 };
}

constexpr const char *selectRowSql = "SELECT type, value, parted FROM defaults WHERE key = ?1";
// In a file without the `parted` column every value is stored whole.
constexpr const char *selectWholeRowSql = "SELECT type, value, 0 FROM defaults WHERE key = ?1";
constexpr const char *selectPartsSql = "SELECT seq, bytes FROM parts WHERE key = ?1 ORDER BY seq";

} // namespace

StoreFile::StoreFile(const QString &path, std::function<void()> closed, std::function<void()> failureChanged)
    : m_path(path), m_closed(std::move(closed)), m_failureChanged(std::move(failureChanged))
{
}

StoreFile::~StoreFile()
{
    // Its owner is going too: nobody is left to tell.
    m_closed = nullptr;
    close();
}

bool StoreFile::isInMemory() const
{
    return isInMemoryPath(m_path);
}

// Never falls back to a store in memory: a store that cannot even be read reads as empty,
// reports its failure on every write and tries the file again then.
void StoreFile::open()
{
    if (isInMemory()) {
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
    if (!m_db.isOpen())
        m_holdsNothing = !QFile::exists(m_path);
    if (m_failure != Failure::None)
        qCWarning(lcDefaults, "the settings database at %s cannot be written now (%s)", qPrintable(m_path),
                  QMetaEnum::fromType<Failure>().valueToKey(int(m_failure)));
}

void StoreFile::connectForWriting()
{
    const int rc = connect(Access::ReadWrite);
    if (rc != SQLITE_OK) {
        // Keep reading what can be read while writing stays impossible.
        connectForReading();
        setFailureFromCode(rc);
    }
}

void StoreFile::reopenAfterReplacement()
{
    qCWarning(lcDefaults, "the settings database at %s was deleted or replaced by another program; the file now "
              "there is opened and written instead", qPrintable(m_path));
    m_fileReplaced = true;
    prepareFolder();
    connectForWriting();
}

// Makes the store's folder, for its owner alone, and takes away others' rights to the
// folder and to every file of the store already there (the file, its WAL and index, and
// damaged files set aside). A folder shared by its nature (sticky, like /tmp) or the home
// folder itself is left as it is.
void StoreFile::prepareFolder()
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
int StoreFile::connectForReading()
{
    const int rc = connect(Access::ReadOnly);
    return rc == SQLITE_OK || isDamagedCode(rc) ? rc : connect(Access::Immutable);
}

// Opens one connection and makes it ready. Returns SQLITE_OK when values can be read;
// m_writable tells whether they can also be written. Anything that fails is left closed,
// except a connection that reads but cannot yet write (its failure is recorded).
int StoreFile::connect(Access access)
{
    close();
    m_newerLayout = false;
    const bool inMemory = isInMemory();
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
    int rc = m_db.open(file, flags);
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
    m_db.useExtendedCodes();
    m_db.setBusyTimeout(openBusyTimeoutMs);

    int version = 0;
    rc = checkContents(inMemory, version);
    if (rc != SQLITE_OK) {
        close();
        return rc;
    }

    // Per-connection settings; none of them writes to the file. WAL keeps a committed value
    // safe across a kill, synchronous=FULL makes each commit durable before it returns.
    const QByteArray limit = "PRAGMA journal_size_limit=" + QByteArray::number(journalSizeLimit);
    m_db.exec("PRAGMA synchronous=FULL");
    m_db.exec("PRAGMA secure_delete=OFF");
    m_db.exec(limit.constData());

    if (version > DefaultsStore::layoutVersion) {
        // Written by a newer version: read what can be read, never change it.
        m_newerLayout = true;
        m_writable = false;
        setFailure(Failure::NewerLayout);
        prepareStatements();
        return SQLITE_OK;
    }
    m_writable = access == Access::ReadWrite && !m_db.isReadOnly();
    if (m_writable && (version < DefaultsStore::layoutVersion || inMemory)) {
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
        SqliteStatement mode = m_db.prepare("PRAGMA journal_mode");
        if (mode && mode.step() == SQLITE_ROW && qstricmp(mode.columnText(0), "wal") != 0)
            m_db.exec("PRAGMA journal_mode=WAL");
    }
    m_db.setBusyTimeout(writeBusyTimeoutMs);
    rc = prepareStatements();
    if (rc != SQLITE_OK && version >= DefaultsStore::layoutVersion) {
        close();
        return rc;
    }
    if (m_writable && canRead())
        setFailure(Failure::None);
    else if (!m_writable && access == Access::ReadWrite && m_failure == Failure::None)
        setFailure(Failure::ReadOnly);
    rememberFileIds();
    return SQLITE_OK;
}

// Reads the layout version and whether the file holds anything, and checks the file.
// Reads only: opening writes nothing that is already there.
int StoreFile::checkContents(bool inMemory, int &version)
{
    int rc = SQLITE_OK;
    version = int(m_db.integer("PRAGMA user_version", &rc).value_or(0));
    if (rc == SQLITE_OK && version == 0) {
        const auto tables = m_db.integer("SELECT count(*) FROM sqlite_master", &rc);
        if (tables)
            m_holdsNothing = *tables == 0;
    }
    if (rc == SQLITE_OK && version > 0 && !inMemory) {
        // A file shorter than its header says has lost its end. A file that matches its
        // header has every page of its small table checked, and when it is small, all of
        // it; the pages of a large list are checked as they are read (SQLite reports a
        // damaged page then, and the list counts as unreadable: never written over), so
        // a large file opens without reading every page first.
        // The header is read through this connection's own handle (see readHeadOfFile()).
        const auto head = m_db.readHead(100);
        const FileShape shape = head ? fileShape(*head) : FileShape::Unknown;
        const char *check = shape == FileShape::Consistent && head->size > fullCheckBytes
            ? "PRAGMA quick_check(defaults)"
            : "PRAGMA quick_check(1)";
        if (shape == FileShape::Truncated)
            return SQLITE_CORRUPT;
        SqliteStatement stmt = m_db.prepare(check, &rc);
        if (rc == SQLITE_OK) {
            rc = stmt.step();
            if (rc == SQLITE_ROW) {
                const char *result = stmt.columnText(0);
                rc = result && qstrcmp(result, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
            }
        }
    }
    return rc;
}

// Notes which WAL and index the connection uses, once they exist (the file's own id is
// taken when it is opened).
void StoreFile::rememberFileIds()
{
    if (!m_db.isOpen() || isInMemory())
        return;
    for (int i = 0; i < 2; ++i) {
        const QString path = m_path + QLatin1String(companionSuffixes[i]);
        if (!m_fileIds[i + 1]) {
            makePrivate(path);
            m_fileIds[i + 1] = fileIdOf(path);
        }
    }
}

// Another program may have deleted or renamed them (a user's `rm`, a backup tool
// restoring an older copy); SQLite would go on writing into files nobody will read again.
bool StoreFile::stillInPlace() const
{
    if (!m_db.isOpen() || isInMemory())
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

// Makes the tables of a new file, or brings a file of the first layout (a `defaults` table
// without the `parted` column, every value stored whole) up to date, in one transaction.
int StoreFile::setUpSchema()
{
    int rc = SQLITE_OK;
    const bool hasTables = m_db.integer("SELECT count(*) FROM sqlite_master", &rc).value_or(0) > 0;
    if (rc != SQLITE_OK)
        return rc;
    // The page size has to be chosen before the first table exists.
    if (!hasTables && (rc = m_db.exec("PRAGMA page_size=65536")) != SQLITE_OK)
        return rc;
    if ((rc = m_db.exec("PRAGMA journal_mode=WAL")) != SQLITE_OK)
        return rc;
    if ((rc = m_db.exec("BEGIN IMMEDIATE")) != SQLITE_OK)
        return rc;
    rc = m_db.exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                   "value BLOB NOT NULL, parted INTEGER NOT NULL DEFAULT 0)");
    if (rc == SQLITE_OK) {
        bool hasParted = false;
        {
            // Gone before the table is altered.
            SqliteStatement stmt =
                m_db.prepare("SELECT count(*) FROM pragma_table_info('defaults') WHERE name = 'parted'", &rc);
            hasParted = rc == SQLITE_OK && stmt.step() == SQLITE_ROW && stmt.columnInt(0) > 0;
        }
        if (rc == SQLITE_OK && !hasParted)
            rc = m_db.exec("ALTER TABLE defaults ADD COLUMN parted INTEGER NOT NULL DEFAULT 0");
    }
    // A parted value's bytes, in seq order; its row in `defaults` then holds a token.
    if (rc == SQLITE_OK)
        rc = m_db.exec("CREATE TABLE IF NOT EXISTS parts (key TEXT NOT NULL, seq INTEGER NOT NULL, "
                       "bytes BLOB NOT NULL, PRIMARY KEY (key, seq)) WITHOUT ROWID");
    if (rc == SQLITE_OK)
        rc = m_db.exec(QByteArray("PRAGMA user_version = " + QByteArray::number(DefaultsStore::layoutVersion)).constData());
    if (rc == SQLITE_OK)
        rc = m_db.exec("COMMIT");
    if (rc != SQLITE_OK && m_db.inTransaction())
        m_db.exec("ROLLBACK");
    return rc;
}

// Every file that can be read is read: one of an older layout that cannot be upgraded
// here (a read-only file or folder) or of a newer one is read with what it has.
int StoreFile::prepareStatements()
{
    const auto [hasParted, hasParts] = partsLayoutOf(m_db);
    m_statements.select = m_db.prepareKept(hasParted ? selectRowSql : selectWholeRowSql);
    m_statements.selectParts = hasParts ? m_db.prepareKept(selectPartsSql) : SqliteStatement();
    if (!m_statements.select || (hasParts && !m_statements.selectParts)) {
        const int rc = m_db.errorCode();
        m_statements.select = SqliteStatement();
        m_statements.selectParts = SqliteStatement();
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    if (m_writable && (!hasParted || !hasParts)) {
        qCWarning(lcDefaults, "the settings database at %s lacks the tables for values in parts; it is only read",
                  qPrintable(m_path));
        m_writable = false;
    }
    if (!m_writable)
        return SQLITE_OK;
    m_statements.upsert = m_db.prepareKept("INSERT INTO defaults(key, type, value, parted) VALUES(?1, ?2, ?3, ?4) "
                                           "ON CONFLICT(key) DO UPDATE SET type = excluded.type, "
                                           "value = excluded.value, parted = excluded.parted");
    m_statements.remove = m_db.prepareKept("DELETE FROM defaults WHERE key = ?1");
    m_statements.deleteParts = m_db.prepareKept("DELETE FROM parts WHERE key = ?1");
    m_statements.deletePart = m_db.prepareKept("DELETE FROM parts WHERE key = ?1 AND seq = ?2");
    m_statements.insertPart = m_db.prepareKept("INSERT INTO parts(key, seq, bytes) VALUES(?1, ?2, ?3)");
    m_statements.updatePart = m_db.prepareKept("UPDATE parts SET bytes = ?3 WHERE key = ?1 AND seq = ?2");
    if (!m_statements.upsert || !m_statements.remove || !m_statements.deleteParts || !m_statements.deletePart || !m_statements.insertPart
        || !m_statements.updatePart) {
        m_writable = false;
        return m_db.errorCode();
    }
    return SQLITE_OK;
}

SqliteStatement StoreFile::prepareSelectRow(const SqliteConnection &db, int *rc)
{
    return db.prepare(partsLayoutOf(db).first ? selectRowSql : selectWholeRowSql, rc);
}

SqliteStatement StoreFile::prepareSelectParts(const SqliteConnection &db, int *rc)
{
    return db.prepare(selectPartsSql, rc);
}

std::optional<StoredRow> StoreFile::readRow(SqliteStatement &select, QByteArrayView key, int *rc)
{
    std::optional<StoredRow> row;
    select.bindText(1, key);
    const int step = select.step();
    if (step == SQLITE_ROW)
        row.emplace(StoredRow { select.columnInt(0), select.columnBlob(1).toByteArray(), select.columnInt(2) != 0 });
    select.reset();
    if (rc)
        *rc = step;
    return row;
}

// Renames a damaged file, with its WAL and shared-memory files, to a name beside it that
// says when it was found, so nothing in it is lost and a new store can start.
void StoreFile::moveAside()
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

void StoreFile::setFailure(Failure failure)
{
    if (m_failure == failure)
        return;
    m_failure = failure;
    if (m_failureChanged)
        m_failureChanged();
}

void StoreFile::setFailureFromCode(int rc)
{
    setFailure(failureOfCode(rc));
}

void StoreFile::close()
{
    // The statements go before the connection they were prepared on.
    m_statements = StoreStatements();
    m_db.close();
    m_writable = false;
    m_holdsNothing = false;
    m_ignoresWal = false;
    for (auto &id : m_fileIds)
        id.reset();
    if (m_closed)
        m_closed();
}
