#include "partedvalues.h"

#include "partplan.h"
#include "sqliteconnection.h"
#include "storefile.h"

#include <utility>

namespace {

// The one reader of parts: steps `selectParts` over the parts of `key` in seq order and
// hands each part's seq and bytes (valid during the call only) to `part` until it returns
// false. Returns the code of the last step: SQLITE_DONE once every part was handed over.
template <typename Part>
int forEachPart(SqliteStatement &selectParts, QByteArrayView key, Part &&part)
{
    selectParts.bindText(1, key);
    int rc;
    while ((rc = selectParts.step()) == SQLITE_ROW) {
        if (!part(selectParts.columnInt64(0), selectParts.columnBlob(1)))
            break;
    }
    selectParts.reset();
    return rc;
}

bool samePart(const QByteArray &a, const QByteArray &b)
{
    // Unchanged parts are usually the very same shared buffer.
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

} // namespace

bool PartedValues::knows(const QString &key, const QByteArray &token) const
{
    const auto known = m_known.constFind(key);
    return known != m_known.constEnd() && token == known->token;
}

QList<qint64> PartedValues::idsOfUnchanged(const QString &key, const QList<QByteArray> &parts) const
{
    QList<qint64> ids(parts.size(), -1);
    const auto known = m_known.constFind(key);
    if (known != m_known.constEnd() && known->parts.size() == known->seqs.size()) {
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
    return ids;
}

std::optional<QList<QByteArray>> PartedValues::read(const QString &key, const QByteArray &token, int *rc)
{
    Known read { token, {}, {} };
    // Separators between elements are the most common parts: one shared copy serves them all.
    const QByteArray comma(",");
    const QByteArray k = key.toUtf8();
    const int step = forEachPart(m_file.statements().selectParts, k, [&](qint64 seq, QByteArrayView bytes) {
        read.seqs.append(seq);
        read.parts.append(bytes.size() == 1 && bytes[0] == ',' ? comma : bytes.toByteArray());
        return true;
    });
    if (rc)
        *rc = step;
    if (step != SQLITE_DONE)
        return std::nullopt;
    // What is stored now is what the next write of these parts can build on.
    QList<QByteArray> parts = read.parts;
    m_known.insert(key, std::move(read));
    return parts;
}

QByteArray PartedValues::joined(const QList<QByteArray> &parts)
{
    qsizetype total = 0;
    for (const QByteArray &part : parts)
        total += part.size();
    QByteArray bytes;
    bytes.reserve(total);
    for (const QByteArray &part : parts)
        bytes.append(part);
    return bytes;
}

bool PartedValues::removeAll(QByteArrayView key)
{
    return m_file.statements().deleteParts.run([&](SqliteStatement &st) { st.bindText(1, key); });
}

bool PartedValues::write(const QString &key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf,
                         bool incremental)
{
    return incremental ? writeChanged(key, ids, bytesOf) : writeAll(key.toUtf8(), ids, bytesOf);
}

bool PartedValues::writeAll(const QByteArray &key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf)
{
    if (!removeAll(key))
        return false;
    StoreStatements &statements = m_file.statements();
    const qsizetype m = ids.size();
    for (qsizetype i = 0; i < m; ++i) {
        ids[i] = PartPlan::freshSeq(i, m);
        const QByteArray bytes = bytesOf(i);
        if (!statements.insertPart.run([&](SqliteStatement &st) {
                st.bindText(1, key);
                st.bindInt64(2, ids[i]);
                st.bindBlob(3, bytes);
            }))
            return false;
    }
    return true;
}

// Keeps every stored part that the new list gives by id, and writes only the rest, as
// PartPlan::changes() plans it; writes every part afresh when it finds no room.
bool PartedValues::writeChanged(const QString &key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf)
{
    const QByteArray k = key.toUtf8();
    const auto steps = PartPlan::changes(m_known[key].seqs, ids);
    if (!steps)
        return writeAll(k, ids, bytesOf);
    StoreStatements &statements = m_file.statements();
    for (const PartPlan::Step &step : *steps) {
        if (step.kind == PartPlan::Step::Delete) {
            if (!statements.deletePart.run([&](SqliteStatement &st) {
                    st.bindText(1, k);
                    st.bindInt64(2, step.seq);
                }))
                return false;
            continue;
        }
        const QByteArray bytes = bytesOf(step.part);
        SqliteStatement &statement = step.kind == PartPlan::Step::Update ? statements.updatePart : statements.insertPart;
        if (!statement.run([&](SqliteStatement &st) {
                st.bindText(1, k);
                st.bindInt64(2, step.seq);
                st.bindBlob(3, bytes);
            }))
            return false;
        ids[step.part] = step.seq;
    }
    return true;
}

DefaultsStore::PartsRead PartedValues::readInBatches(const SqliteConnection &db, const QByteArray &key,
                                                     const QByteArray *expectedToken,
                                                     const DefaultsStore::PartBatch &consume, qsizetype batchBytes,
                                                     QByteArray &token, QList<qint64> &ids,
                                                     const DefaultsStore::PartCount &counted)
{
    const auto warn = [&](int rc) {
        qCWarning(lcDefaults, "cannot read \"%s\": %s", key.constData(), sqlite3_errstr(rc));
        return PartsRead::Unreadable;
    };
    int rc = db.execQuietly("BEGIN");
    if (rc != SQLITE_OK)
        return warn(rc);
    // The statements go before the read transaction ends.
    SqliteStatement select;
    SqliteStatement selectParts;
    const auto finish = [&](PartsRead result) {
        select = SqliteStatement();
        selectParts = SqliteStatement();
        db.execQuietly("COMMIT");
        return result;
    };
    select = StoreFile::prepareSelectRow(db, &rc);
    if (rc != SQLITE_OK)
        return finish(warn(rc));
    const auto row = StoreFile::readRow(select, key, &rc);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return finish(warn(rc));
    if (!row || row->type != int(DefaultsStore::Type::Data) || !row->parted)
        return finish(PartsRead::NotParted);
    token = row->value;
    if (expectedToken && token != *expectedToken)
        return finish(PartsRead::NotParted);
    selectParts = StoreFile::prepareSelectParts(db, &rc);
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
        SqliteStatement stmt = db.prepare("SELECT (SELECT count(*) FROM parts) - (SELECT count(*) FROM parts "
                                          "WHERE key < ?1) - (SELECT count(*) FROM parts WHERE key > ?1)");
        qsizetype parts = -1;
        if (stmt) {
            stmt.bindText(1, key);
            if (stmt.step() == SQLITE_ROW)
                parts = qsizetype(stmt.columnInt64(0));
        }
        if (parts >= 0) {
            ids.reserve(parts);
            counted(parts);
        }
    };
    bool toCount = bool(counted);
    bool stopped = false;
    rc = forEachPart(selectParts, key, [&](qint64 seq, QByteArrayView bytes) {
        batchIds.append(seq);
        buffer.append(bytes);
        ends.append(buffer.size());
        if (buffer.size() >= batchBytes) {
            if (!handOver())
                return !(stopped = true);
            if (std::exchange(toCount, false))
                count();
        }
        return true;
    });
    if (stopped)
        return finish(PartsRead::Stopped);
    if (rc != SQLITE_DONE)
        return finish(warn(rc));
    if (!ends.isEmpty() && !handOver())
        return finish(PartsRead::Stopped);
    return finish(PartsRead::Read);
}
