#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class PartedValues;
class StoreFile;
struct StoredRow;

// The per-application key-value store: byte strings, texts and booleans by key, in SQLite.
// Every write is one committed transaction (WAL, synchronous=FULL), so a value written is
// on disk before the call returns and the next read sees it. Reading a key that holds
// another type gives nothing; nothing is ever written by a read.
//
// A write reports failure whenever its transaction did not commit (disk full, file locked
// by another program, read-only folder, I/O error), and failure() says why. A text or
// boolean that could not be written stays in force for this run and is written with the
// next transaction, or by retryPendingWrites(). The store never silently swaps its file for
// another: a file that is not a database or fails SQLite's quick check is moved aside
// (setAsidePath()) and a new one is started; a file it cannot write is opened for reading;
// a file of a newer layout is opened read-only and never changed.
//
// A large byte string can be written as consecutive parts (setDataParts); it reads back as
// their concatenation, exactly like any other byte string, but a later write of the same
// key rewrites only the parts that changed, so the cost of a save follows the size of the
// change rather than the size of the value.
//
// The file itself (opening, checking, setting aside, privacy) is StoreFile's; values kept
// in parts are PartedValues'; this class holds the typed values, pending writes and
// transactions on top of them.
class DefaultsStore : public QObject
{
    Q_OBJECT

public:
    enum class Type { Data = 0, Text = 1, Bool = 2 };
    // Why the store cannot write right now; None while the last write committed.
    enum class Failure { None, Busy, Full, ReadOnly, IoError, NewerLayout };
    Q_ENUM(Failure)

    // The layout of the file this version writes; a file with a higher number is never changed.
    static constexpr int layoutVersion = 1;

    // Opens (or creates) the store at `path`. An empty path or ":memory:" keeps it in memory
    // (tests only: the application always has a file).
    explicit DefaultsStore(const QString &path, QObject *parent = nullptr);
    ~DefaultsStore() override;

    // Where the application keeps its store: in the app data location.
    static QString defaultPath();

