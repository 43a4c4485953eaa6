#include "storedform.h"

#include <simdjson.h>

#include <string_view>

using namespace simdjson;

QString DecodingError::toString() const
{
    static const char *const kinds[] = { "typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted" };
    return QStringLiteral("%1 at [%2]: %3").arg(QLatin1String(kinds[int(kind)]), codingPath.join(QStringLiteral(", ")),
                                              description);
}


namespace StoredForm {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A decoding failure travels up as an exception inside this file only; the public
// functions turn it into a DecodeResult.
struct Failure
{
    DecodingError error;
};

// Where the reader is, kept as a chain on the stack; turned into text only on failure.
struct Path
{
    const Path *parent = nullptr;
    std::string_view key;
    qsizetype index = -1;

    Path child(std::string_view k) const { return Path { this, k, -1 }; }
    QStringList toList() const
    {
        QStringList list = parent ? parent->toList() : QStringList();
        if (index >= 0)
            list << QStringLiteral("Index %1").arg(index);
        else if (!key.empty())
            list << fromUtf8(key);
        return list;
    }
};

[[noreturn]] void fail(DecodingError::Kind kind, const Path &path, const QString &description)
{
    throw Failure { DecodingError { kind, path.toList(), description } };
}

const char *typeName(dom::element_type type)
{
    switch (type) {
    case dom::element_type::ARRAY: return "an array";
    case dom::element_type::OBJECT: return "a dictionary";
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE: return "a number";
    case dom::element_type::STRING: return "a string";
    case dom::element_type::BOOL: return "bool";
    case dom::element_type::NULL_VALUE: return "null";
    }
    return "something else";
}

void expectType(dom::element value, dom::element_type wanted, const char *wantedName, const Path &path)
{
    if (value.type() == wanted)
        return;
    if (value.type() == dom::element_type::NULL_VALUE)
        fail(DecodingError::Kind::ValueNotFound, path,
             QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1String(wantedName)));
    fail(DecodingError::Kind::TypeMismatch, path,
         QStringLiteral("Expected to decode %1 but found %2 instead.")
             .arg(QLatin1String(wantedName), QLatin1String(typeName(value.type()))));
}

// The first field of `object` named `key`, comparing unescaped keys.
std::optional<dom::element> field(dom::object object, std::string_view key)
{
    for (dom::key_value_pair kv : object) {
        if (kv.key == key)
            return kv.value;
    }
    return std::nullopt;
}

dom::element required(dom::object object, std::string_view key, const Path &path)
{
    if (auto value = field(object, key))
        return *value;
    fail(DecodingError::Kind::KeyNotFound, path,
         QStringLiteral("No value associated with key \"%1\".").arg(fromUtf8(key)));
}

std::string_view requiredUtf8(dom::object object, std::string_view key, const Path &path)
{
    dom::element value = required(object, key, path);
    expectType(value, dom::element_type::STRING, "String", path.child(key));
    return std::string_view(value);
}

QString requiredString(dom::object object, std::string_view key, const Path &path)
{
    return fromUtf8(requiredUtf8(object, key, path));
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict canonical UUID text (8-4-4-4-12 hex digits, either case), read from bytes.
std::optional<QUuid> parseUuidBytes(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    uchar bytes[16];
    int n = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes[n++] = uchar(hi << 4 | lo);
        i += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(bytes), 16));
}

QUuid requiredUuid(dom::object object, std::string_view key, const Path &path)
{
    if (auto id = parseUuidBytes(requiredUtf8(object, key, path)))
        return *id;
    fail(DecodingError::Kind::DataCorrupted, path.child(key),
         QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}

dom::object asObject(dom::element value, const Path &path)
{
    expectType(value, dom::element_type::OBJECT, "Dictionary<String, Any>", path);
    return dom::object(value);
}

CustomCategory readCustomCategory(dom::element value, const Path &path)
{
    const dom::object object = asObject(value, path);
    CustomCategory c;
    c.id = requiredUuid(object, "id", path);
    c.name = requiredString(object, "name", path);
    c.icon = requiredString(object, "icon", path);
    c.color = Color::fromHex(requiredString(object, "color", path));
    return c;
}

Category readCategory(dom::element value, const Path &path)
{
    const dom::object object = asObject(value, path);
    // The first built-in case key present decides; its value is not looked at.
    for (Category::Kind kind : { Category::Personal, Category::Work, Category::Ideas, Category::Other }) {
        if (field(object, Category::caseKey(kind)))
            return Category(kind);
    }
    const Path customPath = path.child("custom");
    if (auto custom = field(object, "custom")) {
        const dom::object payload = asObject(*custom, customPath);
        const dom::element inner = required(payload, "_0", customPath);
        return Category::custom(readCustomCategory(inner, customPath.child("_0")));
    }
    fail(DecodingError::Kind::DataCorrupted, customPath, QString::fromUtf16(unknownCategoryDescription));
}

Note readNote(dom::element value, const Path &path)
{
    const dom::object object = asObject(value, path);
    Note note;
    note.id = requiredUuid(object, "id", path);
    note.title = requiredString(object, "title", path);
    note.content = requiredString(object, "content", path);
    note.category = readCategory(required(object, "category", path), path.child("category"));
    return note;
}

template <typename T, typename Read>
DecodeResult<T> decode(QByteArrayView json, Read read)
{
    DecodeResult<T> result;
    dom::parser parser;
    dom::element root;
    const padded_string padded(json.data(), size_t(json.size()));
    if (const error_code error = parser.parse(padded).get(root); error != SUCCESS) {
        result.error = { DecodingError::Kind::DataCorrupted, {},
                         QStringLiteral("The given data was not valid JSON. (%1)").arg(QLatin1String(error_message(error))) };
        return result;
    }
    try {
        result.value = read(root, Path {});
    } catch (const Failure &failure) {
        result.error = failure.error;
    }
    return result;
}

template <typename T, typename ReadElement>
QList<T> readArray(dom::element root, const Path &path, ReadElement readElement)
{
    expectType(root, dom::element_type::ARRAY, "Array<Any>", path);
    const dom::array array(root);
    QList<T> list;
    list.reserve(qsizetype(array.size()));
    qsizetype index = 0;
    for (dom::element element : array) {
        list.append(readElement(element, Path { &path, {}, index }));
        ++index;
    }
    return list;
}

} // namespace

