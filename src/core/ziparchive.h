#pragma once

#include "importset.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>

// How much reading one zip may unpack; ImportSet's limits unless a test sets smaller ones.
struct ZipLimits {
    qint64 fileBytes = ImportSet::maxFileBytes; // unpacked bytes of one entry
    qint64 unpackedBytes = ImportSet::maxUnpackedBytes; // unpacked bytes of all entries
    int entries = ImportSet::maxEntries; // entries of any kind, folders included
};

// A zip archive held in memory, read with libarchive entry by entry. Nothing is ever written
// to disk: an entry's name ("../x", "/etc/passwd", 4,000 characters) is only a name, handed
// to the caller as stored and shown through displayPath().
//
// Reading keeps to limits, checked before any bytes are kept: a zip bomb declares small
// sizes, so an entry is unpacked in chunks and reading stops as soon as the next chunk would
// go over a limit. The entry being unpacked then is never handed out half read.
class ZipArchive {
public:
    using Limits = ZipLimits;

    // Gets an entry's path as stored and its unpacked bytes; returns false to stop reading.
    using Visit = std::function<bool(const QString &path, const QByteArray &bytes)>;
    // Says from an entry's path whether to unpack it; the others are passed over unread.
    using Wanted = std::function<bool(const QString &path)>;

    // Whether the bytes start as a zip does: a local file header, or the end record of an
    // empty archive.
    static bool looksLikeZip(QByteArrayView bytes);

    // Hands every regular file entry (or only those `wanted` says, when given) to `visit`,
    // in archive order. An entry that cannot be unpacked (encrypted, damaged, an unknown
    // method) is counted unreadable in `set` as "archiveName/path" and skipped. Going over a
    // limit stops reading and is recorded with set.stop(): FileTooLarge names the entry,
    // ArchiveTooLarge and TooManyEntries the archive.
    // Returns false when the archive itself could not be read, from the start or past some
    // point (what was visited before stays); it is then counted unreadable as archiveName.
    static bool forEachEntry(QByteArrayView zip, const Visit &visit, ImportSet &set, const QString &archiveName,
        const Limits &limits = Limits(), const Wanted &wanted = nullptr);

    // A stored path as it is shown: backslashes as slashes, no leading slashes or "./",
    // control characters replaced, at most maxDisplayLength characters (an ellipsis in the
    // middle when longer). For messages only, never for finding an entry.
    static QString displayPath(QStringView stored);
    static constexpr qsizetype maxDisplayLength = 200;
    // "archive.zip/Keep/x.json": an entry as the user knows it.
    static QString entryName(const QString &archiveName, QStringView stored);
};
