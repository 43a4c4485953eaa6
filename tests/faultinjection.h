#pragma once

// Ways to make the settings file fail as real disks and folders do, for tests:
// - FaultyVfs: a SQLite VFS, installed as the default, that passes everything to the real
//   one until told to fail writes (as a full disk or an I/O error does);
// - SmallDisk: a small tmpfs mounted on a temporary folder (root only; the test skips
//   where mounting is not allowed), which can really fill up or turn read-only.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>

#include <sqlite3.h>

namespace FaultyVfs {

namespace detail {

inline sqlite3_vfs *&real()
{
    static sqlite3_vfs *vfs = nullptr;
    return vfs;
}

inline std::atomic<int> &writeFailure()
{
    static std::atomic<int> code { SQLITE_OK };
    return code;
}

inline std::atomic<qint64> &written()
{
    static std::atomic<qint64> bytes { 0 };
    return bytes;
}

// While held, a sync waits until it is let go (or for at most 30 s, so that a test whose
// thread that should let it go is stuck fails instead of hanging).
struct SyncHold
{
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    bool waiting = false;
};
inline SyncHold &syncHold()
{
    static SyncHold hold;
    return hold;
}
inline void waitWhileHeld()
{
    SyncHold &hold = syncHold();
    std::unique_lock lock(hold.mutex);
    hold.waiting = hold.held;
    hold.released.wait_for(lock, std::chrono::seconds(30), [&] { return !hold.held; });
    hold.waiting = false;
}
struct File
{
    sqlite3_file base;
    sqlite3_file *real; // allocated right after this struct
};

inline sqlite3_file *realFile(sqlite3_file *f)
{
    return reinterpret_cast<File *>(f)->real;
}

inline int close(sqlite3_file *f)
{
    return realFile(f)->pMethods->xClose(realFile(f));
}
inline int read(sqlite3_file *f, void *buf, int n, sqlite3_int64 off)
{
    return realFile(f)->pMethods->xRead(realFile(f), buf, n, off);
}
inline int write(sqlite3_file *f, const void *buf, int n, sqlite3_int64 off)
{
    if (const int rc = writeFailure().load())
        return rc;
    written() += n;
    return realFile(f)->pMethods->xWrite(realFile(f), buf, n, off);
}
inline int truncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (const int rc = writeFailure().load())
        return rc;
    return realFile(f)->pMethods->xTruncate(realFile(f), size);
}
inline int sync(sqlite3_file *f, int flags)
{
    waitWhileHeld();
    if (const int rc = writeFailure().load())
        return rc == SQLITE_FULL ? SQLITE_IOERR_FSYNC : rc;
    return realFile(f)->pMethods->xSync(realFile(f), flags);
}
inline int fileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return realFile(f)->pMethods->xFileSize(realFile(f), size);
}
inline int lock(sqlite3_file *f, int level)
{
    return realFile(f)->pMethods->xLock(realFile(f), level);
}
inline int unlock(sqlite3_file *f, int level)
{
    return realFile(f)->pMethods->xUnlock(realFile(f), level);
}
inline int checkReservedLock(sqlite3_file *f, int *out)
{
    return realFile(f)->pMethods->xCheckReservedLock(realFile(f), out);
}
inline int fileControl(sqlite3_file *f, int op, void *arg)
{
    return realFile(f)->pMethods->xFileControl(realFile(f), op, arg);
}
inline int sectorSize(sqlite3_file *f)
{
    return realFile(f)->pMethods->xSectorSize(realFile(f));
}
inline int deviceCharacteristics(sqlite3_file *f)
{
    return realFile(f)->pMethods->xDeviceCharacteristics(realFile(f));
}
inline int shmMap(sqlite3_file *f, int page, int size, int extend, void volatile **out)
{
    return realFile(f)->pMethods->xShmMap(realFile(f), page, size, extend, out);
}
inline int shmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return realFile(f)->pMethods->xShmLock(realFile(f), offset, n, flags);
}
inline void shmBarrier(sqlite3_file *f)
{
    realFile(f)->pMethods->xShmBarrier(realFile(f));
}
inline int shmUnmap(sqlite3_file *f, int deleteFlag)
{
    return realFile(f)->pMethods->xShmUnmap(realFile(f), deleteFlag);
}
inline int fetch(sqlite3_file *f, sqlite3_int64 off, int n, void **out)
{
    return realFile(f)->pMethods->xFetch(realFile(f), off, n, out);
}
inline int unfetch(sqlite3_file *f, sqlite3_int64 off, void *p)
{
    return realFile(f)->pMethods->xUnfetch(realFile(f), off, p);
}

inline const sqlite3_io_methods &methods()
{
    static const sqlite3_io_methods m = { 3,         close,  read,     write,    truncate,   sync,
                                          fileSize,  lock,   unlock,   checkReservedLock, fileControl,
                                          sectorSize, deviceCharacteristics, shmMap, shmLock, shmBarrier,
                                          shmUnmap,  fetch,  unfetch };
    return m;
}

