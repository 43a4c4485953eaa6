// Cuts the power under a store that is busy changing notes and categories, and checks
// that the file left behind still opens, still reads, and holds every change the store
// had reported finished.
//
// Killing the process (tst_durability) is not enough for that: the kernel still writes
// out everything the process handed it, so even a store that never syncs passes. Here a
// SQLite VFS stands between SQLite and the disk and keeps track of what was synced; at a
// random moment it fails every call from then on, and afterwards it leaves on disk only
// what a real power cut could have left: whatever was synced, plus none, some or part of
// what was not.
#include "defaultsstore.h"
#include "notestore.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <optional>

#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr qint64 blockSize = 4096; // what the file system writes as one unit
constexpr qint64 sectorSize = 512; // what the disk writes whole or not at all
constexpr int sectorsPerBlock = int(blockSize / sectorSize);

// What reaches the disk of the writes made since a file's last sync.
enum class Loss {
    Unsynced, // none of them: only synced data survives, and no unsynced change of a name
    SomeBlocks, // each block either fully or not at all; sizes and names either way
    TornBlock, // as SomeBlocks, and the block written last holds only its first sectors
};

QString directoryOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

// A VFS over the real "unix" one that models what survives a power cut, and cuts the
// power at a chosen moment.
//
// Data. Writes go through to the real file at once, so the running process reads back
// its own writes. For every block written since the file's last xSync the VFS keeps the
// bytes the block held at that sync (none past the size the file had then). A cut puts
// back those bytes for the blocks that did not reach the disk; a torn block gets back its
// old bytes after its first few sectors. Until the next xSync the size is either the one
// at the last sync or the current one; whatever lies between the synced end and the
// chosen end and never reached the disk reads as zeros. Only written bytes ever change,
// which is the power-safe-overwrite guarantee the unix VFS declares to SQLite.
//
// Truncation changes the file's size in one step: until the next xSync it reached the
// disk whole or not at all. If it did not, the file is back to its synced size and bytes
// from the truncation point on, and nothing written there since survives either (those
// writes went to blocks the truncation had freed). If it did, the bytes it cut off are
// gone, and whatever was written there since follows the rules for data above.
//
// Names. Creating or deleting a file changes its directory, and that change is only
// durable once the directory itself is synced. The unix VFS syncs a directory in exactly
// two places, which the model follows: xDelete with dirSync set, and the first xSync of a
// rollback journal or WAL opened with SQLITE_OPEN_CREATE (so that a new journal cannot
// vanish once SQLite relies on it). Until then a cut may take a name change back: a file
// made since the last directory sync disappears, a deleted one comes back holding what it
// held at its last sync. The database file itself is created without a directory sync;
// the first journal or WAL sync beside it makes it durable too.
//
// After the cut every call that could read or change a file fails with an I/O error, so
// nothing more reaches the disk, as on a dead machine; calls that only let go of resources
// (close, unlock, unmapping shared memory) still reach the real VFS, so the dying
// connection leaves no locks or mappings behind in this process. The -shm file is not
// modelled: SQLite rebuilds it from the WAL whenever a first connection opens the database.
//
// The real fsync is skipped: the model says what reached the disk, and rounds stay fast.
class PowerCutVfs
{
public:
    PowerCutVfs()
    {
        m_real = sqlite3_vfs_find("unix");
        m_vfs.iVersion = 3;
        m_vfs.szOsFile = int(sizeof(File)) + m_real->szOsFile;
        m_vfs.mxPathname = m_real->mxPathname;
        m_vfs.zName = "powercut";
        m_vfs.pAppData = this;
        m_vfs.xOpen = &PowerCutVfs::open;
        m_vfs.xDelete = &PowerCutVfs::remove;
        m_vfs.xAccess = [](sqlite3_vfs *vfs, const char *name, int flags, int *result) {
            PowerCutVfs &self = of(vfs);
            return self.m_cut ? SQLITE_IOERR_ACCESS : self.m_real->xAccess(self.m_real, name, flags, result);
        };
        m_vfs.xFullPathname = [](sqlite3_vfs *vfs, const char *name, int size, char *out) {
            return of(vfs).m_real->xFullPathname(of(vfs).m_real, name, size, out);
        };
        m_vfs.xDlOpen = [](sqlite3_vfs *vfs, const char *name) {
            return of(vfs).m_real->xDlOpen(of(vfs).m_real, name);
        };
        m_vfs.xDlError = [](sqlite3_vfs *vfs, int size, char *out) {
            of(vfs).m_real->xDlError(of(vfs).m_real, size, out);
        };
        m_vfs.xDlSym = [](sqlite3_vfs *vfs, void *handle, const char *symbol) {
            return of(vfs).m_real->xDlSym(of(vfs).m_real, handle, symbol);
        };
        m_vfs.xDlClose = [](sqlite3_vfs *vfs, void *handle) { of(vfs).m_real->xDlClose(of(vfs).m_real, handle); };
        m_vfs.xRandomness = [](sqlite3_vfs *vfs, int size, char *out) {
            return of(vfs).m_real->xRandomness(of(vfs).m_real, size, out);
        };
        m_vfs.xSleep = [](sqlite3_vfs *vfs, int micros) { return of(vfs).m_real->xSleep(of(vfs).m_real, micros); };
        m_vfs.xCurrentTime = [](sqlite3_vfs *vfs, double *now) {
            return of(vfs).m_real->xCurrentTime(of(vfs).m_real, now);
        };
        m_vfs.xGetLastError = [](sqlite3_vfs *vfs, int size, char *out) {
            return of(vfs).m_real->xGetLastError(of(vfs).m_real, size, out);
        };
        m_vfs.xCurrentTimeInt64 = [](sqlite3_vfs *vfs, sqlite3_int64 *now) {
            return of(vfs).m_real->xCurrentTimeInt64(of(vfs).m_real, now);
        };
        m_vfs.xSetSystemCall = [](sqlite3_vfs *vfs, const char *name, sqlite3_syscall_ptr call) {
            return of(vfs).m_real->xSetSystemCall(of(vfs).m_real, name, call);
        };
        m_vfs.xGetSystemCall = [](sqlite3_vfs *vfs, const char *name) {
            return of(vfs).m_real->xGetSystemCall(of(vfs).m_real, name);
        };
        m_vfs.xNextSystemCall = [](sqlite3_vfs *vfs, const char *name) {
            return of(vfs).m_real->xNextSystemCall(of(vfs).m_real, name);
        };
    }
    ~PowerCutVfs() { sqlite3_vfs_unregister(&m_vfs); }
    PowerCutVfs(const PowerCutVfs &) = delete;
    PowerCutVfs &operator=(const PowerCutVfs &) = delete;

