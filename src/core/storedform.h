#pragma once

#include "note.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Why a stored value could not be read, with the path of keys and indices that leads to
// the faulty value ("Index 3", "category", "custom", ...).
struct DecodingError
{
    enum class Kind { TypeMismatch, ValueNotFound, KeyNotFound, DataCorrupted };
    Kind kind = Kind::DataCorrupted;
    QStringList codingPath;
    QString description;

    // One line: the kind, the coding path and the description.
    QString toString() const;
};

template <typename T>
struct DecodeResult
{
    std::optional<T> value;
    DecodingError error; // meaningful only when !value

    bool ok() const { return value.has_value(); }
};

// The JSON form in which notes and categories are kept in the defaults store.
// Writing is compact, keys in a fixed order; reading accepts any valid JSON, any key
// order and unknown keys, and fails the whole value on the first fault.
namespace StoredForm {

// The canonical 36-character form, upper case.
QByteArray uuidText(const QUuid &id);
// Exactly 8-4-4-4-12 hexadecimal digits, either case; anything else gives nothing.
std::optional<QUuid> parseUuid(QStringView text);

// Appends `text` as a JSON string literal (quotes included), escaped as Qt's JSON writer does.
void appendString(QByteArray &out, QStringView text);

QByteArray encode(const CustomCategory &category);
QByteArray encode(const Category &category);
QByteArray encode(const Note &note);
QByteArray encodeNotes(const QList<Note> &notes);
QByteArray encodeCategories(const QList<Category> &categories);
// "[" + the already-encoded elements joined by "," + "]".
QByteArray joinArray(const QList<QByteArray> &elements);

DecodeResult<CustomCategory> decodeCustomCategory(QByteArrayView json);
DecodeResult<Category> decodeCategory(QByteArrayView json);
DecodeResult<Note> decodeNote(QByteArrayView json);
DecodeResult<QList<Note>> decodeNotes(QByteArrayView json);
DecodeResult<QList<Category>> decodeCategories(QByteArrayView json);

// The description of the error for a category object with no known case key.
inline constexpr const char16_t *unknownCategoryDescription = u"Неизвестный тип категории";

} // namespace StoredForm
