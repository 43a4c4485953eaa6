#pragma once

#include "importset.h"
#include "note.h"
#include "notehistory.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QIODevice;

// A Plovi.Notes backup: one JSON object, written compactly, keys in this order:
//
//   "format"          "plovi-notes-backup"
//   "version"         1 (this layout); a reader takes a higher version as long as the keys
//                     below keep their form, and ignores keys it does not know
//   "exportedAt"      UTC time text, "2026-12-18T13:34:02.123Z"
//   "app"             "Plovi.Notes"
//   "appVersion"      the version of the app that wrote it
//   "categories"      the categories as stored (built-ins included), in list order
//   "notes"           the notes as stored, in list order
//   "recentlyDeleted" Recently Deleted as stored: each note object with "deletedAt" and
//                     "position", oldest deletion first
//   "noteVersions"    every kept earlier version: the note object as it was, with "savedAt",
//                     the time it was changed
//
// Notes and categories are exactly the objects the store keeps under "notes" and
// "categories", so a backup reads like the store itself.
namespace BackupForm {

inline constexpr char formatName[] = "plovi-notes-backup";
inline constexpr int version = 1;

struct Backup
{
    QList<Category> categories;
    QList<Note> notes;
    QList<DeletedNote> deleted;
    QList<NoteVersion> versions; // only readable ones are written
    QDateTime exportedAt;
};

// Writes `backup` to `out` in pieces of about a megabyte. `progress` (when given) is told how
// many notes are written so far and stops the write by returning false. False when the
// device refused a write or the write was stopped.
bool write(QIODevice &out, const Backup &backup, const std::function<bool(qsizetype notes)> &progress = {});
QByteArray encode(const Backup &backup);

// Whether `json` starts like a backup: an object whose first key is "format" with our name.
bool looksLikeBackup(QByteArrayView json);

// Reads a backup into `set`: every note, category, deleted note and version that decodes on
// its own; each one that does not counts as unreadable ("name, note 5"). False, with nothing
// added, when `json` is not a backup at all (not JSON, not an object, another "format").
// `readableAfter` bytes after the end of `json` may be read (a buffer with room for the
// parser's look-ahead); with fewer than it needs, the bytes are copied first.
bool read(QByteArrayView json, const QString &name, ImportSet &set, qsizetype readableAfter = 0);
// The room read() needs after the bytes to use them where they are.
qsizetype readAhead();

} // namespace BackupForm
