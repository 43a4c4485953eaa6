#pragma once

#include "note.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>

// A note in Recently Deleted: the note as it was when deleted, when that was, and where it
// stood in the list then (it goes back there, clamped to the list, when restored).
struct DeletedNote
{
    Q_GADGET
    Q_PROPERTY(Note note MEMBER note CONSTANT)
    Q_PROPERTY(QDateTime deletedAt MEMBER deletedAt CONSTANT)
    Q_PROPERTY(int position MEMBER position CONSTANT)

public:
    Note note;
    QDateTime deletedAt; // UTC
    int position = 0;
};

// An earlier version of a note: its title, body and category as they were until `savedAt`,
// the moment they were changed. `note.id` is the id of the note it belongs to. A stored
// version that cannot be read is listed with `readable` false (and is left where it is).
struct NoteVersion
{
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QDateTime savedAt MEMBER savedAt CONSTANT)
    Q_PROPERTY(Note note MEMBER note CONSTANT)
    Q_PROPERTY(bool readable MEMBER readable CONSTANT)

public:
    QString key; // the defaults key it is kept under
    QDateTime savedAt; // UTC
    Note note;
    bool readable = true;
};

Q_DECLARE_METATYPE(DeletedNote)
Q_DECLARE_METATYPE(NoteVersion)

#include "storedform.h"

#include <QByteArrayView>
#include <QUuid>

#include <optional>

// How deleted notes and earlier versions are kept in the defaults store: a deleted note as
// the stored note object with two more keys, "deletedAt" (UTC time text, milliseconds,
// "2026-12-17T13:34:02.123Z") and "position"; an earlier version as the stored note object
// with "savedAt", under the key "noteVersions.<note id>.<time>" (time as
// "20261217T133402123Z", a "-2", "-3", ... after it when two fall in one millisecond), so
// that a note's versions, and which ones are old, are found from the keys alone.
namespace NoteHistoryForm {

QByteArray timeText(const QDateTime &time);
std::optional<QDateTime> parseTime(QStringView text);

QByteArray encode(const DeletedNote &deleted);
DecodeResult<DeletedNote> decodeDeleted(QByteArrayView json);
DecodeResult<QList<DeletedNote>> decodeDeletedList(QByteArrayView json);

QByteArray encodeVersion(const Note &note, const QDateTime &savedAt);
DecodeResult<Note> decodeVersion(QByteArrayView json);

// "noteVersions.<id>." : every version key of the note starts with it.
QString versionKeyPrefix(const QUuid &noteId);
// The key of a version of `noteId` saved at `savedAt`, `n` > 1 for the n-th in one millisecond.
QString versionKey(const QUuid &noteId, const QDateTime &savedAt, int n = 1);
// The note and the time a version key names; nothing for any other key.
struct VersionKey
{
    QUuid noteId;
    QDateTime savedAt;
};
std::optional<VersionKey> parseVersionKey(QStringView key);

} // namespace NoteHistoryForm
