#include "recoveryscan.h"

#include "storedform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Nesting deeper than the decoder reads cannot be an element that decodes.
constexpr int maxRecoveredDepth = 1024;

// One past the '}' that closes the object starting at `from` (a '{'), or -1 when none
// does within `maxLength` bytes. `{"id":` never stands inside a string or right after
// one, and a note starts with it: meeting it there means the scan went astray (an
// unbalanced quote) and the next element starts here, so the object is given up.
qsizetype objectEnd(QByteArrayView bytes, qsizetype from, qsizetype maxLength)
{
    const qsizetype n = std::min(bytes.size(), from + maxLength);
    const char *b = bytes.data();
    int depth = 0;
    bool inString = false;
    for (qsizetype i = from; i < n; ++i) {
        const char c = b[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                if (b[i - 1] == '{' && QByteArrayView(b + i + 1, bytes.size() - i - 1).startsWith("id\":"))
                    return -1;
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '{':
        case '[':
            if (++depth > maxRecoveredDepth)
                return -1;
            break;
        case '}':
        case ']':
            if (--depth == 0)
                return c == '}' ? i + 1 : -1;
            break;
        default: break;
        }
    }
    return -1;
}

// Whether `bytes` hold nothing but what stands between elements of an array.
bool onlySeparators(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '[' || c == ']';
    });
}

// Calls `take(object)` for each object of `bytes` found as described above, in order;
// `take` returns whether the object decoded. Returns how many stretches of bytes between
// the objects taken held something other than separators: the elements not read.
template <typename Take>
int scanObjects(QByteArrayView bytes, qsizetype maxLength, Take take)
{
    int unread = 0;
    qsizetype gapFrom = 0;
    qsizetype at = 0;
    const char *b = bytes.data();
    while (at < bytes.size()) {
        const void *brace = std::memchr(b + at, '{', size_t(bytes.size() - at));
        if (!brace)
            break;
        const qsizetype from = static_cast<const char *>(brace) - b;
        const qsizetype end = objectEnd(bytes, from, maxLength);
        if (end > 0 && take(bytes.sliced(from, end - from))) {
            if (!onlySeparators(bytes.sliced(gapFrom, from - gapFrom)))
                ++unread;
            gapFrom = at = end;
        } else {
            at = from + 1;
        }
    }
    if (!onlySeparators(bytes.sliced(gapFrom)))
        ++unread;
    return unread;
}

constexpr qsizetype unlimited = std::numeric_limits<qsizetype>::max() / 2;

} // namespace

bool RecoveryScan::take(QByteArrayView object, bool notesWanted, bool categoriesWanted)
{
    if (notesWanted) {
        if (auto note = StoredForm::decodeNote(object); note.ok()) {
            notes.append(std::move(*note.value));
            return true;
        }
    }
    if (categoriesWanted) {
        if (auto category = StoredForm::decodeCategory(object); category.ok()) {
            categories.append(std::move(*category.value));
            return true;
        }
    }
    return false;
}

void RecoveryScan::scanValue(const QByteArray &whole, const QList<QByteArray> &parts, bool ofNotes)
{
    const auto takeOne = [&](QByteArrayView object) { return take(object, ofNotes, !ofNotes); };
    if (parts.isEmpty()) {
        unread += scanObjects(whole, unlimited, takeOne);
        return;
    }
    for (const QByteArray &part : parts)
        unread += scanObjects(part, unlimited, takeOne);
}

void RecoveryScan::scanFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return;
    const uchar *mapped = file.map(0, file.size());
    const QByteArray read = mapped ? QByteArray() : file.readAll();
    const QByteArrayView bytes = mapped ? QByteArrayView(mapped, file.size()) : QByteArrayView(read);
    // The largest page SQLite uses: a longer value spans pages and is not in one piece.
    constexpr qsizetype largestPage = 65536;
    scanObjects(bytes, largestPage, [&](QByteArrayView object) { return take(object, true, true); });
}

QStringList RecoveryScan::setAsideFiles(const QString &path)
{
    const QFileInfo store(path);
    QStringList files;
    const QDir dir = store.absoluteDir();
    for (const QString &name : dir.entryList({ store.fileName() + QStringLiteral(".damaged-*") }, QDir::Files)) {
        if (!name.endsWith(QLatin1String("-wal")) && !name.endsWith(QLatin1String("-shm")))
            files.append(dir.filePath(name));
    }
    return files;
}

RecoveryScan RecoveryScan::scanSetAside(const QString &path)
{
    RecoveryScan found;
    found.scanFile(path + QStringLiteral("-wal"));
    found.scanFile(path);
    return found;
}
