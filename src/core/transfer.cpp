/*
 * Turns picked files, folders and archives into one ImportSet, and turns notes into a backup file
 * or a tree of Markdown files. Reading first lists the files, then loads each one and hands its
 * bytes to the reader for its kind; results, unreadable names and limits hit all gather in the
 * same set. Both writers build their output aside and move it into place at the end. The rest
 * takes a backup out of a store file, and recognises, lists and prunes automatic backups purely by
 * the time in their names.
 */
#include "transfer.h"

#include "defaultsstore.h"
#include "markdownform.h"
#include "notestorelog.h"
#include "otherappimport.h"
#include "storedform.h"
#include "ziparchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace Transfer {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnly | QFileDevice::ExeOwner;

enum class Kind { Json, Zip, Text, Other };

// Goes by the name alone, never the content, and by what follows the last dot: "a.md.ZIP" is a
// Zip, and a name without a suffix is Other.
Kind kindOf(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return Kind::Json;
    if (suffix == QLatin1String("zip"))
        return Kind::Zip;
    if (suffix == QLatin1String("md") || suffix == QLatin1String("markdown") || suffix == QLatin1String("txt"))
        return Kind::Text;
    return Kind::Other;
}

// One JSON file in any of the formats read: false when it is none of them.
bool readJson(QByteArrayView bytes, const QString &name, ImportSet &set, qsizetype readableAfter = 0)
{
    // The order matters: the first reader to return true claims the file and the later ones are
    // not tried. Only BackupForm is told how many bytes can be read past the end.
    return BackupForm::read(bytes, name, set, readableAfter) || OtherAppImport::readSimplenote(bytes, name, set)
        || OtherAppImport::readStandardNotes(bytes, name, set) || OtherAppImport::readKeepNote(bytes, name, set);
}

// Declared ahead because readArchive() and readBytes() call each other. The default of 0 suits
// archive entries, for which no readable room after the bytes is promised.
void readBytes(QByteArrayView bytes, const QString &name, const QString &folderName, Kind kind, ImportSet &set,
               qsizetype readableAfter = 0);

// An archive that is no known export: its entries are read one by one, as a folder's files.
void readArchive(QByteArrayView bytes, const QString &name, ImportSet &set)
{
    if (OtherAppImport::readZip(bytes, name, set))
        return;
    // Archives inside archives are not opened (a way to multiply a bomb), nor media.
    ZipArchive::forEachEntry(
        bytes,
        [&](const QString &path, const QByteArray &entry) {
            // Only the innermost folder is passed on: "Notes/Work/a.md" gives "Work". An entry at
            // the top, "a.md", has the path "." and gives an empty name.
            const QString folder = QFileInfo(path).path();
            readBytes(entry, ZipArchive::entryName(name, path),
                      folder == QLatin1String(".") ? QString() : QFileInfo(folder).fileName(), kindOf(path), set);
            return true;
        },
        set, name, ZipArchive::Limits(),
        [](const QString &path) {
            // Asked before an entry is unpacked, so entries of other kinds cost no unpacking and
            // are not listed as unreadable. Leaving Zip out also keeps the recursion through
            // readBytes() to one level.
            const Kind kind = kindOf(path);
            return kind == Kind::Text || kind == Kind::Json;
        });
}

void readBytes(QByteArrayView bytes, const QString &name, const QString &folderName, Kind kind, ImportSet &set,
               qsizetype readableAfter)
{
    switch (kind) {
    case Kind::Json:
        if (!readJson(bytes, name, set, readableAfter))
            set.addUnreadable(name);
        break;
    case Kind::Zip:
        readArchive(bytes, name, set);
        break;
    case Kind::Text:
        MarkdownForm::readFile(bytes, name, folderName, set);
        break;
    case Kind::Other:
        // Reached by files picked by themselves; the folder walk and the archive filter drop this
        // kind earlier without a report.
        set.addUnreadable(name);
        break;
    }
}

void readFile(const QFileInfo &file, const QString &name, const QString &folderName, ImportSet &set)
{
    if (file.size() > ImportSet::maxFileBytes) {
        set.stop(ImportSet::Limit::FileTooLarge, name);
        return;
    }
    QFile f(file.filePath());
    if (!f.open(QIODevice::ReadOnly)) {
        set.addUnreadable(name);
        return;
    }
    // Read once into a buffer with room for the JSON parser's look-ahead, and no more than
    // the limit even if the file grows meanwhile.
    const qint64 size = f.size();
    // The full capacity is reserved before the resize so that the buffer is not reallocated
    // without the spare room. The one byte past the size shows growth: for a file of 100 bytes 101
    // are asked for, and getting 101 means it has grown since its size was taken.
    QByteArray bytes;
    bytes.reserve(qsizetype(size) + BackupForm::readAhead() + 1);
    bytes.resize(qsizetype(size) + 1);
    const qint64 read = f.read(bytes.data(), size + 1);
    if (read < 0) {
        set.addUnreadable(name);
        return;
    }
    if (read > size) {
        set.stop(ImportSet::Limit::FileTooLarge, name);
        return;
    }
    // Shrinking keeps the capacity, so what is left over is memory the parser may look into: at
    // least readAhead() + 1 bytes after the content. The bytes must reach readBytes() without a
    // copy, which could lose that room. A file that became shorter is read as far as it goes.
    bytes.resize(qsizetype(read));
    readBytes(bytes, name, folderName, kindOf(file.fileName()), set, bytes.capacity() - bytes.size());
}

