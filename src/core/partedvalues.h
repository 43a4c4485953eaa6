#pragma once

// Byte strings kept one item per part: a value's own row in the `defaults` table holds a
// token, and its bytes are the rows of the `parts` table under its key, in seq order.
// Reading the parts (through the store's connection or one of a reader's own, whole or in
// batches), writing only the parts that changed since this store last wrote or read them,
// and remembering per key which parts those were.

#include "defaultsstore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SqliteConnection;
class StoreFile;

class PartedValues
{
public:
    using PartsRead = DefaultsStore::PartsRead;

    // Works on `file`'s connection and statements.
    explicit PartedValues(StoreFile &file) : m_file(file) { }

    // What this store last wrote or read as parts of a key: each part's id (its seq,
    // ascending) and the token that was stored beside them; the token tells whether
    // another connection has written the key since, in which case every part is written
    // again. The parts' bytes are kept only when they were written or read as bytes.
    struct Known
    {
        QByteArray token;
        QList<QByteArray> parts; // empty, or one per seq
        QList<qint64> seqs;
    };
    void remember(const QString &key, Known known) { m_known.insert(key, std::move(known)); }
    // The bytes of the parts just written under `key`, one per seq remembered.
    void rememberBytes(const QString &key, const QList<QByteArray> &parts) { m_known[key].parts = parts; }
    void forget(const QString &key) { m_known.remove(key); }
    void forgetAll() { m_known.clear(); }
    // Whether the parts of `key` this store knows are those stored beside `token`.
    bool knows(const QString &key, const QByteArray &token) const;

    // One id per part of `parts`: for parts equal to those last written or read at the same
    // place from the start or from the end, that part's id; -1 for the rest.
    QList<qint64> idsOfUnchanged(const QString &key, const QList<QByteArray> &parts) const;

    // The parts of `key`, stored beside `token`, read through the store's connection and
    // remembered; nothing when they could not be read (`rc` then says why).
    std::optional<QList<QByteArray>> read(const QString &key, const QByteArray &token, int *rc);
    static QByteArray joined(const QList<QByteArray> &parts);

    // Writes the parts of `key` inside the store's open transaction (see
    // DefaultsStore::setDataParts()): only those not given by id when `incremental` (the
    // stored parts are those this store knows), else every part, numbered afresh. On
    // success `ids` holds each part's id as now stored.
    bool write(const QString &key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf, bool incremental);
    // Deletes every part of `key`, inside the store's open transaction.
    bool removeAll(QByteArrayView key);

    // Reads the value of `key` kept in parts on `db`, in one read transaction so that the
    // token and the parts are of one state of the file (see DefaultsStore::readParts()).
    // `expectedToken`, when not null, must be the token found beside the parts.
    static PartsRead readInBatches(const SqliteConnection &db, const QByteArray &key, const QByteArray *expectedToken,
                                   const DefaultsStore::PartBatch &consume, qsizetype batchBytes, QByteArray &token,
                                   QList<qint64> &ids, const DefaultsStore::PartCount &counted);

private:
    bool writeAll(const QByteArray &key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf);
    bool writeChanged(const QString &key, QList<qint64> &ids, const DefaultsStore::PartBytes &bytesOf);

    StoreFile &m_file;
    QHash<QString, Known> m_known;
};
