#include "defaultsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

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
        || !exec("CREATE TABLE IF NOT EXISTS defaults ("
                 "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value BLOB NOT NULL)"))
        return false;
    m_select = prepare("SELECT type, value FROM defaults WHERE key = ?1");
    m_upsert = prepare("INSERT INTO defaults(key, type, value) VALUES(?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    return m_select && m_upsert;
}

void DefaultsStore::close()
{
    sqlite3_finalize(m_select);
    sqlite3_finalize(m_upsert);
    m_select = m_upsert = nullptr;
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

std::optional<std::pair<DefaultsStore::Type, QByteArray>> DefaultsStore::raw(const QString &key) const
{
    if (!m_select)
        return std::nullopt;
    const QByteArray k = key.toUtf8();
    sqlite3_bind_text(m_select, 1, k.constData(), int(k.size()), SQLITE_STATIC);
    std::optional<std::pair<Type, QByteArray>> result;
    if (sqlite3_step(m_select) == SQLITE_ROW) {
        const int type = sqlite3_column_int(m_select, 0);
        const void *blob = sqlite3_column_blob(m_select, 1);
        const int size = sqlite3_column_bytes(m_select, 1);
        if (type >= 0 && type <= 2)
            result.emplace(Type(type), QByteArray(static_cast<const char *>(blob), size));
    }
    sqlite3_reset(m_select);
    sqlite3_clear_bindings(m_select);
    return result;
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

bool DefaultsStore::write(const QList<Write> &writes)
{
    if (!m_upsert)
        return false;
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    bool ok = true;
    for (const Write &w : writes) {
        const QByteArray k = w.key.toUtf8();
        sqlite3_bind_text(m_upsert, 1, k.constData(), int(k.size()), SQLITE_STATIC);
        sqlite3_bind_int(m_upsert, 2, int(w.type));
        sqlite3_bind_blob64(m_upsert, 3, w.bytes.constData(), sqlite3_uint64(w.bytes.size()), SQLITE_STATIC);
        ok = sqlite3_step(m_upsert) == SQLITE_DONE;
        if (!ok)
            qCWarning(lcDefaults, "cannot write %s: %s", qPrintable(w.key), sqlite3_errmsg(m_db));
        sqlite3_reset(m_upsert);
        sqlite3_clear_bindings(m_upsert);
        if (!ok)
            break;
    }
    if (!ok || !exec("COMMIT")) {
        exec("ROLLBACK");
        m_smallCache.clear();
        return false;
    }
    for (const Write &w : writes) {
        if (w.type == Type::Data)
            m_smallCache.remove(w.key);
        else
            m_smallCache.insert(w.key, std::make_pair(w.type, w.bytes));
    }
    for (const Write &w : writes)
        emit valueChanged(w.key);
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