    // Becomes SQLite's default VFS. The power fails at the `cutAt`-th call that changes a
    // file (write, sync, truncate or delete), counting from 1: that call fails, and so
    // does every later one.
    void start(qint64 cutAt)
    {
        m_cutAt = cutAt;
        m_changes = 0;
        m_cut = false;
        m_files.clear();
        m_lastWrite = {};
        m_modelError.clear();
        sqlite3_vfs_register(&m_vfs, 1);
    }
    // Moves the cut to the `n`-th file change from now, counting from 1.
    void cutAfter(qint64 n)
    {
        if (!m_cut)
            m_cutAt = m_changes + n;
    }
    bool isCut() const { return m_cut; }
    qint64 changes() const { return m_changes; }
    // Set when the model could not read or write a file it had to.
    QString modelError() const { return m_modelError; }

    // Leaves on disk one of the states the cut could have left, and hands the default
    // back to the real VFS. Every connection through this VFS must be closed.
    void applyLoss(Loss loss, QRandomGenerator &random)
    {
        m_cut = true;
        for (auto &[path, state] : m_files) {
            const bool nameChanged = state.exists != state.existedAtDirSync || state.formerImage.has_value();
            if (nameChanged && (loss == Loss::Unsynced || random.bounded(2) == 0)) {
                if (state.formerImage)
                    writeFile(path, *state.formerImage);
                else if (QFile::exists(path) && !QFile::remove(path))
                    m_modelError = QStringLiteral("cannot remove ") + path;
                continue;
            }
            if (!state.exists)
                continue;
            bool currentSize = loss != Loss::Unsynced && random.bounded(2) == 1;
            const qint64 torn = loss == Loss::TornBlock && m_lastWrite.path == path ? m_lastWrite.block : -1;
            State kept = state;
            qint64 backFromBlock = std::numeric_limits<qint64>::max();
            if (state.truncatedTo && (loss == Loss::Unsynced || random.bounded(2) == 0)) {
                backFromBlock = *state.truncatedTo / blockSize; // the truncation did not reach the disk
                currentSize = false;
            } else if (state.truncatedTo) {
                kept.syncedSize = std::min(kept.syncedSize, *state.truncatedTo);
                for (auto &[block, old] : kept.before)
                    old.truncate(std::max<qint64>(0, *state.truncatedTo - block * blockSize));
            }
            writeFile(path, surviving(readFile(path), kept, currentSize, [&](qint64 block) {
                if (loss == Loss::Unsynced || block >= backFromBlock)
                    return 0;
                if (block == torn)
                    return 1 + int(random.bounded(sectorsPerBlock - 1));
                return random.bounded(2) == 1 ? sectorsPerBlock : 0;
            }));
        }
        m_files.clear();
        sqlite3_vfs_unregister(&m_vfs);
    }

private:
    // What the disk holds for one file name.
    struct State
    {
        bool exists = false; // the name is there now
        bool existedAtDirSync = false; // it was there at the last sync of its directory
        // What the file named so at the last directory sync held at its last sync, when
        // that file has been deleted since (the name may have been given to a new file).
        std::optional<QByteArray> formerImage;
        qint64 syncedSize = 0;
        // The shortest size a truncation gave the file since the last sync, if any.
        std::optional<qint64> truncatedTo;
        // Per block written or truncated since the last sync: its bytes at that sync.
        std::map<qint64, QByteArray> before;
    };
    struct File
    {
        sqlite3_file base; // first, so SQLite's handle is this
        PowerCutVfs *vfs;
        sqlite3_file *real; // the real VFS's handle, right behind this struct
        QString path; // empty for nameless temporary files, which are not modelled
        bool syncsDirectory = false;
    };
    struct LastWrite
    {
        QString path;
        qint64 block = -1;
    };

