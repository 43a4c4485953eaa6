#include "defaultsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUuid>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDefaults, "plovi.defaults")

namespace {

std::unique_ptr<DefaultsStore> &standardInstance()
{
    static std::unique_ptr<DefaultsStore> instance;
    return instance;
}

QString &standardPathOverride()
{
    static QString path;
    return path;
}

constexpr qint64 journalSizeLimit = 64LL * 1024 * 1024;

} // namespace

DefaultsStore::DefaultsStore(const QString &path, QObject *parent) : QObject(parent), m_path(path)
{
    if (!open()) {
        qCWarning(lcDefaults, "cannot open the settings database at %s; keeping settings in memory for this run",
                  qPrintable(m_path));
        close();
        m_path = QStringLiteral(":memory:");
        open();
    }
}

DefaultsStore::~DefaultsStore()
{
    close();
}

QString DefaultsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/defaults.sqlite3");
}

DefaultsStore &DefaultsStore::standard()
{
    auto &instance = standardInstance();
    if (!instance) {
        const QString path = standardPathOverride().isEmpty() ? defaultPath() : standardPathOverride();
        instance = std::make_unique<DefaultsStore>(path);
    }
    return *instance;
}

void DefaultsStore::setStandardPath(const QString &path)
{
    standardPathOverride() = path;
    standardInstance().reset();
}

bool DefaultsStore::open()
{
    const bool inMemory = m_path.isEmpty() || m_path == QLatin1String(":memory:");
    if (!inMemory) {
        const QFileInfo info(m_path);
        if (!QDir().mkpath(info.absolutePath()))
            return false;
    }
    const QByteArray file = inMemory ? QByteArrayLiteral(":memory:") : QFile::encodeName(m_path);
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(m_db, 5000);
    // Page size has to be chosen before the table exists; WAL keeps a committed value
    // safe across a kill, synchronous=FULL makes each commit durable before it returns.
    const QByteArray limit = "PRAGMA journal_size_limit=" + QByteArray::number(journalSizeLimit);
    if (!exec("PRAGMA page_size=65536") || !exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL")
        || !exec("PRAGMA secure_delete=OFF") || !exec(limit.constData())
        || !exec("CREATE TABLE IF NOT EXISTS defaults (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                 "value BLOB NOT NULL, parted INTEGER NOT NULL DEFAULT 0)")
        || !migrate()
        // A parted value's bytes, in seq order; its row in `defaults` then holds a token.
        || !exec("CREATE TABLE IF NOT EXISTS parts (key TEXT NOT NULL, seq INTEGER NOT NULL, "
                 "bytes BLOB NOT NULL, PRIMARY KEY (key, seq)) WITHOUT ROWID")
        || !exec("PRAGMA user_version = 1"))
        return false;
    m_select = prepare("SELECT type, value, parted FROM defaults WHERE key = ?1");
    m_selectParts = prepare("SELECT bytes FROM parts WHERE key = ?1 ORDER BY seq");
    m_upsert = prepare("INSERT INTO defaults(key, type, value, parted) VALUES(?1, ?2, ?3, ?4) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value, "
                       "parted = excluded.parted");
    m_deleteParts = prepare("DELETE FROM parts WHERE key = ?1");
    m_deletePart = prepare("DELETE FROM parts WHERE key = ?1 AND seq = ?2");
    m_insertPart = prepare("INSERT INTO parts(key, seq, bytes) VALUES(?1, ?2, ?3)");
    m_updatePart = prepare("UPDATE parts SET bytes = ?3 WHERE key = ?1 AND seq = ?2");
    return m_select && m_selectParts && m_upsert && m_deleteParts && m_deletePart && m_insertPart && m_updatePart;
}

// Brings a file made by an earlier version up to the current layout. Version 0 files
// have a `defaults` table without the `parted` column (every value stored whole).
bool DefaultsStore::migrate()
{
    sqlite3_stmt *stmt = prepare("SELECT count(*) FROM pragma_table_info('defaults') WHERE name = 'parted'");
    if (!stmt)
        return false;
    const bool hasParted = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);
    return hasParted || exec("ALTER TABLE defaults ADD COLUMN parted INTEGER NOT NULL DEFAULT 0");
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

