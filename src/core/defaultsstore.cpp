#include "defaultsstore.h"

#include "partedvalues.h"
#include "sqliteconnection.h"
#include "storefile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QThread>
#include <QStandardPaths>
#include <QUuid>

#include <utility>

DefaultsStore::DefaultsStore(const QString &path, QObject *parent)
    : QObject(parent),
      m_path(path),
      m_file(std::make_unique<StoreFile>(
          path, [this] { forgetWhatWasRead(); }, [this] { emit writeStatusChanged(); })),
      m_parted(std::make_unique<PartedValues>(*m_file))
{
    m_file->open();
}

DefaultsStore::~DefaultsStore()
{
    waitForOffThreadWrite();
    m_file->close();
}

QString DefaultsStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/defaults.sqlite3");
}

namespace {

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

std::optional<StoredRow> readRowOf(StoreFile &file, const QString &key, int *rc = nullptr)
{
    return StoreFile::readRow(file.statements().select, key.toUtf8(), rc);
}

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

bool DefaultsStore::isOpen() const
{
    return m_file->canRead();
}

DefaultsStore::Failure DefaultsStore::failure() const
{
    return m_file->failure();
}

QString DefaultsStore::setAsidePath() const
{
    return m_file->setAsidePath();
}

bool DefaultsStore::isNewerLayout() const
{
    return m_file->isNewerLayout();
}

bool DefaultsStore::fileWasReplaced() const
{
    return m_file->wasReplaced();
}

void DefaultsStore::forgetWhatWasRead()
{
    if (m_parted)
        m_parted->forgetAll();
    m_smallCache.clear();
}

// The file was found deleted or replaced: opens the one at the path now, and has every
// byte string read from the old one read again before it is written over (its owner then
// writes what it holds, merged with what the file at the path has).
void DefaultsStore::reopenAfterReplacement()
{
    QStringList outdated = m_readKeys.keys();
    m_readKeys.clear();
    m_file->reopenAfterReplacement();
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
        const auto row = readRowOf(*m_file, it.key(), &rc);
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
void DefaultsStore::noteRead(const QString &key, const StoredRow *row) const
{
    if (row && row->type != int(Type::Data))
        return;
    m_outdated.remove(key);
    m_readKeys.insert(key, !m_file->ignoresWal() ? QByteArray()
                              : !row             ? absentFingerprint
                                                 : fingerprintOf(row->type, row->parted, row->value));
}

std::optional<DefaultsStore::Stored> DefaultsStore::stored(const QString &key, bool *readable, bool joinParts) const
{
    waitForOffThreadWrite();
    if (!m_file->canRead()) {
        if (readable)
            *readable = m_file->holdsNothing();
        return std::nullopt;
    }
    if (readable)
        *readable = true;
    int rc = SQLITE_OK;
    auto row = readRowOf(*m_file, key, &rc);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        qCWarning(lcDefaults, "cannot read \"%s\": %s", qPrintable(key), sqlite3_errstr(rc));
        if (readable)
            *readable = false;
        return std::nullopt;
    }
    noteRead(key, row ? &*row : nullptr);
    if (!row)
        return std::nullopt;
    if (!row->parted)
        return Stored { row->type, std::move(row->value) };
    if (!m_file->statements().selectParts) {
        // Marked as kept in parts in a file without the table of parts.
        qCWarning(lcDefaults, "cannot read \"%s\": its parts are missing", qPrintable(key));
        m_outdated.insert(key);
        if (readable)
            *readable = false;
        return std::nullopt;
    }
    // A parted value's own row holds only its token; the bytes are the parts in order.
    auto parts = m_parted->read(key, row->value, &rc);
    if (!parts) {
        qCWarning(lcDefaults, "cannot read \"%s\": %s", qPrintable(key), sqlite3_errstr(rc));
        if (readable)
            *readable = false;
        return std::nullopt;
    }
    QByteArray bytes = joinParts ? PartedValues::joined(*parts) : QByteArray();
    return Stored { row->type, std::move(bytes), std::move(*parts) };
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

bool DefaultsStore::upsert(const QString &key, Type type, const QByteArray &bytes, bool parted)
{
    const QByteArray k = key.toUtf8();
    if (!parted && !m_parted->removeAll(k))
        return false;
    return m_file->statements().upsert.run([&](SqliteStatement &st) {
        st.bindText(1, k);
        st.bindInt(2, int(type));
        st.bindBlob(3, bytes);
        st.bindInt(4, parted ? 1 : 0);
    });
}

bool DefaultsStore::apply(const Write &w)
{
    if (!w.remove)
        return upsert(w.key, w.type, w.bytes, false);
    const QByteArray k = w.key.toUtf8();
    if (!m_parted->removeAll(k))
        return false;
    return m_file->statements().remove.run([&](SqliteStatement &st) { st.bindText(1, k); });
}

// Starts a write transaction, first reopening the file for writing if the store could
// not write before (a folder that became writable, space that was freed). Texts and
// booleans still pending go into the same transaction.
bool DefaultsStore::beginWrite(const QStringList &keys)
{
    waitForOffThreadWrite();
    if (m_file->isNewerLayout()) {
        m_file->setFailure(Failure::NewerLayout);
        return false;
    }
    if (m_file->isWritable() && !m_file->stillInPlace())
        reopenAfterReplacement();
    if (!m_file->isWritable() && !m_file->isInMemory()) {
        m_file->connectForWriting();
        if (!m_file->isWritable())
            return false;
        findOutdatedAfterStaleView();
    }
    if (!m_file->statements().upsert)
        return false;
    for (const QString &key : keys) {
        if (m_outdated.contains(key)) {
            // Nothing is known of what is stored under it now: writing would lose it.
            qCWarning(lcDefaults, "\"%s\" is not written before it is read again", qPrintable(key));
            return false;
        }
    }
    const int rc = m_file->connection().exec("BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        m_file->setFailureFromCode(rc);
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
    const SqliteConnection &db = m_file->connection();
    int rc = ok ? db.exec("COMMIT") : db.errorCode();
    if (rc != SQLITE_OK || !ok) {
        if (ok || rc == SQLITE_OK)
            rc = rc == SQLITE_OK ? SQLITE_ERROR : rc;
        // A failed COMMIT can leave the transaction open (a busy lock); a failed
        // statement leaves it open too. Either way nothing of it stays.
        if (db.inTransaction())
            db.exec("ROLLBACK");
        forgetWhatWasRead();
        m_file->setFailureFromCode(rc);
        return false;
    }
    const bool hadPending = !m_pending.isEmpty();
    m_pending.clear();
    m_file->rememberFileIds();
    m_file->setFailure(Failure::None);
    if (hadPending)
        emit writeStatusChanged();
    return true;
}

void DefaultsStore::noteCommitted(const QList<Write> &writes)
{
    for (const Write &w : writes) {
        if (w.type == Type::Data)
            m_readKeys.insert(w.key, QByteArray());
        m_parted->forget(w.key);
        if (w.type == Type::Data || w.remove)
            m_smallCache.remove(w.key);
        else
            m_smallCache.insert(w.key, std::make_pair(w.type, w.bytes));
    }
}

bool DefaultsStore::write(const QList<Write> &writes)
{
    bool ok = beginWrite(dataKeysOf(writes));
    if (ok) {
        for (const Write &w : writes) {
            ok = apply(w);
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
    if (m_pending.isEmpty() && m_file->failure() == Failure::None)
        return true;
    return write({});
}

bool DefaultsStore::setDataParts(const QString &key, const QList<QByteArray> &parts, const QList<Write> &alsoWrite)
{
    // Parts equal to those last written or read at the same place from the start or from
    // the end are given by id, the rest by their bytes.
    QList<qint64> ids = m_parted->idsOfUnchanged(key, parts);
    if (!setDataParts(key, ids, [&](qsizetype i) { return parts[i]; }, alsoWrite))
        return false;
    m_parted->rememberBytes(key, parts);
    return true;
}

bool DefaultsStore::setDataParts(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf,
                                 const QList<Write> &alsoWrite)
{
    return setDataParts(QList<PartedWrite> { { key, &ids, bytesOf } }, alsoWrite);
}

bool DefaultsStore::setDataParts(const QList<PartedWrite> &values, const QList<Write> &alsoWrite)
{
    QStringList keys = dataKeysOf(alsoWrite);
    for (const PartedWrite &v : values)
        keys.prepend(v.key);
    if (!beginWrite(keys))
        return false;
    // Every write stores a new token, also an incremental one: another connection that
    // read these parts must not take them for its own after this write.
    QList<QByteArray> tokens;
    bool ok = true;
    for (const PartedWrite &v : values) {
        // The token stored beside the parts tells whether they are still the ones this store
        // last wrote or read; any other writer (another connection, a plain write) changes or
        // clears it.
        int rc = SQLITE_OK;
        const auto row = readRowOf(*m_file, v.key, &rc);
        const bool incremental = row && row->parted && m_parted->knows(v.key, row->value);
        const QByteArray token = QUuid::createUuid().toRfc4122();
        tokens.append(token);
        // A write that fails leaves `ids` half updated; it also forgets what is stored (in
        // endWrite), so the next write writes every part and asks for every part's bytes.
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        ok = ok && m_parted->write(v.key, *v.ids, v.bytesOf, incremental);
        ok = ok && upsert(v.key, Type::Data, token, true);
        if (!ok)
            break;
    }
    for (const Write &w : alsoWrite) {
        if (!ok)
            break;
        ok = apply(w);
    }
    if (!endWrite(ok))
        return false;
    noteCommitted(alsoWrite);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const PartedWrite &v = values[i];
        m_readKeys.insert(v.key, QByteArray());
        m_smallCache.remove(v.key);
        m_parted->remember(v.key, PartedValues::Known { tokens[i], {}, *v.ids });
    }
    for (const Write &w : alsoWrite)
        emit valueChanged(w.key);
    for (const PartedWrite &v : values)
        emit valueChanged(v.key);
    return true;
}

bool DefaultsStore::setDataPartsOffThread(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf,
                                          const QList<Write> &alsoWrite)
{
    return setDataPartsOffThread(QList<PartedWrite> { { key, &ids, bytesOf } }, alsoWrite);
}

bool DefaultsStore::setDataPartsOffThread(const QList<PartedWrite> &values, const QList<Write> &alsoWrite)
{
    waitForOffThreadWrite();
    if (!QCoreApplication::instance() || QThread::currentThread() != thread())
        return setDataParts(values, alsoWrite);
    bool ok = false;
    {
        // The write's own signals would reach this thread's receivers while it still runs;
        // they are held back and sent below instead.
        const QSignalBlocker blocker(this);
        QEventLoop loop;
        m_offThreadWriter = std::thread([&] {
            ok = setDataParts(values, alsoWrite);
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
        for (const PartedWrite &v : values)
            emit valueChanged(v.key);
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

DefaultsStore::PartsRead DefaultsStore::readParts(const QString &key, const PartBatch &consume,
                                                  qsizetype batchBytes) const
{
    waitForOffThreadWrite();
    if (!m_file->canRead())
        return m_file->holdsNothing() ? PartsRead::NotParted : PartsRead::Unreadable;
    QByteArray token;
    QList<qint64> ids;
    const PartsRead result =
        PartedValues::readInBatches(m_file->connection(), key.toUtf8(), nullptr, consume, batchBytes, token, ids, {});
    // What is stored now is what the next write of these parts can build on.
    if (result == PartsRead::Read) {
        const StoredRow row { int(Type::Data), token, true };
        noteRead(key, &row);
        m_parted->remember(key, PartedValues::Known { token, {}, std::move(ids) });
    }
    return result;
}

std::optional<QByteArray> DefaultsStore::partsToken(const QString &key) const
{
    waitForOffThreadWrite();
    if (!m_file->canRead() || m_file->isInMemory())
        return std::nullopt;
    auto row = readRowOf(*m_file, key);
    if (!row || !row->parted || row->type != int(Type::Data))
        return std::nullopt;
    return row->value;
}

DefaultsStore::PartsRead DefaultsStore::readPartsFromFile(const QString &path, const QString &key,
                                                          const QByteArray &token, const PartBatch &consume,
                                                          QList<qint64> &ids, qsizetype batchBytes,
                                                          const PartCount &counted)
{
    SqliteConnection db;
    if (db.open(QFile::encodeName(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return PartsRead::Unreadable;
    db.setBusyTimeout(StoreFile::openBusyTimeoutMs);
    QByteArray found;
    return PartedValues::readInBatches(db, key.toUtf8(), &token, consume, batchBytes, found, ids, counted);
}

void DefaultsStore::adoptParts(const QString &key, const QByteArray &token, const QList<qint64> &ids)
{
    const StoredRow row { int(Type::Data), token, true };
    noteRead(key, &row);
    m_parted->remember(key, PartedValues::Known { token, {}, ids });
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

namespace {

// The keys of the `defaults` table that start with `prefix`, in order, through its key index:
// every key that starts with the prefix sorts from the prefix itself up to, not including,
// the prefix with its last byte one higher.
QStringList keysWithPrefix(const SqliteConnection &db, const QString &prefix, bool kept)
{
    QStringList result;
    const QByteArray from = prefix.toUtf8();
    QByteArray to = from;
    while (!to.isEmpty() && quint8(to.back()) == 0xff)
        to.chop(1);
    if (!to.isEmpty())
        to.back() = char(quint8(to.back()) + 1);
    const char *sql = to.isEmpty() ? "SELECT key FROM defaults WHERE key >= ?1 ORDER BY key"
                                   : "SELECT key FROM defaults WHERE key >= ?1 AND key < ?2 ORDER BY key";
    SqliteStatement stmt = kept ? db.prepareKept(sql) : db.prepare(sql);
    if (!stmt)
        return result;
    stmt.bindText(1, from);
    if (!to.isEmpty())
        stmt.bindText(2, to);
    while (stmt.step() == SQLITE_ROW)
        result << QString::fromUtf8(stmt.columnText(0));
    return result;
}

} // namespace

QStringList DefaultsStore::keys(const QString &prefix) const
{
    waitForOffThreadWrite();
    if (!m_file->canRead())
        return {};
    return keysWithPrefix(m_file->connection(), prefix, true);
}

std::optional<QStringList> DefaultsStore::keysFromFile(const QString &path, const QString &prefix)
{
    SqliteConnection db;
    if (db.open(QFile::encodeName(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return std::nullopt;
    db.setBusyTimeout(StoreFile::openBusyTimeoutMs);
    return keysWithPrefix(db, prefix, false);
}

std::optional<QHash<QString, DefaultsStore::Stored>> DefaultsStore::valuesFromFile(const QString &path,
                                                                                   const QStringList &keys,
                                                                                   const QString &prefix)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    SqliteConnection db;
    if (db.open(QFile::encodeName(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
        return std::nullopt;
    db.setBusyTimeout(StoreFile::openBusyTimeoutMs);
    // One read transaction: every value as of the same commit.
    if (db.exec("BEGIN") != SQLITE_OK)
        return std::nullopt;
    SqliteStatement row = db.prepare("SELECT type, value, parted FROM defaults WHERE key = ?1");
    SqliteStatement parts = db.prepare("SELECT bytes FROM parts WHERE key = ?1 ORDER BY seq");
    if (!row || !parts) {
        db.execQuietly("ROLLBACK");
        return std::nullopt;
    }
    QStringList wanted = keys;
    if (!prefix.isEmpty())
        wanted += keysWithPrefix(db, prefix, false);
    QHash<QString, Stored> values;
    bool ok = true;
    for (const QString &key : std::as_const(wanted)) {
        const QByteArray keyBytes = key.toUtf8();
        row.bindText(1, keyBytes);
        const int rc = row.step();
        if (rc == SQLITE_ROW) {
            Stored stored { row.columnInt(0), row.columnBlob(1).toByteArray(), {} };
            if (row.columnInt(2) != 0) {
                stored.bytes.clear();
                parts.bindText(1, keyBytes);
                int prc;
                while ((prc = parts.step()) == SQLITE_ROW)
                    stored.bytes += parts.columnBlob(0);
                ok = ok && prc == SQLITE_DONE;
                parts.reset();
            }
            values.insert(key, std::move(stored));
        } else if (rc != SQLITE_DONE) {
            ok = false;
        }
        row.reset();
        if (!ok)
            break;
    }
    db.execQuietly("ROLLBACK");
    if (!ok)
        return std::nullopt;
    return values;
}

QStringList DefaultsStore::keys() const
{
    waitForOffThreadWrite();
    QStringList result;
    if (!m_file->canRead())
        return result;
    SqliteStatement stmt = m_file->connection().prepareKept("SELECT key FROM defaults ORDER BY key");
    if (!stmt)
        return result;
    while (stmt.step() == SQLITE_ROW)
        result << QString::fromUtf8(stmt.columnText(0));
    return result;
}