// `path`, unless a file there is not the export of `note` (its front matter names another id,
// or none): then the first free "name (n).md" beside it, within the length of a name.
QString freeNameFor(const QString &path, const Note &note)
{
    // True means the path may be written: nothing is there, or it is this note's own earlier
    // export. A file that cannot be opened counts as someone else's, and a note with a null id
    // never matches an existing file.
    const auto isOurs = [&](const QString &candidate) {
        QFile existing(candidate);
        if (!existing.exists())
            return true;
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        // The id is on the front matter's first lines.
        const QByteArray head = existing.read(4096);
        return !note.id.isNull() && head.startsWith("---")
            && head.contains(QByteArray("id: ") + StoredForm::uuidText(note.id));
    };
    if (isOurs(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = QStringLiteral(".md");
    QString base = info.fileName().chopped(suffix.size());
    // "Plan.md" taken by another file becomes "Plan (2).md", then "Plan (3).md". A numbered file
    // that is already this note's is reused, so repeated exports do not pile up copies. The name
    // is held to 200 bytes of UTF-8: the tail " (2).md" takes 7, leaving 193 for the base. The
    // base is cut from its end, a surrogate pair going as a whole.
    for (int n = 2;; ++n) {
        const QString tail = QStringLiteral(" (%1)").arg(n) + suffix;
        while (!base.isEmpty() && (base + tail).toUtf8().size() > 200)
            base.chop(base.back().isLowSurrogate() && base.size() > 1 ? 2 : 1);
        const QString candidate = info.dir().filePath(base + tail);
        if (!QFileInfo::exists(candidate) || isOurs(candidate))
            return candidate;
    }
}

} // namespace

ImportSet read(const QStringList &paths, const Progress &progress, bool *cancelled)
{
    ImportSet set;
    if (cancelled)
        *cancelled = false;
    // First the files, so that progress can count them.
    struct Item
    {
        QFileInfo file;
        QString name;
        QString folder;
    };
    QList<Item> items;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // A path that does not exist also lands here, and readFile() then reports it as unreadable
        // when it fails to open.
        if (!info.isDir()) {
            items.append({ info, info.fileName(), QString() });
            continue;
        }
        const QDir root(info.absoluteFilePath());
        QDirIterator it(root.path(), QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            if (file.isSymLink() || file.isHidden())
                continue;
            // Nothing below a hidden folder (".git", a half-written export) either.
            const QString relative = root.relativeFilePath(file.absoluteFilePath());
            // Tested on the path below the picked folder, so a hidden folder that was itself
            // picked is still read.
            if (relative.startsWith(QLatin1Char('.')) || relative.contains(QLatin1String("/.")))
                continue;
            if (kindOf(file.fileName()) == Kind::Other)
                continue;
            if (items.size() >= ImportSet::maxEntries) {
                set.stop(ImportSet::Limit::TooManyEntries, info.fileName());
                break;
            }
            // For a picked folder "Notes", the file "Work/a.md" is shown as "Notes/Work/a.md" with
            // the folder "Work". A file directly inside gets "Notes" as its folder, unlike a
            // top-level archive entry, which gets none.
            items.append({ file, info.fileName() + QLatin1Char('/') + relative, file.dir().dirName() });
            if (progress.cancelled())
                break;
        }
    }
    qint64 done = 0;
    progress(0, items.size());
    for (const Item &item : std::as_const(items)) {
        if (progress.cancelled()) {
            if (cancelled)
                *cancelled = true;
            return {};
        }
        readFile(item.file, item.name, item.folder, set);
        progress(++done, items.size());
    }
    // Catches a cancel during the last file, or during the listing when it found nothing, which
    // the check in the loop cannot see.
    if (progress.cancelled()) {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    return set;
}

bool isBackupPath(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0;
}

Written writeBackup(const QString &file, const BackupForm::Backup &backup, const Progress &progress)
{
    Written result;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        result.error = out.errorString();
        return result;
    }
    // Set while the file is still empty, so the notes are not exposed through wider permissions
    // while being written.
    out.setPermissions(ownerOnly);
    const bool written = BackupForm::write(out, backup, [&](qsizetype notes) {
        progress(notes, backup.notes.size());
        return !progress.cancelled();
    });
    // A cancel that arrives after the last progress call still discards the file, even though the
    // write itself succeeded.
    if (!written || progress.cancelled()) {
        result.cancelled = progress.cancelled();
        result.error = out.errorString();
        // After cancelWriting(), commit() discards the temporary file and leaves an earlier backup
        // at `file` as it was.
        out.cancelWriting();
        out.commit();
        return result;
    }
    if (!out.commit()) {
        result.error = out.errorString();
        return result;
    }
    result.ok = true;
    result.notes = int(backup.notes.size());
    return result;
}

