#pragma once

#include "importset.h"
#include "note.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Notes as a folder of Markdown files, and Markdown or plain-text files read back as notes.
//
// A file written here is UTF-8: a YAML front matter between two "---" lines, then the body
// exactly as stored (no heading is added: the title lives in the front matter).
//
//     ---
//     id: 2F1C0A3E-...            the note's id, upper case
//     title: "Plan: Q3 #1"        always double-quoted, escaped by yaml-cpp
//     category:
//       name: "Work"              built-in: its English name, and the case
//       builtIn: work             personal | work | ideas | other
//     ---
//
// A custom category is written as `id` (left out when null), `name`, `icon` and `color`
// ("#rrggbb"). Files go in one folder per category, named after the category: the English
// names "Personal", "Work", "Ideas" and "Other" for the built-in ones, whatever the language,
// so that the same notes always give the same export.
//
// Reading (readFile) takes any UTF-8 text:
// - A UTF-8 byte order mark is dropped. When the first line ends in CR LF, every CR LF in the
//   file is read as LF; otherwise line ends are kept as they are, so that a file written here
//   gives back its body byte for byte.
// - Front matter: the file starts with a line "---" and a later line "---" or "..." closes
//   it; the YAML between must be a mapping (or empty). Keys read: `id` (a UUID, else ignored),
//   `title`, `category` (a mapping as above, or a plain string naming a category) and `tags`
//   (a list, or one string; its first tag names the category when there is no `category`; a
//   leading "#" is dropped). Other keys are ignored; a null value counts as absent. YAML that
//   does not parse, is not a mapping, has one of these keys of the wrong type, is larger than
//   maxFrontMatterBytes, nests brackets deeper than maxFrontMatterDepth or indents a line
//   further than maxFrontMatterIndent is broken: the whole file is
//   then the body, front matter included; the title is read by the rules below from the text
//   after the front matter, leaving the body whole; and the set counts the file.
// - Title: the front matter's `title`. Else the first non-blank line gives it: in Markdown an
//   ATX heading ("# Title", levels 1 to 6, closing #s dropped) or a setext heading (a line
//   under which "===" or "---" stands) gives its text; any other first line (and every first
//   line of a .txt file) is the title as it stands, trimmed. That line (with its underline)
//   is then taken out of the body, with the blank lines before it and one blank line after
//   it; the rest is the body. A heading with no text gives no title. With no title so far,
//   the file name without its extension is the title.
// - Category: the front matter's; else the folder the file sits in, by name; else Other.
// - Unicode noncharacters (U+FFFF and the like) in the title and the category's texts are read
//   as U+FFFD: the YAML writer cannot keep them, and what is read must write back unchanged.
//   The body keeps them.
namespace MarkdownForm {

// Larger front matter is treated as broken rather than handed to the YAML parser.
inline constexpr qsizetype maxFrontMatterBytes = 64 * 1024;
// Front matter that nests collections deeper than this is broken. The YAML parser recurses
// once per level, so this keeps it far from the end of any thread's stack.
inline constexpr int maxFrontMatterDepth = 64;
// Likewise for nesting by indentation: columns of indentation and block indicators ("- ").
inline constexpr int maxFrontMatterIndent = 128;
// Most UTF-8 bytes in one component of an exported path, the extension included.
inline constexpr qsizetype maxNameBytes = 200;

// The English name of a built-in category ("Personal", ...), used for its folder and in the
// front matter; for a custom category its own name.
QString exportName(const Category &category);

// The whole file for `note`, as UTF-8. Unicode noncharacters in the title and the category's
// texts are written as U+FFFD (the YAML writer does not keep them); the body is written as is.
QByteArray noteFile(const Note &note);

// `text` made into a name that every common file system takes, `extension` appended (empty
// for a folder): Unicode NFC; control characters and line breaks become spaces and runs of
// white space one space; / \ < > : " | ? * become "_"; no leading dot, no leading or trailing
// space, no trailing dot; a reserved Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
// in any case, with or without an extension after it) gets "_" after the device name; at most
// maxNameBytes UTF-8 bytes in all, cut between graphemes (between characters when one
// grapheme alone is too long). Nothing left gives "Untitled".
QString safeFileName(const QString &text, QStringView extension = u".md");

// The relative path of each note's file in an export, in the order of `notes`:
// "<category folder>/<name>.md", every part made safe by safeFileName. Names are unique within
// a folder when compared case-insensitively (NFC, then case folded): a later note whose name
// is taken gets " (2)", " (3)", ... (the first number that is free), still within the byte
// limit. Folders whose names differ only in case are one folder, spelled as first met. The same
// notes in the same order always give the same paths.
QList<QString> fileNames(const QList<Note> &notes);

// Reads one .md, .markdown or .txt file (the extension of `fileName` says which; anything but
// .txt reads as Markdown) into `set`: one note, or one unreadable source when the bytes are
// not UTF-8. `fileName` is the name the user knows the file by (a relative path is fine);
// `folderName` is the name of the folder it sits in, empty at the top.
void readFile(QByteArrayView bytes, const QString &fileName, const QString &folderName, ImportSet &set);

} // namespace MarkdownForm