    static PowerCutVfs &of(sqlite3_vfs *vfs) { return *static_cast<PowerCutVfs *>(vfs->pAppData); }
    static File &of(sqlite3_file *file) { return *reinterpret_cast<File *>(file); }

    // Counts one call that changes a file; false once the power is off.
    bool powerOn()
    {
        if (m_cut)
            return false;
        if (++m_changes >= m_cutAt)
            m_cut = true;
        return !m_cut;
    }

    // The bytes `current` leaves behind: `newSectors(block)` says how many leading
    // sectors of each block changed since the last sync reached the disk.
    static QByteArray surviving(const QByteArray &current, const State &state, bool currentSize,
                                const std::function<int(qint64)> &newSectors)
    {
        const qint64 size = currentSize ? current.size() : state.syncedSize;
        QByteArray out(size, '\0');
        std::memcpy(out.data(), current.constData(), size_t(std::min<qint64>(size, current.size())));
        for (const auto &[block, old] : state.before) {
            const qint64 start = block * blockSize;
            if (start >= size)
                break;
            const qint64 end = std::min(start + blockSize, size);
            for (qint64 i = std::min(end, start + newSectors(block) * sectorSize); i < end; ++i)
                out[i] = i - start < old.size() ? old[i - start] : '\0';
        }
        return out;
    }

    void syncDirectory(const QString &directory)
    {
        for (auto &[path, state] : m_files) {
            if (directoryOf(path) == directory) {
                state.existedAtDirSync = state.exists;
                state.formerImage.reset();
            }
        }
    }

    // Keeps the synced bytes of the blocks in [from, to) that have not changed since the sync.
    void remember(File &file, qint64 from, qint64 to)
    {
        State &state = m_files[file.path];
        for (qint64 block = from / blockSize; block * blockSize < to; ++block) {
            if (state.before.count(block))
                continue;
            const qint64 start = block * blockSize;
            QByteArray old(std::clamp<qint64>(state.syncedSize - start, 0, blockSize), '\0');
            if (!old.isEmpty()
                && file.real->pMethods->xRead(file.real, old.data(), int(old.size()), start) != SQLITE_OK)
                m_modelError = QStringLiteral("cannot read the synced bytes of ") + file.path;
            state.before.emplace(block, old);
        }
    }