Written writeMarkdown(const QString &folder, const QList<Note> &notes, const Progress &progress)
{
    Written result;
    QDir target(folder);
    if (!target.exists() && !QDir().mkpath(folder)) {
        result.error = QStringLiteral("cannot make the folder %1").arg(folder);
        return result;
    }
    // Written in a hidden folder first: a cancel or a failure leaves the target as it was.
    QTemporaryDir staging(target.filePath(QStringLiteral(".plovi-export-XXXXXX")));
    if (!staging.isValid()) {
        result.error = staging.errorString();
        return result;
    }
    // One name per note, at the same index, with the category folder in it; both loops below rely
    // on that pairing.
    const QStringList names = MarkdownForm::fileNames(notes);
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (progress.cancelled()) {
            result.cancelled = true;
            return result;
        }
        const QString path = staging.filePath(names[i]);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        const QByteArray bytes = MarkdownForm::noteFile(notes[i]);
        // NewOnly makes a repeated name an error instead of letting one note overwrite another.
        // The flush brings out write errors here, while no file has yet been moved into the
        // target.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !out.setPermissions(ownerOnly)
            || out.write(bytes) != bytes.size() || !out.flush()) {
            result.error = out.errorString();
            return result;
        }
        out.close();
        // Reports every 64 notes and at the end: 130 notes give 64, 128 and 130.
        if ((i + 1) % 64 == 0 || i + 1 == notes.size())
            progress(i + 1, notes.size());
    }
    // Into place: one rename per file, replacing an earlier export's file of the same note;
    // a file of the same name that is not one (the user's own) stays, and the note takes the
    // next free name.
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // The name is chosen just before each move, so files placed earlier in this loop count as
        // taken too. Cancelling is no longer looked at from here on.
        const QString to = freeNameFor(target.filePath(names[i]), notes[i]);
        const QString from = staging.filePath(names[i]);
        if (!QDir().mkpath(QFileInfo(to).path())) {
            result.error = QStringLiteral("cannot make the folder %1").arg(QFileInfo(to).path());
            return result;
        }
        // The staging folder lies inside the target, so the move normally stays on one file
        // system, where rename() replaces an existing file in a single step.
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            result.error = QString::fromLocal8Bit(strerror(errno));
            return result;
        }
    }
    result.ok = true;
    result.notes = int(notes.size());
    return result;
}

namespace {

// The readable earlier versions among stored values, oldest key first.
QList<NoteVersion> versionsIn(const QHash<QString, DefaultsStore::Stored> &values)
{
    QList<NoteVersion> versions;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The time comes from the key and the note from the value. An entry whose key, type or
        // content does not fit is skipped, so one damaged version does not cost the others.
        const auto key = NoteHistoryForm::parseVersionKey(it.key());
        if (!key || it->type != int(DefaultsStore::Type::Data))
            continue;
        auto decoded = NoteHistoryForm::decodeVersion(it->bytes);
        if (decoded.ok())
            versions.append(NoteVersion { it.key(), key->savedAt, std::move(*decoded.value), true });
    }
    // A QHash has no useful order, so the order by key is made here.
    std::sort(versions.begin(), versions.end(), [](const NoteVersion &a, const NoteVersion &b) { return a.key < b.key; });
    return versions;
}

} // namespace