inline int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    auto *file = reinterpret_cast<File *>(f);
    file->real = reinterpret_cast<sqlite3_file *>(file + 1);
    const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
    // SQLite calls xClose only when pMethods is set: leave it unset when the open failed.
    file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? &methods() : nullptr;
    return rc;
}
inline int remove(sqlite3_vfs *, const char *name, int syncDir)
{
    return real()->xDelete(real(), name, syncDir);
}
inline int access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return real()->xAccess(real(), name, flags, out);
}
inline int fullPathname(sqlite3_vfs *, const char *name, int n, char *out)
{
    return real()->xFullPathname(real(), name, n, out);
}
inline int randomness(sqlite3_vfs *, int n, char *out)
{
    return real()->xRandomness(real(), n, out);
}
inline int sleep(sqlite3_vfs *, int microseconds)
{
    return real()->xSleep(real(), microseconds);
}
inline int currentTime(sqlite3_vfs *, double *out)
{
    return real()->xCurrentTime(real(), out);
}
inline int lastError(sqlite3_vfs *, int n, char *out)
{
    return real()->xGetLastError(real(), n, out);
}
inline int currentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return real()->xCurrentTimeInt64(real(), out);
}

} // namespace detail

// Installs the VFS as SQLite's default, once per process.
inline void install()
{
    static sqlite3_vfs vfs;
    if (detail::real())
        return;
    sqlite3_initialize();
    detail::real() = sqlite3_vfs_find(nullptr);
    vfs = sqlite3_vfs {};
    vfs.iVersion = 2;
    vfs.szOsFile = int(sizeof(detail::File)) + detail::real()->szOsFile;
    vfs.mxPathname = detail::real()->mxPathname;
    vfs.zName = "plovi-faulty";
    vfs.xOpen = detail::open;
    vfs.xDelete = detail::remove;
    vfs.xAccess = detail::access;
    vfs.xFullPathname = detail::fullPathname;
    vfs.xRandomness = detail::randomness;
    vfs.xSleep = detail::sleep;
    vfs.xCurrentTime = detail::currentTime;
    vfs.xGetLastError = detail::lastError;
    vfs.xCurrentTimeInt64 = detail::currentTimeInt64;
    sqlite3_vfs_register(&vfs, 1);
}

// From now on every write, truncation and sync fails with `code` (SQLITE_OK: none fails).
inline void failWrites(int code)
{
    detail::writeFailure() = code;
}

// Holds every sync until releaseSyncs(): a write then stays unfinished, whatever thread
// runs it, until the test lets it go.
inline void holdSyncs()
{
    const std::lock_guard lock(detail::syncHold().mutex);
    detail::syncHold().held = true;
}
inline void releaseSyncs()
{
    {
        const std::lock_guard lock(detail::syncHold().mutex);
        detail::syncHold().held = false;
    }
    detail::syncHold().released.notify_all();
}
// Whether a sync is waiting to be let go.
inline bool syncWaiting()
{
    const std::lock_guard lock(detail::syncHold().mutex);
    return detail::syncHold().waiting;
}

// How many bytes were written to any file through this VFS so far.
inline qint64 bytesWritten()
{
    return detail::written().load();
}

// Fails writes while it lives.
class FailingWrites
{
public:
    explicit FailingWrites(int code) { failWrites(code); }
    ~FailingWrites() { failWrites(SQLITE_OK); }
    FailingWrites(const FailingWrites &) = delete;
    FailingWrites &operator=(const FailingWrites &) = delete;
};

} // namespace FaultyVfs

// A tmpfs of a given size mounted on a temporary folder for the life of this object.
class SmallDisk
{
public:
    explicit SmallDisk(const QString &size = QStringLiteral("2m"))
    {
        if (!m_dir.isValid())
            return;
        m_mounted = QProcess::execute(QStringLiteral("mount"), { QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                 QStringLiteral("-o"), QStringLiteral("size=") + size,
                                                                 QStringLiteral("tmpfs"), m_dir.path() })
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), { QStringLiteral("-l"), m_dir.path() });
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills the remaining space with one file; free() gives it back.
    void fill()
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
        // A partial last block may still fit.
        for (qint64 n = 2048; n > 0; n /= 2) {
            while (filler.write(block.left(n)) == n && filler.flush()) { }
        }
    }
    void free() { QFile::remove(filePath(QStringLiteral("filler"))); }

    bool setReadOnly(bool readOnly)
    {
        return QProcess::execute(QStringLiteral("mount"),
                                 { QStringLiteral("-o"), readOnly ? QStringLiteral("remount,ro") : QStringLiteral("remount,rw"),
                                   m_dir.path() })
            == 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