    QByteArray readFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            m_modelError = QStringLiteral("cannot read ") + path;
        return file.readAll();
    }
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            m_modelError = QStringLiteral("cannot write ") + path;
    }

    static int open(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *handle, int flags, int *outFlags)
    {
        PowerCutVfs &self = of(vfs);
        handle->pMethods = nullptr;
        if (self.m_cut)
            return SQLITE_CANTOPEN;
        File &file = *new (handle) File;
        file.base.pMethods = nullptr;
        file.vfs = &self;
        file.real = reinterpret_cast<sqlite3_file *>(&file + 1);
        file.path = name ? QString::fromUtf8(name) : QString();
        const bool existed = name && ::access(name, F_OK) == 0;
        std::memset(static_cast<void *>(file.real), 0, size_t(self.m_real->szOsFile));
        const int rc = self.m_real->xOpen(self.m_real, name, file.real, flags, outFlags);
        if (rc != SQLITE_OK) {
            if (file.real->pMethods)
                file.real->pMethods->xClose(file.real);
            file.~File();
            handle->pMethods = nullptr;
            return rc;
        }
        file.base.pMethods = &methods;
        if (file.path.isEmpty())
            return SQLITE_OK;
        State &state = self.m_files[file.path];
        if (!state.exists) {
            state.exists = true;
            state.before.clear();
            state.truncatedTo.reset();
            state.syncedSize = 0;
            if (existed) { // there before this round: durable as it is
                state.existedAtDirSync = true;
                sqlite3_int64 size = 0;
                file.real->pMethods->xFileSize(file.real, &size);
                state.syncedSize = size;
            }
        }
        const int type = flags & 0x0FFF00;
        file.syncsDirectory = (flags & SQLITE_OPEN_CREATE)
            && (type == SQLITE_OPEN_MAIN_JOURNAL || type == SQLITE_OPEN_WAL || type == SQLITE_OPEN_SUPER_JOURNAL);
        return SQLITE_OK;
    }

    static int remove(sqlite3_vfs *vfs, const char *name, int dirSync)
    {
        PowerCutVfs &self = of(vfs);
        if (!self.powerOn())
            return SQLITE_IOERR_DELETE;
        const QString path = QString::fromUtf8(name);
        const auto it = self.m_files.find(path);
        if (it != self.m_files.end() && it->second.exists && it->second.existedAtDirSync
            && !it->second.formerImage) {
            it->second.formerImage = surviving(self.readFile(path), it->second, false, [](qint64) { return 0; });
        }
        const int rc = self.m_real->xDelete(self.m_real, name, 0);
        if (rc == SQLITE_OK && it != self.m_files.end()) {
            it->second.exists = false;
            it->second.syncedSize = 0;
            it->second.truncatedTo.reset();
            it->second.before.clear();
        }
        if (rc == SQLITE_OK && dirSync)
            self.syncDirectory(directoryOf(path));
        return rc;
    }

    static int close(sqlite3_file *handle)
    {
        File &file = of(handle);
        const int rc = file.real->pMethods->xClose(file.real);
        file.~File();
        return rc;
    }

    static int write(sqlite3_file *handle, const void *data, int size, sqlite3_int64 offset)
    {
        File &file = of(handle);
        PowerCutVfs &self = *file.vfs;
        if (!self.powerOn())
            return SQLITE_IOERR_WRITE;
        if (!file.path.isEmpty() && size > 0) {
            self.remember(file, offset, offset + size);
            self.m_lastWrite = { file.path, (offset + size - 1) / blockSize };
        }
        return file.real->pMethods->xWrite(file.real, data, size, offset);
    }

    static int truncate(sqlite3_file *handle, sqlite3_int64 size)
    {
        File &file = of(handle);
        PowerCutVfs &self = *file.vfs;
        if (!self.powerOn())
            return SQLITE_IOERR_TRUNCATE;
        if (!file.path.isEmpty()) {
            sqlite3_int64 current = 0;
            file.real->pMethods->xFileSize(file.real, &current);
            self.remember(file, std::min(size, current), std::max(size, current));
            State &state = self.m_files[file.path];
            if (size < current)
                state.truncatedTo = std::min(state.truncatedTo.value_or(size), qint64(size));
        }
        return file.real->pMethods->xTruncate(file.real, size);
    }

    static int sync(sqlite3_file *handle, int)
    {
        File &file = of(handle);
        PowerCutVfs &self = *file.vfs;
        if (!self.powerOn())
            return SQLITE_IOERR_FSYNC;
        if (file.path.isEmpty())
            return SQLITE_OK;
        State &state = self.m_files[file.path];
        sqlite3_int64 size = 0;
        const int rc = file.real->pMethods->xFileSize(file.real, &size);
        if (rc != SQLITE_OK)
            return rc;
        state.syncedSize = size;
        state.truncatedTo.reset();
        state.before.clear();
        if (file.syncsDirectory) {
            self.syncDirectory(directoryOf(file.path));
            file.syncsDirectory = false;
        }
        return SQLITE_OK;
    }

    static const sqlite3_io_methods methods;

    sqlite3_vfs m_vfs {};
    sqlite3_vfs *m_real = nullptr;
    qint64 m_cutAt = 0;
    qint64 m_changes = 0;
    bool m_cut = false;
    std::map<QString, State> m_files;
    LastWrite m_lastWrite;
    QString m_modelError;
};

// Version 2: shared memory for the WAL index, but no memory-mapped reads, so that every
// read goes through xRead.
const sqlite3_io_methods PowerCutVfs::methods = {
    2,
    &PowerCutVfs::close,
    [](sqlite3_file *h, void *data, int size, sqlite3_int64 offset) {
        File &f = of(h);
        return f.vfs->m_cut ? SQLITE_IOERR_READ : f.real->pMethods->xRead(f.real, data, size, offset);
    },
    &PowerCutVfs::write,
    &PowerCutVfs::truncate,
    &PowerCutVfs::sync,
    [](sqlite3_file *h, sqlite3_int64 *size) {
        File &f = of(h);
        return f.vfs->m_cut ? SQLITE_IOERR_FSTAT : f.real->pMethods->xFileSize(f.real, size);
    },
    [](sqlite3_file *h, int lock) {
        File &f = of(h);
        return f.vfs->m_cut ? SQLITE_IOERR_LOCK : f.real->pMethods->xLock(f.real, lock);
    },
    [](sqlite3_file *h, int lock) { return of(h).real->pMethods->xUnlock(of(h).real, lock); },
    [](sqlite3_file *h, int *reserved) {
        File &f = of(h);
        return f.vfs->m_cut ? SQLITE_IOERR_CHECKRESERVEDLOCK : f.real->pMethods->xCheckReservedLock(f.real, reserved);
    },
    [](sqlite3_file *h, int op, void *arg) {
        File &f = of(h);
        return f.vfs->m_cut ? SQLITE_IOERR : f.real->pMethods->xFileControl(f.real, op, arg);
    },
    [](sqlite3_file *h) { return of(h).real->pMethods->xSectorSize(of(h).real); },
    [](sqlite3_file *h) { return of(h).real->pMethods->xDeviceCharacteristics(of(h).real); },
    [](sqlite3_file *h, int region, int size, int extend, void volatile **memory) {
        File &f = of(h);
        return f.vfs->m_cut ? SQLITE_IOERR_SHMMAP : f.real->pMethods->xShmMap(f.real, region, size, extend, memory);
    },
    [](sqlite3_file *h, int offset, int n, int flags) {
        File &f = of(h);
        if (f.vfs->m_cut && !(flags & SQLITE_SHM_UNLOCK))
            return SQLITE_IOERR_SHMLOCK;
        return f.real->pMethods->xShmLock(f.real, offset, n, flags);
    },
    [](sqlite3_file *h) { of(h).real->pMethods->xShmBarrier(of(h).real); },
    [](sqlite3_file *h, int deleteFlag) { return of(h).real->pMethods->xShmUnmap(of(h).real, deleteFlag); },
    nullptr,
    nullptr,
};