std::optional<BackupForm::Backup> readStore(const QString &storePath, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<BackupForm::Backup> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    const QString notesKey = QStringLiteral("notes"), categoriesKey = QStringLiteral("categories"),
                  deletedKey = QStringLiteral("recentlyDeleted");
    const auto values = DefaultsStore::valuesFromFile(storePath, { notesKey, categoriesKey, deletedKey },
                                                      QStringLiteral("noteVersions."));
    if (!values)
        return fail(QStringLiteral("cannot open %1").arg(storePath));
    BackupForm::Backup backup;
    backup.exportedAt = QDateTime::currentDateTimeUtc();
    // Stands when the store has no categories saved; a stored list replaces these and is not
    // merged with them.
    backup.categories = Category::builtIns();
    // A missing key and a value of another type look the same to the callers below: the backup
    // keeps its default for that part and no error is raised.
    const auto dataOf = [&](const QString &key) -> std::optional<QByteArray> {
        const auto it = values->constFind(key);
        if (it == values->cend() || it->type != int(DefaultsStore::Type::Data))
            return std::nullopt;
        return it->bytes;
    };
    if (const auto bytes = dataOf(notesKey)) {
        auto decoded = StoredForm::decodeNotes(*bytes);
        if (!decoded.ok())
            return fail(QStringLiteral("the stored notes cannot be read: %1").arg(decoded.error.toString()));
        backup.notes = std::move(*decoded.value);
    }
    if (const auto bytes = dataOf(categoriesKey)) {
        auto decoded = StoredForm::decodeCategories(*bytes);
        if (!decoded.ok())
            return fail(QStringLiteral("the stored categories cannot be read: %1").arg(decoded.error.toString()));
        backup.categories = std::move(*decoded.value);
    }
    // Unlike notes and categories, a deleted list that cannot be decoded is left empty and does
    // not fail the whole read.
    if (const auto bytes = dataOf(deletedKey)) {
        auto decoded = NoteHistoryForm::decodeDeletedList(*bytes);
        if (decoded.ok())
            backup.deleted = std::move(*decoded.value);
    }
    backup.versions = versionsIn(*values);
    return backup;
}

QList<NoteVersion> readVersions(const QString &storePath)
{
    // A store that cannot be opened gives the same empty list as one without versions.
    const auto values = DefaultsStore::valuesFromFile(storePath, {}, QStringLiteral("noteVersions."));
    return values ? versionsIn(*values) : QList<NoteVersion>();
}

namespace {
const QString backupPrefix = QStringLiteral("plovi-notes-");
const QString backupTimeFormat = QStringLiteral("yyyyMMdd'T'HHmmss'Z'");

// The UTC time in a backup's file name; invalid for any other name.
QDateTime timeOfBackup(const QString &fileName)
{
    if (!fileName.startsWith(backupPrefix) || !fileName.endsWith(QLatin1String(".json")))
        return {};
    const QString text = fileName.mid(backupPrefix.size()).chopped(5); // yyyyMMddTHHmmssZ
    // The length is checked first, so the indexing stays in range. Positions 0 to 7 hold the date,
    // 8 the "T", 9 to 14 the time and 15 the "Z".
    if (text.size() != 16 || text[8] != QLatin1Char('T') || text[15] != QLatin1Char('Z'))
        return {};
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(9, 6), QStringLiteral("HHmmss"));
    return date.isValid() && time.isValid() ? QDateTime(date, time, Qt::UTC) : QDateTime();
}
} // namespace

QString backupFileName(const QDateTime &time)
{
    // Converted to UTC so that names sort by time whatever the local zone; timeOfBackup() must be
    // able to parse this form back.
    return backupPrefix + time.toUTC().toString(backupTimeFormat) + QStringLiteral(".json");
}

QString beforeRestoreFileName(const QDateTime &time)
{
    // The extra words make the part after the prefix 31 characters long instead of 16, so
    // timeOfBackup() rejects it. That is what keeps these copies out of backupsIn() and so out of
    // pruning.
    return backupPrefix + QStringLiteral("before-restore-") + time.toUTC().toString(backupTimeFormat)
        + QStringLiteral(".json");
}

QStringList backupsIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList({ backupPrefix + QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    // The time in the name sorts as text; newest first.
    std::reverse(names.begin(), names.end());
    QStringList paths;
    for (const QString &name : std::as_const(names)) {
        // The wildcard above also matches the copies made before a restore and other files with
        // the prefix; only names with a valid time pass.
        if (timeOfBackup(name).isValid())
            paths << QDir(folder).filePath(name);
    }
    return paths;
}

std::optional<QDateTime> lastBackupTime(const QString &folder)
{
    const QStringList backups = backupsIn(folder);
    if (backups.isEmpty())
        return std::nullopt;
    // Taken from the name, not from the file's modification time, so copying or touching a backup
    // does not change it.
    return timeOfBackup(QFileInfo(backups.first()).fileName());
}

int pruneBackups(const QString &folder, int keep)
{
    const QStringList backups = backupsIn(folder);
    int removed = 0;
    // The list is newest first, so `keep` is the index of the first one to go and must not be
    // negative: with 5 backups and a `keep` of 3, indexes 3 and 4 are removed. A file that cannot
    // be removed is not counted and does not stop the rest.
    for (qsizetype i = keep; i < backups.size(); ++i)
        removed += QFile::remove(backups[i]) ? 1 : 0;
    return removed;
}

} // namespace Transfer
