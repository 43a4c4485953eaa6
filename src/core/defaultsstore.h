#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The per-application key-value store: byte strings, texts and booleans by key, in SQLite.
// Every write is one committed transaction (WAL, synchronous=FULL), so a value written is
// on disk before the call returns and the next read sees it. Reading a key that holds
// another type gives nothing; nothing is ever written by a read.
//
// A large byte string can be written as consecutive parts (setDataParts); it reads back as
// their concatenation, exactly like any other byte string, but a later write of the same
// key rewrites only the parts that changed, so the cost of a save follows the size of the
// change rather than the size of the value.
class DefaultsStore : public QObject
{
    Q_OBJECT

public:
    enum class Type { Data = 0, Text = 1, Bool = 2 };

    // Opens (or creates) the store at `path`. An empty path or ":memory:" keeps it in memory.
    explicit DefaultsStore(const QString &path, QObject *parent = nullptr);
    ~DefaultsStore() override;

    // The application's store, in the app data location unless setStandardPath() chose
    // another file before (tests point it at a temporary file).
    static DefaultsStore &standard();
    static void setStandardPath(const QString &path);
    static QString defaultPath();

    QString path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }

    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QString> text(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    // The raw value with its type, whatever it is.
    std::optional<std::pair<Type, QByteArray>> raw(const QString &key) const;

    bool setData(const QString &key, const QByteArray &value);
    bool setText(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);

    // Several writes in one committed transaction (all or nothing).
    struct Write
    {
        QString key;
        Type type;
        QByteArray bytes;
    };
    bool write(const QList<Write> &writes);

    // Writes the concatenation of `parts` under `key` as a byte string, together with
    // `alsoWrite`, in one transaction. Parts equal to those this store last wrote under the
    // key (same order, compared by content) are not written again.
    bool setDataParts(const QString &key, const QList<QByteArray> &parts, const QList<Write> &alsoWrite = {});

    QStringList keys() const;

signals:
    void valueChanged(const QString &key);

private:
    // One row of the `defaults` table; for a parted value `value` is its token.
    struct Row
    {
        int type;
        QByteArray value;
        bool parted;
    };
    std::optional<Row> readRow(const QByteArray &key) const;
    bool open();
    bool migrate();
    void close();
    sqlite3_stmt *prepare(const char *sql) const;
    bool exec(const char *sql) const;
    bool upsert(const QString &key, Type type, const QByteArray &bytes, bool parted);
    bool writeAllParts(const QString &key, const QList<QByteArray> &parts, QList<qint64> &seqs);
    bool writeChangedParts(const QString &key, const QList<QByteArray> &parts, QList<qint64> &seqs);
    void finishWrite(bool ok, const QList<Write> &writes);

    QString m_path;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    sqlite3_stmt *m_selectParts = nullptr;
    sqlite3_stmt *m_upsert = nullptr;
    sqlite3_stmt *m_deleteParts = nullptr;
    sqlite3_stmt *m_deletePart = nullptr;
    sqlite3_stmt *m_insertPart = nullptr;
    sqlite3_stmt *m_updatePart = nullptr;
    // What this store last wrote as parts, per key, with each part's position key and the
    // token that was stored beside it; the token tells whether another connection has
    // written the key since, in which case every part is written again.
    struct Parts
    {
        QByteArray token;
        QList<QByteArray> parts;
        QList<qint64> seqs;
    };
    QHash<QString, Parts> m_parts;
    // Small values (texts, booleans) are read on every string lookup; keep them in memory.
    // Byte strings are large and read rarely, so they always come from the database.
    mutable QHash<QString, std::optional<std::pair<Type, QByteArray>>> m_smallCache;
};