    QString path() const { return m_path; }
    // Whether stored values can be read.
    bool isOpen() const;
    // Why writes fail at the moment, or None. Set by opening and by every write.
    Failure failure() const;
    // Where a damaged file found at opening was moved, or empty.
    QString setAsidePath() const;
    bool isNewerLayout() const;
    // Whether the file this store had open was found deleted or replaced by another
    // program; the store then opened the file now at its path and writes there.
    bool fileWasReplaced() const;

    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QString> text(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    // The raw value with its type, for the types this store knows.
    std::optional<std::pair<Type, QByteArray>> raw(const QString &key) const;

    // A stored row as it is, whatever its type code (also codes this version does not know).
    struct Stored
    {
        int type;
        QByteArray bytes;
        // For a byte string kept in parts: those parts, in order. Reading them also lets
        // the next setDataParts() of the key write only the parts that differ.
        QList<QByteArray> parts;
    };
    // Nothing when the key is absent. `readable` (when given) turns false when the value
    // could not be read at all (file locked, I/O error): absent and unreadable differ.
    // Without `joinParts`, a value kept in parts comes as its parts alone (`bytes` empty):
    // a caller that reads the parts one by one saves a copy of the whole value.
    std::optional<Stored> stored(const QString &key, bool *readable = nullptr, bool joinParts = true) const;

    bool setData(const QString &key, const QByteArray &value);
    bool setText(const QString &key, const QString &value);
    bool setBool(const QString &key, bool value);

    // Several writes in one committed transaction (all or nothing).
    struct Write
    {
        QString key;
        Type type; // any type code may be written back, also one this version does not know
        QByteArray bytes;
        // Removes the key (and its parts) instead of writing it.
        bool remove = false;

        static Write removal(const QString &key) { return Write { key, Type::Data, {}, true }; }
    };
    bool write(const QList<Write> &writes);

    // Writes the concatenation of `parts` under `key` as a byte string, together with
    // `alsoWrite`, in one transaction. Parts equal to those this store last wrote under the
    // key (same order, compared by content) are not written again.
    bool setDataParts(const QString &key, const QList<QByteArray> &parts, const QList<Write> &alsoWrite = {});

    // The bytes of part `index`, asked for when that part must be written.
    using PartBytes = std::function<QByteArray(qsizetype index)>;
    // The same write with parts given by id: `ids` holds one entry per part, the id this
    // store gave the part when it last read or wrote the key while the part is unchanged
    // since, else -1. Parts given by id are kept where they are stored, and `bytesOf` is
    // asked only for the others (and for all of them when another connection wrote the
    // key since, or the parts are renumbered), so a caller that keeps the ids needs no
    // part's bytes in memory. On success `ids` holds every part's id as now stored.
    bool setDataParts(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf,
                      const QList<Write> &alsoWrite = {});
    // The same for several keys in one transaction: each key's `ids` are updated as above.
    struct PartedWrite
    {
        QString key;
        QList<qint64> *ids;
        PartBytes bytesOf;
    };
    bool setDataParts(const QList<PartedWrite> &values, const QList<Write> &alsoWrite = {});

    // The same write, done on another thread while this one runs a local event loop that
    // handles everything but user input (the window keeps drawing); it returns once the
    // write has committed or failed, like setDataParts(). `bytesOf` is called on the other
    // thread, so it must read only what nothing changes meanwhile. Any other use of this
    // store from this thread meanwhile first waits for the write to end. Signals are sent
    // from this thread after it. Without a running application it is setDataParts().
    bool setDataPartsOffThread(const QString &key, QList<qint64> &ids, const PartBytes &bytesOf,
                               const QList<Write> &alsoWrite = {});
    bool setDataPartsOffThread(const QList<PartedWrite> &values, const QList<Write> &alsoWrite = {});

    // How readParts() ended.
    enum class PartsRead {
        Read, // every part was handed over
        Stopped, // `consume` returned false
        NotParted, // the key is absent or holds a value not kept in parts: use stored()
        Unreadable, // the value could not be read (file locked, I/O error)
    };
    // Reads a byte string kept in parts, in order, and hands the parts to `consume` in
    // batches of about `batchBytes` together with their ids; the views are valid during
    // the call only. Only the ids are remembered, so the next setDataParts() can refer to
    // unchanged parts by id while nobody keeps the whole value in memory.
    using PartBatch = std::function<bool(const QList<QByteArrayView> &parts, const QList<qint64> &ids)>;
    PartsRead readParts(const QString &key, const PartBatch &consume, qsizetype batchBytes = 4 << 20) const;

    // Reading a value kept in parts on another thread, from a connection of its own:
    // partsToken() names the value as stored now (nothing when the key holds no parts or
    // the store has no file); readPartsFromFile() reads it in batches on any thread, and
    // reads nothing (NotParted) unless the stored token is still that one, all ids going
    // to `ids`. `counted`, when given, is told how many parts the value has right after the
    // first batch was handed over (counting visits every page of the parts, so the first
    // batch does not wait for it), so that a reader can size its lists once before the rest
    // comes. It never writes or repairs anything. adoptParts() then tells this store
    // what was read, so that the next setDataParts() can give unchanged parts by id (the
    // token is checked again before that write builds on it).
    std::optional<QByteArray> partsToken(const QString &key) const;
    using PartCount = std::function<void(qsizetype parts)>;
    static PartsRead readPartsFromFile(const QString &path, const QString &key, const QByteArray &token,
                                       const PartBatch &consume, QList<qint64> &ids, qsizetype batchBytes = 4 << 20,
                                       const PartCount &counted = {});
    void adoptParts(const QString &key, const QByteArray &token, const QList<qint64> &ids);

    // Texts and booleans that are in force but not yet on disk.
    bool hasPendingWrites() const { return !m_pending.isEmpty(); }
    // Tries again to write what is pending (and to reopen the file for writing if needed).
    bool retryPendingWrites();

    QStringList keys() const;
    // The keys that start with `prefix`, in order, found through the key index alone.
    QStringList keys(const QString &prefix) const;
    // The same from a connection of its own to the file at `path`, on any thread; nothing
    // when the file cannot be opened.
    static std::optional<QStringList> keysFromFile(const QString &path, const QString &prefix);
    // The values under `keys`, and under every key that starts with `prefix` when it is not
    // empty, read from a connection of its own to the file at `path` (read-only: a copy of
    // the app that has the file open is not disturbed), as one consistent snapshot, parts
    // joined; on any thread. Absent keys are left out. Nothing when the file cannot be
    // opened or read.
    static std::optional<QHash<QString, Stored>> valuesFromFile(const QString &path, const QStringList &keys,
                                                                const QString &prefix = {});

signals:
    void valueChanged(const QString &key);
    // What was read of these byte strings may not be what is stored (read from a view that
    // ignored the WAL, or from a file since replaced): each must be read again before it
    // is written. Sent while a write is being started; that write fails if it writes one.
    void valuesOutdated(const QStringList &keys);
    // failure() changed, or pending writes came or went.
    void writeStatusChanged();

private:
    bool beginWrite(const QStringList &keys);
    bool endWrite(bool ok);
    bool upsert(const QString &key, Type type, const QByteArray &bytes, bool parted);
    // upsert(), or the removal of the key when the write is one.
    bool apply(const Write &w);
    void noteCommitted(const QList<Write> &writes);
    void noteRead(const QString &key, const StoredRow *row) const;
    void reopenAfterReplacement();
    void findOutdatedAfterStaleView();
    // Everything read from the file may no longer hold once its connection closes.
    void forgetWhatWasRead();
    // On this store's own thread: waits for a write running on another thread to end.
    void waitForOffThreadWrite() const;

    QString m_path;
    // The file: opening, checking, its connection and statements, the write failure.
    std::unique_ptr<StoreFile> m_file;
    // The values kept in parts, on that file.
    std::unique_ptr<PartedValues> m_parted;
    // The thread running setDataPartsOffThread()'s write, while it runs.
    mutable std::thread m_offThreadWriter;
    // Byte strings (and absent keys) this store has read or written since it opened, each
    // with a fingerprint of the row while read from a view that ignored the WAL (else
    // empty), so that they can be checked once the real file is open.
    mutable QHash<QString, QByteArray> m_readKeys;
    // Keys that must be read again before they are written.
    mutable QSet<QString> m_outdated;
    // Small writes in force for this run that have not reached the disk, in order.
    QList<Write> m_pending;
    // Small values (texts, booleans) are read on every string lookup; keep them in memory.
    // Byte strings are large and read rarely, so they always come from the database.
    mutable QHash<QString, std::optional<std::pair<Type, QByteArray>>> m_smallCache;
};