// ---- the workload and what it may leave behind ----

// What the store should hold after a number of finished operations.
struct Expected
{
    enum class NotesValue { Absent, Unreadable, List };
    NotesValue notesValue = NotesValue::Absent;
    QList<Note> notes;
    std::optional<QList<Category>> categories; // nothing: the key is absent
    bool backup = false; // the unreadable value kept under "notes.unreadable.<time>"
    // Recently Deleted, in the order of deletion: every note is in exactly one of the lists.
    QList<Note> deleted;
    // How many earlier versions each note has (a key per version).
    QHash<QUuid, int> versions;
};

const QString notesKey = QStringLiteral("notes");
const QString categoriesKey = QStringLiteral("categories");
const QString backupPrefix = QStringLiteral("notes.unreadable.");

// A clock that moves 11 minutes with every reading, so that every change of a note keeps an
// earlier version (one is kept per 10 minutes of editing) and none expires within a round.
std::function<QDateTime()> steppingClock()
{
    auto now = std::make_shared<QDateTime>(QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    return [now] { return *now = now->addSecs(11 * 60); };
}

// Texts with what the stored form has to escape or carry: quotes, backslashes, control
// characters, Cyrillic, CJK, characters outside the BMP.
QString randomText(QRandomGenerator &random, int maxPieces)
{
    static const QStringList pieces = { QStringLiteral("milk"), QStringLiteral("Ёлка"), QStringLiteral("中文笔记"),
                                        QStringLiteral("\"quoted\""), QStringLiteral("back\\slash"),
                                        QStringLiteral("tab\tand\nline"), QStringLiteral("😀🎉"),
                                        QStringLiteral("Straße"), QStringLiteral(" "), QStringLiteral("</script>") };
    QString text;
    const int count = int(random.bounded(maxPieces + 1));
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(pieces.size()))] + QString::number(random.bounded(1000));
    return text;
}

Category randomCategory(QRandomGenerator &random, const Expected &state)
{
    const QList<Category> categories = state.categories.value_or(Category::builtIns());
    return categories[random.bounded(int(categories.size()))];
}

QString noteText(const Note &n)
{
    return QStringLiteral("{%1 \"%2\" (%3 chars) %4}")
        .arg(n.id.toString(QUuid::WithoutBraces), n.title.left(20))
        .arg(n.content.size())
        .arg(QString::fromUtf8(StoredForm::encode(n.category)));
}

// What `expected` and the stored state disagree on; empty when they agree.
QString difference(const Expected &expected, DefaultsStore &store, const NoteStore &loaded,
                   const QByteArray &unreadable)
{
    QStringList problems;
    const auto notes = store.raw(notesKey);
    switch (expected.notesValue) {
    case Expected::NotesValue::Absent:
        if (notes)
            problems << QStringLiteral("\"notes\" should be absent, holds %1 bytes").arg(notes->second.size());
        break;
    case Expected::NotesValue::Unreadable:
        if (!notes || notes->first != DefaultsStore::Type::Data || notes->second != unreadable)
            problems << QStringLiteral("\"notes\" should still hold the unreadable bytes");
        break;
    case Expected::NotesValue::List:
        if (!notes || notes->first != DefaultsStore::Type::Data) {
            problems << QStringLiteral("\"notes\" should hold a list, holds none");
        } else if (notes->second == unreadable) {
            problems << QStringLiteral("\"notes\" should hold a list, still holds the unreadable bytes");
        } else if (const auto decoded = StoredForm::decodeNotes(notes->second); !decoded.ok()) {
            problems << QStringLiteral("\"notes\" does not decode: ") + decoded.error.toString();
        } else {
            const QList<Note> &found = loaded.notes();
            for (qsizetype i = 0; i < std::max(found.size(), expected.notes.size()); ++i) {
                const Note *e = i < expected.notes.size() ? &expected.notes[i] : nullptr;
                const Note *f = i < found.size() ? &found[i] : nullptr;
                if (e && f && e->id == f->id && e->title == f->title && e->content == f->content
                    && e->category == f->category)
                    continue;
                problems << QStringLiteral("note %1 of %2 should be %3, is %4")
                                .arg(i)
                                .arg(expected.notes.size())
                                .arg(e ? noteText(*e) : QStringLiteral("absent"),
                                     f ? noteText(*f) : QStringLiteral("absent"));
                break;
            }
        }
        break;
    }

    const auto categories = store.raw(categoriesKey);
    if (!expected.categories) {
        if (categories)
            problems << QStringLiteral("\"categories\" should be absent");
    } else if (!categories || categories->first != DefaultsStore::Type::Data) {
        problems << QStringLiteral("\"categories\" should hold %1 categories, holds none")
                        .arg(expected.categories->size());
    } else if (const auto decoded = StoredForm::decodeCategories(categories->second); !decoded.ok()) {
        problems << QStringLiteral("\"categories\" does not decode: ") + decoded.error.toString();
    } else if (loaded.categories() != *expected.categories) {
        problems << QStringLiteral("\"categories\" should hold %1 categories, holds %2: %3")
                        .arg(expected.categories->size())
                        .arg(loaded.categories().size())
                        .arg(QString::fromUtf8(categories->second));
    }

    // Recently Deleted, read back by the note store from what is stored.
    NoteStore &reader = const_cast<NoteStore &>(loaded);
    const QList<DeletedNote> &deleted = reader.recentlyDeleted();
    if (deleted.size() != expected.deleted.size()) {
        problems << QStringLiteral("Recently Deleted should hold %1 notes, holds %2")
                        .arg(expected.deleted.size())
                        .arg(deleted.size());
    } else {
        for (qsizetype i = 0; i < deleted.size(); ++i) {
            const Note &e = expected.deleted[i];
            const Note &f = deleted[i].note;
            if (e.id != f.id || e.title != f.title || e.content != f.content || e.category != f.category) {
                problems << QStringLiteral("deleted note %1 should be %2, is %3").arg(i).arg(noteText(e), noteText(f));
                break;
            }
        }
    }
    for (auto it = expected.versions.cbegin(); it != expected.versions.cend(); ++it) {
        const qsizetype found = reader.versionsOf(it.key()).size();
        if (found != it.value()) {
            problems << QStringLiteral("note %1 should have %2 earlier versions, has %3")
                            .arg(it.key().toString(QUuid::WithoutBraces))
                            .arg(it.value())
                            .arg(found);
            break;
        }
    }

    QStringList backups;
    for (const QString &key : store.keys()) {
        if (key.startsWith(backupPrefix))
            backups << key;
    }
    if (!expected.backup && !backups.isEmpty())
        problems << QStringLiteral("no backup should be there, found ") + backups.join(QLatin1Char(' '));
    if (expected.backup) {
        if (backups.size() != 1)
            problems << QStringLiteral("one backup should be there, found %1").arg(backups.size());
        else if (store.raw(backups[0]) != std::make_pair(DefaultsStore::Type::Data, unreadable))
            problems << QStringLiteral("the backup does not hold the unreadable bytes");
    }
    return problems.join(QStringLiteral("; "));
}

