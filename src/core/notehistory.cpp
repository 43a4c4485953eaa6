/*
 * Turns deleted notes and earlier versions into JSON and back, and builds and parses the keys
 * versions are stored under. Encoding appends extra keys to the object StoredForm writes, and
 * decoding gives the same bytes to StoredForm for the note. The extra keys of a deleted note are
 * first looked for at the very end of the text, where encode() puts them; only when they are not
 * found there is the object parsed again.
 */
#include "notehistory.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace NoteHistoryForm {

namespace {

const QString keyPrefix = QStringLiteral("noteVersions.");
// Fixed width: 18 characters, to which versionKey() adds a Z. parseVersionKey() reads by position
// and must change along with it.
const QString keyTimeFormat = QStringLiteral("yyyyMMddTHHmmsszzz"); // written in UTC

// The stored note object `note` with `extra` (",\"key\":value..." text) added at its end.
QByteArray withKeys(const Note &note, const QByteArray &extra)
{
    // Needs an encoded note that ends in its closing brace and has at least one key, since `extra`
    // begins with a comma.
    QByteArray out = StoredForm::encode(note);
    out.chop(1); // the closing brace
    out += extra;
    out += '}';
    return out;
}

DecodingError corrupted(const QString &key, const QString &description)
{
    DecodingError error;
    error.kind = DecodingError::Kind::DataCorrupted;
    error.codingPath = { key };
    error.description = description;
    return error;
}

// The object `json` as a QJsonObject, or an error.
std::optional<QJsonObject> objectOf(QByteArrayView json, DecodingError &error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        error = corrupted(QString(), QStringLiteral("not a JSON object"));
        return std::nullopt;
    }
    return doc.object();
}

std::optional<QDateTime> timeOf(const QJsonObject &object, const QString &key, DecodingError &error)
{
    const QJsonValue value = object.value(key);
    if (!value.isString()) {
        // A missing key, a value of the wrong type and text that is no time each get their own
        // error kind; corrupted() sets the kind for the last, and the line below replaces it for
        // the other two.
        error = corrupted(key, value.isUndefined() ? QStringLiteral("missing") : QStringLiteral("not a string"));
        error.kind = value.isUndefined() ? DecodingError::Kind::KeyNotFound : DecodingError::Kind::TypeMismatch;
        return std::nullopt;
    }
    auto time = parseTime(value.toString());
    if (!time)
        error = corrupted(key, QStringLiteral("not a time"));
    return time;
}

} // namespace

QByteArray timeText(const QDateTime &time)
{
    // Gives exactly 24 characters for a four-digit year, the length writtenTail() counts on.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
}

std::optional<QDateTime> parseTime(QStringView text)
{
    // An offset is accepted and converted: 14:34:02.123+01:00 becomes 13:34:02.123 UTC. The year
    // is checked after the conversion, which can carry a time at the end of 9999 into the year
    // 10000.
    QDateTime time = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    time = time.toUTC();
    // Written back as four-digit years only.
    if (time.date().year() < 1 || time.date().year() > 9999)
        return std::nullopt;
    return time;
}

QByteArray encode(const DeletedNote &deleted)
{
    // The order and spelling of these keys, with no spaces, are what writtenTail() matches; a
    // change here alone would send every read through the full parse.
    return withKeys(deleted.note, ",\"deletedAt\":\"" + timeText(deleted.deletedAt) + "\",\"position\":"
                                          + QByteArray::number(deleted.position));
}

namespace {

// The two keys as this app writes them, last in the object: read without a second parse.
std::optional<std::pair<QDateTime, int>> writtenTail(QByteArrayView json)
{
    static const QByteArrayView key(",\"deletedAt\":\"");
    static const QByteArrayView between("\",\"position\":");
    // Where the key starts if the position has one digit; the 2 is that digit and the closing
    // brace. Each further digit moves the start one byte back, so position 1234 puts it at tail -
    // 3, and ten digits at tail - 9.
    const qsizetype tail = json.size() - (key.size() + 24 + between.size() + 2);
    if (tail < 0 || !json.endsWith('}'))
        return std::nullopt;
    // The time has exactly 24 characters; the position at most 10 digits.
    for (qsizetype at = std::max<qsizetype>(0, tail - 9); at <= tail; ++at) {
        if (json.sliced(at, key.size()) != key)
            continue;
        // `at` is never beyond `tail`, so this slice and those after it stay inside `json`.
        const QByteArrayView time = json.sliced(at + key.size(), 24);
        if (json.sliced(at + key.size() + 24, between.size()) != between)
            return std::nullopt;
        const QByteArrayView digits = json.sliced(at + key.size() + 24 + between.size()).chopped(1);
        bool ok = false;
        const int position = digits.toInt(&ok);
        const auto parsed = parseTime(QString::fromLatin1(time));
        // Nothing here means "use the full parse", not "broken". Position 3000000000 does not fit
        // an int, so it ends up there and is clamped.
        if (!ok || position < 0 || !parsed || digits.startsWith('+'))
            return std::nullopt;
        return std::make_pair(*parsed, position);
    }
    return std::nullopt;
}

} // namespace

