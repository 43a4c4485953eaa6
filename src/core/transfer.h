#pragma once

#include "backupform.h"
#include "importset.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// Notes leaving and coming in as files: reading what a user picked (files, folders, zip
// archives, in every format the app imports), writing a backup file or a folder of Markdown
// files, and the automatic backups. Everything here runs on any thread and touches no store
// but through a read-only snapshot of its file.
namespace Transfer {

// How far a long job is, and whether to stop: `cancel` is read between files and notes,
// `report` is told the work done out of the total (both in the job's own units).
struct Progress
{
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(qint64 done, qint64 total)> report;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void operator()(qint64 done, qint64 total) const
    {
        if (report)
            report(done, total);
    }
};

// Reads every file, folder and archive in `paths` in the order given. A folder is read with
// everything under it (hidden files and links left out); each file goes by its name: ".json"
// (a Plovi.Notes backup, a Simplenote notes.json, a Standard Notes backup or a Google Keep
// note), ".zip" (a Simplenote or Google Keep export, or an archive of such files), ".md",
// ".markdown" and ".txt" (Markdown or plain text, in the category of the folder they are
// in). In a folder, files of other kinds are passed over; a file picked by itself that is
// none of these is unreadable. Reading stops early at the limits of ImportSet, and when
// cancelled (`cancelled` is then set and what was read must be dropped).
ImportSet read(const QStringList &paths, const Progress &progress = {}, bool *cancelled = nullptr);

// Whether a path given for an export names a backup file (".json") or a folder for Markdown
// files (anything else).
bool isBackupPath(const QString &path);

struct Written
{
    bool ok = false;
    bool cancelled = false;
    QString error; // what went wrong, from the system, when not ok and not cancelled
    int notes = 0;
};

// Writes a backup file: to a temporary file beside it that replaces `file` once complete, so
// an earlier file stays whole until then; readable by the user only.
Written writeBackup(const QString &file, const BackupForm::Backup &backup, const Progress &progress = {});

// Writes one Markdown file per note into `folder` (made if missing), in a folder per
// category, named after the note's title (see MarkdownForm). The files are written in a
// hidden folder inside `folder` first and moved into place once all are written; files of
// the same names from an earlier export are replaced, other files are left alone.
Written writeMarkdown(const QString &folder, const QList<Note> &notes, const Progress &progress = {});

// What the store file at `storePath` holds, read-only (a running app is not disturbed):
// notes, categories, Recently Deleted and every earlier version. Nothing, with `error` set,
// when the file cannot be opened or its notes or categories cannot be read.
std::optional<BackupForm::Backup> readStore(const QString &storePath, QString *error = nullptr);
// Every readable earlier version kept in the store file, oldest key first.
QList<NoteVersion> readVersions(const QString &storePath);

// Automatic backups: files named "plovi-notes-<UTC time>.json" in a folder of their own.
QString backupFileName(const QDateTime &time);
// The copy of every note written before a restore replaces them: never pruned.
QString beforeRestoreFileName(const QDateTime &time);
// The backups in `folder`, newest first.
QStringList backupsIn(const QString &folder);
// The time of the newest backup in `folder`, if any.
std::optional<QDateTime> lastBackupTime(const QString &folder);
// Removes all but the `keep` newest backups; returns how many went.
int pruneBackups(const QString &folder, int keep);

} // namespace Transfer