QString integrityOf(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix")
        != SQLITE_OK) {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            result += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (!stmt)
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Durability is the model's business, not the real disk's, so the files live in memory
// where the machine offers a memory file system: the checks after each cut reopen them
// with the real VFS, whose syncs then cost nothing.
QString scratchFolder()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString root = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return root + QStringLiteral("/tst_powerloss-XXXXXX");
}

struct RoundResult
{
    QString failure; // empty when the store held what it should
    qint64 changes = 0; // file-changing calls the round made before the cut
    bool cutInside = false; // the power failed before the round was over
};

// Where the power fails: at a file change counted from the start of the round, or at a
// file change counted from the start of one operation.
struct Cut
{
    qint64 atChange = std::numeric_limits<qint64>::max();
    enum { Anywhere = -1, FirstNotesSave = -2 };
    int operation = Anywhere; // an operation's number, or FirstNotesSave
    qint64 changeOfOperation = 0;
    QString text() const
    {
        if (operation == Anywhere && atChange == std::numeric_limits<qint64>::max())
            return QStringLiteral("cut after closing");
        if (operation == Anywhere)
            return QStringLiteral("cut at file change %1").arg(atChange);
        return QStringLiteral("cut at file change %1 of %2")
            .arg(changeOfOperation)
            .arg(operation == FirstNotesSave ? QStringLiteral("the first save of the notes")
                                             : QStringLiteral("operation %1").arg(operation));
    }
};

// One round: a fresh file, a workload of `operations` store operations during which the
// power fails, then the cut, and a check of what is left.
// Another program opens the file read-write, reads and closes it, with the real VFS of its
// own process: were the store's locks gone, it would checkpoint the WAL and delete it.
void openFromAnotherProcess(const QString &path)
{
    QProcess::execute(QCoreApplication::applicationFilePath(), { QStringLiteral("--open-and-close"), path });
}