DecodeResult<DeletedNote> decodeDeleted(QByteArrayView json)
{
    DecodeResult<DeletedNote> result;
    // The note is decoded first, so a fault in it is the one reported even when the extra keys are
    // bad too.
    auto note = StoredForm::decodeNote(json);
    if (!note.ok()) {
        result.error = note.error;
        return result;
    }
    if (const auto tail = writtenTail(json)) {
        result.value = DeletedNote { std::move(*note.value), tail->first, tail->second };
        return result;
    }
    const auto object = objectOf(json, result.error);
    if (!object)
        return result;
    const auto deletedAt = timeOf(*object, QStringLiteral("deletedAt"), result.error);
    if (!deletedAt)
        return result;
    const QJsonValue position = object->value(QStringLiteral("position"));
    if (!position.isDouble()) {
        result.error = corrupted(QStringLiteral("position"), QStringLiteral("not a number"));
        return result;
    }
    // Clamping comes before the cast so that the value fits an int: -3 gives 0, 2.9 gives 2 and
    // 1e12 gives 1000000000.
    result.value = DeletedNote { std::move(*note.value), *deletedAt, int(std::clamp(position.toDouble(), 0.0, 1e9)) };
    return result;
}

std::optional<QDateTime> deletedAtOf(QByteArrayView json)
{
    // With the tail in place the note itself is not decoded, so a time can come back even for a
    // note that would not decode. The fallback needs the whole object to be readable.
    if (const auto tail = writtenTail(json))
        return tail->first;
    auto deleted = decodeDeleted(json);
    return deleted.ok() ? std::optional<QDateTime>(deleted.value->deletedAt) : std::nullopt;
}

DecodeResult<QList<DeletedNote>> decodeDeletedList(QByteArrayView json)
{
    DecodeResult<QList<DeletedNote>> result;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        result.error = corrupted(QString(), QStringLiteral("not a JSON array"));
        return result;
    }
    QList<DeletedNote> list;
    const QJsonArray array = doc.array();
    list.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // decodeDeleted() takes bytes, so each element is written out again. QJsonObject orders
        // its keys by name, so the two extra keys may no longer be last, and the full parse then
        // finds them.
        const QByteArray element = QJsonDocument(array.at(i).toObject()).toJson(QJsonDocument::Compact);
        auto deleted = array.at(i).isObject() ? decodeDeleted(element) : DecodeResult<DeletedNote> {};
        if (!deleted.ok()) {
            result.error = array.at(i).isObject() ? deleted.error : corrupted(QString(), QStringLiteral("not an object"));
            // The first bad element fails the whole list, and its index leads the path: a bad
            // third element gives "Index 2". An empty array is a valid empty list.
            result.error.codingPath.prepend(QStringLiteral("Index %1").arg(i));
            return result;
        }
        list.append(std::move(*deleted.value));
    }
    result.value = std::move(list);
    return result;
}

QByteArray encodeVersion(const Note &note, const QDateTime &savedAt)
{
    return withKeys(note, ",\"savedAt\":\"" + timeText(savedAt) + '"');
}

DecodeResult<Note> decodeVersion(QByteArrayView json)
{
    // "savedAt" is not read here; parseVersionKey() gets the time from the key.
    return StoredForm::decodeNote(json);
}

QString versionKeyPrefix(const QUuid &noteId)
{
    return keyPrefix + QString::fromLatin1(StoredForm::uuidText(noteId)) + QLatin1Char('.');
}

QString versionKey(const QUuid &noteId, const QDateTime &savedAt, int n)
{
    QString key = versionKeyPrefix(noteId) + savedAt.toUTC().toString(keyTimeFormat) + QLatin1Char('Z');
    // The first version in a millisecond has no suffix; the second ends in "Z-2".
    if (n > 1)
        key += QLatin1Char('-') + QString::number(n);
    return key;
}

std::optional<VersionKey> parseVersionKey(QStringView key)
{
    if (!key.startsWith(keyPrefix))
        return std::nullopt;
    key = key.mid(keyPrefix.size());
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return std::nullopt;
    const auto id = StoredForm::parseUuid(key.left(dot));
    // "yyyyMMddTHHmmsszzzZ", read digit by digit as UTC: no time zone rules are involved.
    const QStringView time = key.mid(dot + 1);
    // Longer text is let through for the "-2" suffix, which is not read: versions saved in the
    // same millisecond give the same id and time.
    if (!id || time.size() < 19 || time[8] != QLatin1Char('T') || time[18] != QLatin1Char('Z'))
        return std::nullopt;
    const auto number = [&](qsizetype from, qsizetype length) {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const char16_t c = time[i].unicode();
            // One bad character makes the whole field -1. QDate and QTime reject that as a month,
            // day or time part, but QDate knows a year -1, hence the separate year test below.
            if (c < u'0' || c > u'9')
                return -1;
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const int h = number(9, 2), m = number(11, 2), sec = number(13, 2), ms = number(15, 3);
    if (!date.isValid() || date.year() < 1 || !QTime::isValid(h, m, sec, ms))
        return std::nullopt;
    return VersionKey { *id, QDateTime(date, QTime(h, m, sec, ms), Qt::UTC) };
}

} // namespace NoteHistoryForm