bool DefaultsStore::exec(const char *sql) const
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        qCWarning(lcDefaults, "%s failed: %s", sql, error ? error : "unknown error");
        sqlite3_free(error);
        return false;
    }
    return true;
}

std::optional<DefaultsStore::Row> DefaultsStore::readRow(const QByteArray &key) const
{
    std::optional<Row> row;
    sqlite3_bind_text(m_select, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    if (sqlite3_step(m_select) == SQLITE_ROW) {
        row.emplace(Row { sqlite3_column_int(m_select, 0),
                          QByteArray(static_cast<const char *>(sqlite3_column_blob(m_select, 1)),
                                     sqlite3_column_bytes(m_select, 1)),
                          sqlite3_column_int(m_select, 2) != 0 });
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return row;
}

std::optional<std::pair<DefaultsStore::Type, QByteArray>> DefaultsStore::raw(const QString &key) const
{
    if (!m_select)
        return std::nullopt;
    const QByteArray k = key.toUtf8();
    auto row = readRow(k);
    if (!row || row->type < 0 || row->type > 2)
        return std::nullopt;
    if (!row->parted)
        return std::make_pair(Type(row->type), std::move(row->value));
    // A parted value's own row holds only its token; the bytes are the parts in order.
    QByteArray bytes;
    sqlite3_bind_text(m_selectParts, 1, k.constData(), int(k.size()), SQLITE_STATIC);
    while (sqlite3_step(m_selectParts) == SQLITE_ROW) {
        bytes.append(static_cast<const char *>(sqlite3_column_blob(m_selectParts, 0)),
                     sqlite3_column_bytes(m_selectParts, 0));
    }
    sqlite3_reset(m_selectParts);
    sqlite3_clear_bindings(m_selectParts);
    return std::make_pair(Type(row->type), std::move(bytes));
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

void DefaultsStore::finishWrite(bool ok, const QList<Write> &writes)
{
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        m_smallCache.clear();
        m_parts.clear();
        return;
    }
    for (const Write &w : writes) {
        m_parts.remove(w.key);
        if (w.type == Type::Data)
            m_smallCache.remove(w.key);
        else
            m_smallCache.insert(w.key, std::make_pair(w.type, w.bytes));
    }
}

bool DefaultsStore::write(const QList<Write> &writes)
{
    if (!m_upsert || !exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = true;
    for (const Write &w : writes) {
        ok = upsert(w.key, w.type, w.bytes, false);
        if (!ok)
            break;
    }
    finishWrite(ok, writes);
    if (!ok)
        return false;
    for (const Write &w : writes)
        emit valueChanged(w.key);
    return true;
}

bool DefaultsStore::writeAllParts(const QString &key, const QList<QByteArray> &parts, QList<qint64> &seqs)
{
    const QByteArray k = key.toUtf8();
    if (!run(m_db, m_deleteParts, [&](sqlite3_stmt *st) { bindKey(st, k); }))
        return false;
    seqs.resize(parts.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The last part sits far off, so that appending before it (the common case: a list
        // growing at its end before its closing bracket) never runs out of room.
        seqs[i] = i + 1 < parts.size() ? qint64(i) * partGap : std::max(qint64(i) * partGap, lastPartSeq);
        if (!run(m_db, m_insertPart, [&](sqlite3_stmt *st) {
                bindKey(st, k);
                sqlite3_bind_int64(st, 2, seqs[i]);
                bindBlob(st, 3, parts[i]);
            }))
            return false;
    }
    return true;
}

// Rewrites only the run of parts between the longest common prefix and suffix of what was
// written last time and what is written now. Falls back to writing every part when there
// is no room left to insert between two neighbours.
bool DefaultsStore::writeChangedParts(const QString &key, const QList<QByteArray> &parts, QList<qint64> &seqs)
{
    const Parts &last = m_parts[key];
    const qsizetype n = last.parts.size();
    const qsizetype m = parts.size();
    qsizetype prefix = 0;
    while (prefix < n && prefix < m && samePart(last.parts[prefix], parts[prefix]))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < n - prefix && suffix < m - prefix && samePart(last.parts[n - 1 - suffix], parts[m - 1 - suffix]))
        ++suffix;
    const qsizetype oldMiddle = n - prefix - suffix;
    const qsizetype newMiddle = m - prefix - suffix;
    const qsizetype replaced = std::min(oldMiddle, newMiddle);
    const qsizetype inserted = newMiddle - replaced;

    // Seqs of the parts that stay around the insertion point.
    const qint64 low = prefix + replaced > 0 ? last.seqs[prefix + replaced - 1] : -partGap;
    const qint64 high = suffix > 0 ? last.seqs[n - suffix] : low + partGap * (inserted + 1);
    if (inserted > 0 && high - low <= inserted)
        return writeAllParts(key, parts, seqs);

    const QByteArray k = key.toUtf8();
    seqs = last.seqs.mid(0, prefix);
    for (qsizetype i = 0; i < replaced; ++i) {
        const qint64 seq = last.seqs[prefix + i];
        if (!run(m_db, m_updatePart, [&](sqlite3_stmt *st) {
                bindKey(st, k);
                sqlite3_bind_int64(st, 2, seq);
                bindBlob(st, 3, parts[prefix + i]);
            }))
            return false;
        seqs.append(seq);
    }
    for (qsizetype i = replaced; i < oldMiddle; ++i) {
        const qint64 seq = last.seqs[prefix + i];
        if (!run(m_db, m_deletePart, [&](sqlite3_stmt *st) {
                bindKey(st, k);
                sqlite3_bind_int64(st, 2, seq);
            }))
            return false;
    }
    // Evenly spaced when room is short; otherwise one gap apart, which keeps room free
    // after them for the next insertion at the same place.
    const bool roomy = (high - low) / (inserted + 1) > partGap;
    for (qsizetype i = 0; i < inserted; ++i) {
        const qint64 seq = roomy ? low + partGap * (i + 1) : low + (high - low) / (inserted + 1) * (i + 1);
        if (!run(m_db, m_insertPart, [&](sqlite3_stmt *st) {
                bindKey(st, k);
                sqlite3_bind_int64(st, 2, seq);
                bindBlob(st, 3, parts[prefix + replaced + i]);
            }))
            return false;
        seqs.append(seq);
    }
    seqs.append(last.seqs.mid(n - suffix));
    return true;
}

bool DefaultsStore::setDataParts(const QString &key, const QList<QByteArray> &parts, const QList<Write> &alsoWrite)
{
    if (!m_upsert || !exec("BEGIN IMMEDIATE"))
        return false;
    // The token stored beside the parts tells whether they are still the ones this store
    // wrote; any other writer (another connection, a plain write) changes or clears it.
    const auto row = readRow(key.toUtf8());
    const auto known = m_parts.constFind(key);
    const bool incremental = known != m_parts.constEnd() && row && row->parted && row->value == known->token;
    const QByteArray token = incremental ? known->token : QUuid::createUuid().toRfc4122();

    QList<qint64> seqs;
    bool ok = incremental ? writeChangedParts(key, parts, seqs) : writeAllParts(key, parts, seqs);
    ok = ok && upsert(key, Type::Data, token, true);
    for (const Write &w : alsoWrite) {
        if (!ok)
            break;
        ok = upsert(w.key, w.type, w.bytes, false);
    }
    finishWrite(ok, alsoWrite);
    if (!ok)
        return false;
    m_smallCache.remove(key);
    m_parts.insert(key, Parts { token, parts, seqs });
    for (const Write &w : alsoWrite)
        emit valueChanged(w.key);
    emit valueChanged(key);
    return true;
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
    QStringList result;
    sqlite3_stmt *stmt = prepare("SELECT key FROM defaults ORDER BY key");
    if (!stmt)
        return result;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        result << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}
