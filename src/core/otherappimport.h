#pragma once

#include "importset.h"

#include <QByteArrayView>
#include <QString>

// Readers of other note apps' exports. Each appends what it reads to an ImportSet and
// returns whether the bytes were of its format: false leaves the set as it was, so the
// caller may try another format. `name` is the source as the user knows it ("notes.json",
// "export.zip/Keep/x.json"); unreadable parts are counted under it.
//
// Everything in the bytes is data: a value of an unexpected type makes its note unreadable,
// never more. Notes come with a null id unless the source gives a UUID of its own, and with
// the source's first tag or label as their category (built-in Other when they have none).
// Notes with neither title nor text are passed over.
namespace OtherAppImport {

// Simplenote's notes.json: {"activeNotes": [...], "trashedNotes": [...]}. A note's first line
// is its title, the rest its text (less one blank line after the title); trashed notes are
// not imported. A malformed note is counted as "notes.json, note 3".
bool readSimplenote(QByteArrayView json, const QString &name, ImportSet &set);

// One Google Keep note as Google Takeout gives it (Takeout/Keep/<title>.json): title, text or
// checklist (lines "☐ item" and "☑ item"), labels. Trashed notes are passed over, archived
// ones imported. JSON that is not a Keep note is not this reader's.
bool readKeepNote(QByteArrayView json, const QString &name, ImportSet &set);

// A decrypted Standard Notes backup: {"items": [...]}. Notes keep their UUIDs; a note's
// category is the first tag (in item order) that refers to it, and the tags no note has as
// its category are listed on their own. Encrypted notes and tags are unreadable, counted as
// "backup.txt, item 4".
bool readStandardNotes(QByteArrayView json, const QString &name, ImportSet &set);

// A zip of Simplenote's export (notes.json, at the top or in source/; the per-note text
// files beside it are not read) or of Google Keep's Takeout (Takeout/Keep/*.json or
// Keep/*.json). Returns false only for a readable zip holding neither; a damaged zip, or one
// over a limit before anything was found in it, is reported in the set.
bool readZip(QByteArrayView zip, const QString &name, ImportSet &set);

} // namespace OtherAppImport
