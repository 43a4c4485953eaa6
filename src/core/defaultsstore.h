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

// The per-application key-value store: byte strings, texts and booleans by key, in one
// SQLite table. Every write is one committed transaction (WAL, synchronous=FULL), so a
// value written is on disk before the call returns and the next read sees it.
// Reading a key that holds another type gives nothing; nothing is ever written by a read.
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

    QStringList keys() const;

signals:
    void valueChanged(const QString &key);

private:
    bool open();
    void close();
    sqlite3_stmt *prepare(const char *sql) const;
    bool exec(const char *sql) const;

    QString m_path;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_select = nullptr;
    sqlite3_stmt *m_upsert = nullptr;
    // Small values (texts, booleans) are read on every string lookup; keep them in memory.
    // Byte strings are large and read rarely, so they always come from the database.
    mutable QHash<QString, std::optional<std::pair<Type, QByteArray>>> m_smallCache;
};
