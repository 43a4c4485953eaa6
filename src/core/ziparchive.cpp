#include "ziparchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace {

// Unpacked bytes are read this much at a time, so no more than one chunk is ever held
// beyond what the limits allow to be kept.
constexpr size_t chunkSize = 64 * 1024;
// How often an archive is opened again to read on past an entry with damaged data.
constexpr int maxReopenings = 16;

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

QString storedPath(archive_entry *entry)
{
    // The UTF-8 form when libarchive can give one; otherwise the bytes as stored, read as
    // UTF-8 with replacement characters for what is not.
    if (const char *utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char *raw = archive_entry_pathname(entry))
        return QString::fromUtf8(raw);
    return QString();
}

enum class Unpacked { Ok, EntryFailed, ArchiveFailed, Stopped };

// Appends `n` bytes to `out`, growing its capacity at most to `cap`: a doubling capacity
// would otherwise reserve up to twice the limit for an entry just under it.
void append(QByteArray &out, const char *data, qsizetype n, qint64 cap)
{
    const qsizetype needed = out.size() + n;
    if (needed > out.capacity()) {
        const qint64 grown = qMax<qint64>(needed, qMin<qint64>(qint64(out.capacity()) * 2, cap));
        out.reserve(qsizetype(qMax<qint64>(grown, needed)));
    }
    out.append(data, n);
}

} // namespace

bool ZipArchive::looksLikeZip(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("PK\x03\x04", 4)) || bytes.startsWith(QByteArrayView("PK\x05\x06", 4));
}

QString ZipArchive::displayPath(QStringView stored)
{
    QString path;
    path.reserve(qMin(stored.size(), maxDisplayLength + 1));
    for (const QChar c : stored) {
        if (c == u'\\')
            path += u'/';
        else if (c.category() == QChar::Other_Control)
            path += QChar::ReplacementCharacter;
        else
            path += c;
    }
    for (;;) {
        if (path.startsWith(u'/'))
            path.remove(0, 1);
        else if (path.startsWith(u"./"))
            path.remove(0, 2);
        else
            break;
    }
    if (path.size() > maxDisplayLength) {
        // Keep both ends (the folder and the file name), cut between whole characters.
        qsizetype head = maxDisplayLength / 2;
        qsizetype tail = path.size() - (maxDisplayLength - head - 1);
        if (path.at(head - 1).isHighSurrogate())
            --head;
        if (path.at(tail).isLowSurrogate())
            ++tail;
        path = path.left(head) + QChar(0x2026) + path.mid(tail);
    }
    return path;
}

QString ZipArchive::entryName(const QString &archiveName, QStringView stored)
{
    return archiveName + u'/' + displayPath(stored);
}

bool ZipArchive::forEachEntry(QByteArrayView zip, const Visit &visit, ImportSet &set, const QString &archiveName,
    const Limits &limits, const Wanted &wanted)
{
    qint64 unpackedTotal = 0;
    int entries = 0;
    // libarchive gives up on the whole archive when one entry's compressed data is damaged.
    // The entries after it may well be sound, so the archive is opened again and read on from
    // the next entry, a few times at most: each time costs a pass over the entries before.
    int resumeAt = 0;
    int reopened = 0;
    QByteArray chunk(qsizetype(chunkSize), Qt::Uninitialized);
    for (;;) {
        ArchivePtr reader(archive_read_new());
        if (!reader) {
            set.addUnreadable(archiveName);
            return false;
        }
        // Zip only, its own compression methods only: no outer filters (gzip, xz, ...) and no
        // other formats, so bytes that only look like a zip are not read as something else.
        archive_read_support_format_zip(reader.get());
        static const char empty = 0;
        const void *data = zip.isEmpty() ? &empty : static_cast<const void *>(zip.data());
        if (archive_read_open_memory(reader.get(), data, size_t(zip.size())) != ARCHIVE_OK) {
            set.addUnreadable(archiveName);
            return false;
        }

        bool readOn = false;
        for (int index = 0; !readOn; ++index) {
            archive_entry *entry = nullptr;
            const int status = archive_read_next_header(reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                return true;
            if (status == ARCHIVE_FATAL || status == ARCHIVE_RETRY || !entry) {
                set.addUnreadable(archiveName);
                return false;
            }
            if (index < resumeAt)
                continue; // handled before the archive was opened again
            if (++entries > limits.entries) {
                set.stop(ImportSet::Limit::TooManyEntries, archiveName);
                return true;
            }
            const QString path = storedPath(entry);
            if (archive_entry_filetype(entry) != AE_IFREG)
                continue;
            if (wanted && !wanted(path))
                continue;
            if (status == ARCHIVE_FAILED || archive_entry_is_encrypted(entry)) {
                set.addUnreadable(entryName(archiveName, path));
                continue;
            }
            // A declared size is only a hint, but one over a limit needs no unpacking to tell.
            if (archive_entry_size_is_set(entry)) {
                const qint64 declared = archive_entry_size(entry);
                if (declared > limits.fileBytes) {
                    set.stop(ImportSet::Limit::FileTooLarge, entryName(archiveName, path));
                    return true;
                }
                if (declared > limits.unpackedBytes - unpackedTotal) {
                    set.stop(ImportSet::Limit::ArchiveTooLarge, archiveName);
                    return true;
                }
            }

            QByteArray bytes;
            Unpacked outcome = Unpacked::Ok;
            for (;;) {
                const la_ssize_t n = archive_read_data(reader.get(), chunk.data(), chunkSize);
                if (n == 0)
                    break;
                if (n < 0) {
                    outcome = n == ARCHIVE_FATAL ? Unpacked::ArchiveFailed : Unpacked::EntryFailed;
                    break;
                }
                if (bytes.size() + n > limits.fileBytes) {
                    set.stop(ImportSet::Limit::FileTooLarge, entryName(archiveName, path));
                    outcome = Unpacked::Stopped;
                    break;
                }
                if (unpackedTotal + n > limits.unpackedBytes) {
                    set.stop(ImportSet::Limit::ArchiveTooLarge, archiveName);
                    outcome = Unpacked::Stopped;
                    break;
                }
                unpackedTotal += n;
                append(bytes, chunk.constData(), qsizetype(n), limits.fileBytes);
            }
            switch (outcome) {
            case Unpacked::Ok:
                if (!visit(path, bytes))
                    return true;
                break;
            case Unpacked::EntryFailed:
                set.addUnreadable(entryName(archiveName, path));
                break;
            case Unpacked::ArchiveFailed:
                set.addUnreadable(entryName(archiveName, path));
                if (++reopened > maxReopenings) {
                    set.addUnreadable(archiveName);
                    return false;
                }
                resumeAt = index + 1;
                readOn = true;
                break;
            case Unpacked::Stopped:
                return true;
            }
        }
    }
}