// With `outsideOpener`, the store is closed and opened again early on (so that it opens a
// file that is already there), and another process opens and closes the file right after
// that and again halfway through.
RoundResult runRound(PowerCutVfs &vfs, QRandomGenerator &random, Loss loss, bool unreadableStart, int operations,
                     const Cut &cut, bool outsideOpener = false)
{
    QTemporaryDir dir(scratchFolder());
    if (!dir.isValid())
        return { QStringLiteral("cannot make a temporary folder") };
    const QString path = dir.filePath(QStringLiteral("defaults.sqlite3"));
    // Bytes a crashed older version might have left: not JSON, not even UTF-8.
    QByteArray unreadable("[{\"id\":\"\xff\xfe");
    for (int i = int(random.bounded(1, 200)); i > 0; --i)
        unreadable.append(char(random.bounded(256)));

    QList<Expected> states { Expected {} };
    int done = 0; // states[done] holds after the last operation reported finished
    // An operation is reported finished when a DefaultsStore write returns true, or when a
    // NoteStore operation leaves nothing unsaved. Each save writes the whole list, so a
    // finished operation also finishes every earlier one.
    auto finished = [&](const Expected &after, bool reportedSuccess) {
        states.append(after);
        if (reportedSuccess)
            done = int(states.size() - 1);
    };

    vfs.start(cut.atChange);
    {
        auto defaults = std::make_unique<DefaultsStore>(path);
        if (unreadableStart) {
            Expected next = states.last();
            next.notesValue = Expected::NotesValue::Unreadable;
            finished(next, defaults->setData(notesKey, unreadable));
        }
        const auto clock = steppingClock();
        auto store = std::make_unique<NoteStore>(*defaults);
        store->setClock(clock);
        store->loadNotes();
        store->loadCategories();
        // Once the power is off, two more operations run on the dead machine: they must
        // report that they were not saved.
        int afterCut = 0;
        for (int k = 0; k < operations && afterCut < 2; ++k) {
            afterCut += vfs.isCut() ? 1 : 0;
            Expected next = states.last();
            enum { Add, Update, Delete, RestoreDeleted, AddCategory, Restart } op;
            const int kind = int(random.bounded(100));
            op = kind < 30 ? Add : kind < 52 ? Update : kind < 67 ? Delete : kind < 77 ? RestoreDeleted
                : kind < 90 ? AddCategory : Restart;
            if (op == RestoreDeleted && next.deleted.isEmpty())
                op = Delete;
            if ((op == Update || op == Delete) && next.notes.isEmpty())
                op = Add;
            if (outsideOpener && k == 1)
                op = Restart;
            if (outsideOpener && k == operations / 2 && !vfs.isCut())
                openFromAnotherProcess(path);
            if (op == Restart && vfs.isCut())
                break;
            const bool savesNotes = op == Add || op == Update || op == Delete || op == RestoreDeleted;
            if (k == cut.operation
                || (cut.operation == Cut::FirstNotesSave && savesNotes
                    && next.notesValue != Expected::NotesValue::List))
                vfs.cutAfter(cut.changeOfOperation);
            if (savesNotes) {
                // The first save over an unreadable value keeps it in a backup.
                if (next.notesValue == Expected::NotesValue::Unreadable)
                    next.backup = true;
                next.notesValue = Expected::NotesValue::List;
            }
            if (op == Add) {
                const QString title = randomText(random, 3);
                // Now and then a body of several kilobytes, so that one note spans blocks.
                const QString content = randomText(random, random.bounded(4) == 0 ? 400 : 12);
                const Category category = randomCategory(random, next);
                store->addNote(title, content, category);
                next.notes.append(Note(store->notes().last().id, title, content, category));
            } else if (op == Update) {
                const int i = int(random.bounded(int(next.notes.size())));
                Note &note = next.notes[i];
                const Note before = note;
                note.title = randomText(random, 3);
                note.content = randomText(random, 12);
                note.category = randomCategory(random, next);
                store->updateNote(note.id, note.title, note.content, note.category);
                if (before.title != note.title || before.content != note.content || before.category != note.category)
                    next.versions[note.id] = std::min(next.versions.value(note.id) + 1, NoteStore::versionsPerNote);
            } else if (op == Delete) {
                const int i = int(random.bounded(int(next.notes.size())));
                store->deleteNoteWithId(next.notes[i].id);
                next.deleted.append(next.notes.takeAt(i));
            } else if (op == RestoreDeleted) {
                const int i = int(random.bounded(int(next.deleted.size())));
                const Note back = next.deleted.takeAt(i);
                const int position = store->restoreDeleted(back.id);
                next.notes.insert(std::clamp(position, 0, int(next.notes.size())), back);
            } else if (op == AddCategory) {
                const Category category = Category::custom(CustomCategory(
                    randomText(random, 2), QStringLiteral("leaf.fill"),
                    Color(random.bounded(256) / 255.0, random.bounded(256) / 255.0, random.bounded(256) / 255.0)));
                store->addCategory(category);
                QList<Category> categories = next.categories.value_or(Category::builtIns());
                categories.append(category);
                next.categories = categories;
            } else {
                // The app is closed and started again: the file is checkpointed and its
                // WAL deleted, then a new WAL is made.
                store.reset();
                defaults.reset();
                if (vfs.isCut())
                    break;
                defaults = std::make_unique<DefaultsStore>(path);
                store = std::make_unique<NoteStore>(*defaults);
                store->setClock(clock);
                store->loadNotes();
                store->loadCategories();
                if (outsideOpener && !vfs.isCut())
                    openFromAnotherProcess(path);
                continue; // it changes nothing stored

            }
            finished(next, !store->hasUnsavedChanges());
        }
        // Closing checkpoints the WAL into the file and deletes it, if the power lasts.
    }
    RoundResult result;
    result.changes = vfs.changes();
    result.cutInside = vfs.isCut();
    vfs.applyLoss(loss, random);
    if (!vfs.modelError().isEmpty()) {
        result.failure = QStringLiteral("the power-cut model failed: ") + vfs.modelError();
        return result;
    }

    const QString integrity = integrityOf(path);
    if (integrity != QLatin1String("ok")) {
        result.failure = QStringLiteral("the file is damaged: ") + integrity;
        return result;
    }
    DefaultsStore defaults(path);
    if (!defaults.isOpen() || defaults.failure() != DefaultsStore::Failure::None
        || !defaults.setAsidePath().isEmpty()) {
        result.failure = QStringLiteral("the store did not open its file for writing (failure %1, set aside to \"%2\")")
                             .arg(int(defaults.failure()))
                             .arg(defaults.setAsidePath());
        return result;
    }
    NoteStore store(defaults);
    store.loadNotes();
    store.loadCategories();
    const QString asDone = difference(states[done], defaults, store, unreadable);
    if (asDone.isEmpty())
        return result;
    // The first operation not reported finished was in flight when the power failed: it
    // may have reached the disk, whole. Nothing after it can have.
    const bool inFlight = done + 1 < states.size();
    const QString withInFlight = inFlight ? difference(states[done + 1], defaults, store, unreadable) : QString();
    if (inFlight && withInFlight.isEmpty())
        return result;
    result.failure = QStringLiteral("after %1 operations reported done%2: %3")
                         .arg(done)
                         .arg(inFlight ? QStringLiteral(" and one in flight") : QString())
                         .arg(asDone);
    if (inFlight)
        result.failure += QStringLiteral("; counting the one in flight: ") + withInFlight;
    return result;
}

} // namespace