QByteArray uuidText(const QUuid &id)
{
    return id.toByteArray(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return std::nullopt;
    }
    const QByteArray latin1 = text.toLatin1();
    return parseUuidBytes(std::string_view(latin1.constData(), size_t(latin1.size())));
}

void appendString(QByteArray &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out.append('"');
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    const char *run = begin;
    for (const char *p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        out.append('\\');
        switch (c) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '\b': out.append('b'); break;
        case '\f': out.append('f'); break;
        case '\n': out.append('n'); break;
        case '\r': out.append('r'); break;
        case '\t': out.append('t'); break;
        default:
            out.append("u00", 3);
            out.append(hexDigits[c >> 4]);
            out.append(hexDigits[c & 0xf]);
        }
    }
    out.append(run, end - run);
    out.append('"');
}

QByteArray encode(const CustomCategory &category)
{
    QByteArray out;
    out.reserve(128 + category.name.size() * 3 + category.icon.size());
    out.append("{\"id\":\"").append(uuidText(category.id)).append("\",\"name\":");
    appendString(out, category.name);
    out.append(",\"icon\":");
    appendString(out, category.icon);
    out.append(",\"color\":\"").append(category.color.toHex().toLatin1()).append("\"}");
    return out;
}

QByteArray encode(const Category &category)
{
    if (!category.isCustom())
        return "{\"" + QByteArray(Category::caseKey(category.kind())) + "\":{}}";
    return "{\"custom\":{\"_0\":" + encode(category.customCategory()) + "}}";
}

QByteArray encode(const Note &note)
{
    QByteArray out;
    out.reserve(96 + (note.title.size() + note.content.size()) * 3);
    out.append("{\"id\":\"").append(uuidText(note.id)).append("\",\"title\":");
    appendString(out, note.title);
    out.append(",\"content\":");
    appendString(out, note.content);
    out.append(",\"category\":").append(encode(note.category)).append('}');
    return out;
}

QByteArray joinArray(const QList<QByteArray> &elements)
{
    qsizetype size = 2 + elements.size();
    for (const QByteArray &e : elements)
        size += e.size();
    QByteArray out;
    out.reserve(size);
    out.append('[');
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i)
            out.append(',');
        out.append(elements[i]);
    }
    out.append(']');
    return out;
}

QByteArray encodeNotes(const QList<Note> &notes)
{
    QList<QByteArray> elements;
    elements.reserve(notes.size());
    for (const Note &note : notes)
        elements.append(encode(note));
    return joinArray(elements);
}

QByteArray encodeCategories(const QList<Category> &categories)
{
    QList<QByteArray> elements;
    elements.reserve(categories.size());
    for (const Category &category : categories)
        elements.append(encode(category));
    return joinArray(elements);
}

DecodeResult<CustomCategory> decodeCustomCategory(QByteArrayView json)
{
    return decode<CustomCategory>(json, readCustomCategory);
}

DecodeResult<Category> decodeCategory(QByteArrayView json)
{
    return decode<Category>(json, readCategory);
}

DecodeResult<Note> decodeNote(QByteArrayView json)
{
    return decode<Note>(json, readNote);
}

DecodeResult<QList<Note>> decodeNotes(QByteArrayView json)
{
    return decode<QList<Note>>(json, [](dom::element root, const Path &path) { return readArray<Note>(root, path, readNote); });
}

DecodeResult<QList<Category>> decodeCategories(QByteArrayView json)
{
    return decode<QList<Category>>(json, [](dom::element root, const Path &path) {
        return readArray<Category>(root, path, readCategory);
    });
}

} // namespace StoredForm