Q_DECLARE_METATYPE(Loss)

class TestPowerLoss : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The store warns about every write that fails after the cut; that is expected here.
        QLoggingCategory::setFilterRules(QStringLiteral("plovi.defaults.warning=false\nplovi.notestore.warning=false"));
    }

    void powerCutKeepsEveryReportedChange_data()
    {
        QTest::addColumn<Loss>("loss");
        QTest::addColumn<bool>("unreadableStart");
        QTest::addColumn<bool>("outsideOpener");
        QTest::newRow("unsynced writes lost") << Loss::Unsynced << false << false;
        QTest::newRow("some blocks reach the disk") << Loss::SomeBlocks << false << false;
        QTest::newRow("last block torn") << Loss::TornBlock << false << false;
        QTest::newRow("unsynced writes lost, unreadable notes first") << Loss::Unsynced << true << false;
        QTest::newRow("some blocks reach the disk, unreadable notes first") << Loss::SomeBlocks << true << false;
        QTest::newRow("last block torn, unreadable notes first") << Loss::TornBlock << true << false;
        QTest::newRow("some blocks reach the disk, another process opens the file")
            << Loss::SomeBlocks << false << true;
    }

    void powerCutKeepsEveryReportedChange()
    {
        QFETCH(Loss, loss);
        QFETCH(bool, unreadableStart);
        QFETCH(bool, outsideOpener);
        const QByteArray seedText = qgetenv("PLOVI_POWERLOSS_SEED");
        const quint32 seed = seedText.isEmpty() ? QRandomGenerator::global()->generate() : seedText.toUInt();
        QRandomGenerator random(seed);
        PowerCutVfs vfs;
        constexpr int rounds = 50;
        constexpr int operations = 16;

        // A first round where the power fails only once the store is closed shows how many
        // file changes a round makes; half the cuts fall anywhere in that range or just after.
        QStringList failures;
        const RoundResult whole = runRound(vfs, random, loss, unreadableStart, operations, Cut {}, outsideOpener);
        if (!whole.failure.isEmpty())
            failures << QStringLiteral("round 0 (cut after closing): ") + whole.failure;
        QVERIFY(whole.changes > operations);

        int cutsInside = 0;
        for (int round = 1; round < rounds; ++round) {
            // Every other cut falls inside one operation, at one of its first file changes;
            // with an unreadable value stored, inside the first save of the notes, which
            // also writes the backup.
            Cut cut;
            if (round % 2 == 0) {
                cut.atChange = 1 + qint64(random.bounded(quint32(whole.changes + whole.changes / 8)));
            } else {
                cut.operation = unreadableStart ? int(Cut::FirstNotesSave) : int(random.bounded(operations));
                cut.changeOfOperation = 1 + random.bounded(8);
            }
            const RoundResult result = runRound(vfs, random, loss, unreadableStart, operations, cut, outsideOpener);
            cutsInside += result.cutInside ? 1 : 0;
            if (!result.failure.isEmpty())
                failures << QStringLiteral("round %1 (%2): %3").arg(round).arg(cut.text(), result.failure);
        }
        qInfo("seed %u: %d rounds, %d cut during the workload, about %lld file changes per round", seed, rounds,
              cutsInside, whole.changes);
        QVERIFY2(failures.isEmpty(),
                 qPrintable(QStringLiteral("%1 of %2 rounds lost a reported change (seed %3; PLOVI_POWERLOSS_SEED=%3 "
                                           "replays it). First: %4")
                                .arg(failures.size())
                                .arg(rounds)
                                .arg(seed)
                                .arg(failures.value(0))));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--open-and-close") == 0) {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            rc = sqlite3_exec(db, "SELECT count(*) FROM defaults", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        return rc == SQLITE_OK ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestPowerLoss test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_powerloss.moc"
