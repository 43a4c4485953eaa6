#include "storedform.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <string_view>

#include <QStringDecoder>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // The UTF-16 length of valid UTF-8 is known before converting: one unit per
    // character, two for one of four bytes. The string is made exactly that long
    // (QString::fromUtf8 reserves a unit per byte, half as much again as Cyrillic and CJK
    // text needs, which a list of long notes would keep for good).
    if (!simdjson::validate_utf8(s.data(), s.size()))
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    qsizetype units = 0;
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    QString text(units, Qt::Uninitialized);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar *end = decoder.appendToBuffer(text.data(), QByteArrayView(s.data(), qsizetype(s.size())));
    Q_ASSERT(end - text.constData() == units);
    Q_UNUSED(end);
    return text;
}

constexpr const char *arrayTypeName = "Array<Any>";
constexpr const char *objectTypeName = "Dictionary<String, Any>";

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

// The bytes are not valid JSON; travels up like a Failure and becomes the "not valid JSON" error.
struct InvalidJson
{
    error_code code;
};

void check(error_code code)
{
    if (code != SUCCESS)
        throw InvalidJson { code };
}

template <typename T>
T get(simdjson_result<T> &&result)
{
    T value;
    check(std::move(result).get(value));
    return value;
}

// Arrays and objects may nest this deep, as with simdjson's DOM parser; the on-demand parser
// sets no limit of its own, and checking deeper values recurses.
constexpr int maxDepth = 1024;

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A token as simdjson gives it runs up to the next token; the whitespace before that is dropped.
std::string_view trimmed(std::string_view token)
{
    while (!token.empty() && isJsonSpace(token.back()))
        token.remove_suffix(1);
    return token;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// JSON's number grammar, -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, checked on the text
// alone: any number of digits and any exponent are valid JSON. The stored form reads no
// number, so none is converted (simdjson would refuse one beyond the 64-bit or double range).
bool isJsonNumber(std::string_view text)
{
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i > from;
    };
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '0')
        ++i;
    else if (!digits())
        return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    return i == text.size();
}

// A number, true, false or null that nobody reads must still be a whole valid token.
void checkScalarToken(ondemand::json_type type, std::string_view token)
{
    switch (type) {
    case ondemand::json_type::number:
        if (!isJsonNumber(token))
            throw InvalidJson { NUMBER_ERROR };
        return;
    case ondemand::json_type::boolean:
        if (token != "true" && token != "false")
            throw InvalidJson { token.front() == 't' ? T_ATOM_ERROR : F_ATOM_ERROR };
        return;
    case ondemand::json_type::null:
        if (token != "null")
            throw InvalidJson { N_ATOM_ERROR };
        return;
    default:
        throw InvalidJson { INCORRECT_TYPE };
    }
}

const char *typeName(ondemand::json_type type)
{
    switch (type) {
    case ondemand::json_type::array: return "an array";
    case ondemand::json_type::object: return "a dictionary";
    case ondemand::json_type::number: return "a number";
    case ondemand::json_type::string: return "a string";
    case ondemand::json_type::boolean: return "bool";
    case ondemand::json_type::null: return "null";
    }
    return "something else";
}

[[noreturn]] void typeFailure(ondemand::json_type found, const char *wantedName, const Path &path)
{
    if (found == ondemand::json_type::null)
        fail(DecodingError::Kind::ValueNotFound, path,
             QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1String(wantedName)));
    fail(DecodingError::Kind::TypeMismatch, path,
         QStringLiteral("Expected to decode %1 but found %2 instead.")
             .arg(QLatin1String(wantedName), QLatin1String(typeName(found))));
}

void expectType(ondemand::value &value, ondemand::json_type wanted, const char *wantedName, const Path &path)
{
    const ondemand::json_type found = get(value.type());
    if (found != wanted)
        typeFailure(found, wantedName, path);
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

// Reads one JSON text in a single forward pass of simdjson's on-demand parser. Every value is
// walked, the ignored ones too, so that the text is checked to be valid JSON as the DOM parser
// would check it, except that a number is only checked against the grammar (see isJsonNumber).
//
// Objects are read field by field in document order, but the keys of a record are settled in
// the record's own order afterwards, so the error reported is the one a key-by-key lookup would
// meet first, wherever the faults sit in the text.
class Reader
{
public:
    explicit Reader(const padded_string &text) : m_end(text.data() + text.size()) { }

    // Set when a failure was put aside while a value was only partly read: the rest of that
    // value was skipped by the parser without checking, so a successful read must check the
    // whole text again before it trusts it.
    bool partlyUnchecked = false;

    // Walks a value nobody reads, checking it.
    void skip(ondemand::value value)
    {
        const ondemand::json_type type = get(value.type());
        switch (type) {
        case ondemand::json_type::array:
            if (value.current_depth() > maxDepth)
                throw InvalidJson { DEPTH_ERROR };
            for (auto element : get(value.get_array()))
                skip(get(std::move(element)));
            return;
        case ondemand::json_type::object:
            if (value.current_depth() > maxDepth)
                throw InvalidJson { DEPTH_ERROR };
            for (auto result : get(value.get_object())) {
                ondemand::field field = get(std::move(result));
                get(field.unescaped_key());
                skip(field.value());
            }
            return;
        case ondemand::json_type::string:
            get(value.get_string());
            return;
        default:
            checkScalarToken(type, trimmed(value.raw_json_token()));
        }
    }

    // The root: a container goes to `read`, which must consume it whole; a scalar is checked
    // and then is the wrong type. Nothing may follow the root.
    template <typename Read>
    auto root(ondemand::document &document, const char *wantedName, Read read)
    {
        const ondemand::json_type type = get(document.type());
        if (type == ondemand::json_type::array || type == ondemand::json_type::object) {
            auto result = read(*this, get(document.get_value()));
            // Past the root there is no location left, unless something follows it.
            const char *trailing = nullptr;
            if (document.current_location().get(trailing) == SUCCESS)
                throw InvalidJson { TRAILING_CONTENT };
            return result;
        }
        checkRootScalar(document, type);
        typeFailure(type, wantedName, Path {});
    }

    // Checks a whole text of which nothing is read.
    void skipRoot(ondemand::document &document)
    {
        root(document, "", [](Reader &reader, ondemand::value value) {
            reader.skip(value);
            return 0;
        });
    }

    QString string(ondemand::value value, const Path &path)
    {
        return fromUtf8(utf8(value, path));
    }

    QUuid uuid(ondemand::value value, const Path &path)
    {
        if (auto id = parseUuidBytes(utf8(value, path)))
            return *id;
        fail(DecodingError::Kind::DataCorrupted, path, QStringLiteral("Attempted to decode UUID from invalid UUID string."));
    }

    CustomCategory customCategory(ondemand::value value, const Path &path)
    {
        static constexpr std::array<std::string_view, 4> keys { "id", "name", "icon", "color" };
        CustomCategory c;
        fields(object(value, path), path, keys, [&](size_t key, ondemand::value v, const Path &p) {
            switch (key) {
            case 0: c.id = uuid(v, p); break;
            case 1: c.name = string(v, p); break;
            case 2: c.icon = string(v, p); break;
            case 3: c.color = Color::fromHex(string(v, p)); break;
            }
        });
        return c;
    }

    Category category(ondemand::value value, const Path &path)
    {
        static constexpr std::array<Category::Kind, 4> builtIns { Category::Personal, Category::Work, Category::Ideas,
                                                                  Category::Other };
        const Path customPath = path.child("custom");
        size_t builtIn = builtIns.size(); // the first case key present, in the fixed order above
        bool customSeen = false;
        std::optional<CustomCategory> custom;
        std::optional<DecodingError> customError;
        for (auto result : object(value, path)) {
            ondemand::field field = get(std::move(result));
            const std::string_view key = get(field.unescaped_key());
            const auto isKey = [key](Category::Kind kind) { return key == Category::caseKey(kind); };
            if (const size_t i = size_t(std::find_if(builtIns.begin(), builtIns.end(), isKey) - builtIns.begin());
                i < builtIns.size()) {
                // A case key decides by its presence; its value is only checked to be JSON.
                builtIn = std::min(builtIn, i);
                skip(field.value());
            } else if (key == "custom" && !customSeen) {
                // Read at once (the parser goes forward only), but it counts only when no case
                // key turns up, so a failure waits until then.
                customSeen = true;
                try {
                    custom = customPayload(field.value(), customPath);
                } catch (Failure &failure) {
                    customError = std::move(failure.error);
                    partlyUnchecked = true;
                }
            } else {
                skip(field.value());
            }
        }
        if (builtIn < builtIns.size())
            return Category(builtIns[builtIn]);
        if (customError)
            throw Failure { std::move(*customError) };
        if (custom)
            return Category::custom(*custom);
        fail(DecodingError::Kind::DataCorrupted, customPath, QString::fromUtf16(unknownCategoryDescription));
    }

    Note note(ondemand::value value, const Path &path)
    {
        static constexpr std::array<std::string_view, 4> keys { "id", "title", "content", "category" };
        Note note;
        fields(object(value, path), path, keys, [&](size_t key, ondemand::value v, const Path &p) {
            switch (key) {
            case 0: note.id = uuid(v, p); break;
            case 1: note.title = string(v, p); break;
            case 2: note.content = string(v, p); break;
            case 3: note.category = category(v, p); break;
            }
        });
        return note;
    }

    template <typename T, typename ReadElement>
    QList<T> list(ondemand::value value, const Path &path, ReadElement readElement)
    {
        expectType(value, ondemand::json_type::array, arrayTypeName, path);
        QList<T> list;
        qsizetype index = 0;
        for (auto element : get(value.get_array())) {
            list.append(readElement(get(std::move(element)), Path { &path, {}, index }));
            ++index;
        }
        return list;
    }

private:
    const char *m_end;

    void checkRootScalar(ondemand::document &document, ondemand::json_type type)
    {
        // The root's token runs to the end of the text, unless another token follows it.
        const std::string_view token = get(document.raw_json_token());
        if (token.data() + token.size() != m_end)
            throw InvalidJson { TRAILING_CONTENT };
        if (type == ondemand::json_type::string)
            get(document.get_string());
        else
            checkScalarToken(type, trimmed(token));
    }

    ondemand::object object(ondemand::value &value, const Path &path)
    {
        expectType(value, ondemand::json_type::object, objectTypeName, path);
        return get(value.get_object());
    }

    std::string_view utf8(ondemand::value &value, const Path &path)
    {
        expectType(value, ondemand::json_type::string, "String", path);
        return get(value.get_string());
    }

    // The first field named keys[i] goes to read(i, its value, its path); every other field is
    // only checked. Then the keys are settled in their given order: the first one missing or
    // unreadable fails the object.
    template <size_t N, typename Read>
    void fields(ondemand::object object, const Path &path, const std::array<std::string_view, N> &keys, Read read)
    {
        std::array<bool, N> seen {};
        std::array<std::optional<DecodingError>, N> errors;
        for (auto result : object) {
            ondemand::field field = get(std::move(result));
            const std::string_view key = get(field.unescaped_key());
            size_t i = 0;
            while (i < N && (seen[i] || keys[i] != key))
                ++i;
            if (i == N) {
                skip(field.value());
                continue;
            }
            seen[i] = true;
            try {
                read(i, field.value(), path.child(keys[i]));
            } catch (Failure &failure) {
                errors[i] = std::move(failure.error);
                partlyUnchecked = true;
            }
        }
        for (size_t i = 0; i < N; ++i) {
            if (!seen[i])
                fail(DecodingError::Kind::KeyNotFound, path,
                     QStringLiteral("No value associated with key \"%1\".").arg(fromUtf8(keys[i])));
            if (errors[i])
                throw Failure { std::move(*errors[i]) };
        }
    }

    CustomCategory customPayload(ondemand::value value, const Path &path)
    {
        static constexpr std::array<std::string_view, 1> keys { "_0" };
        CustomCategory c;
        fields(object(value, path), path, keys,
               [&](size_t, ondemand::value v, const Path &p) { c = customCategory(v, p); });
        return c;
    }
};

DecodingError invalidJsonError(error_code code)
{
    return { DecodingError::Kind::DataCorrupted, {},
             QStringLiteral("The given data was not valid JSON. (%1)").arg(QLatin1String(error_message(code))) };
}

ondemand::document iterate(ondemand::parser &parser, const padded_string &text)
{
    // Room for one level more than the reader lets through, so that it is the reader that
    // refuses a text nested too deep, before the parser's own bookkeeping runs out.
    check(parser.allocate(text.size(), maxDepth + 1));
    return get(parser.iterate(text));
}

// Walks the whole text without reading anything; SUCCESS when it is valid JSON.
error_code jsonError(const padded_string &text)
{
    try {
        ondemand::parser parser;
        ondemand::document document = iterate(parser, text);
        Reader(text).skipRoot(document);
    } catch (const InvalidJson &invalid) {
        return invalid.code;
    } catch (const Failure &) {
        // a scalar root, valid but never what a reader wants
    }
    return SUCCESS;
}

template <typename T, typename Read>
DecodeResult<T> decode(QByteArrayView json, const char *rootTypeName, Read read)
{
    DecodeResult<T> result;
    const padded_string text(json.isEmpty() ? "" : json.data(), size_t(json.size()));
    try {
        // Small texts (one note, as a list read part by part gives them) share one parser
        // per thread instead of setting one up each time; a large one gets its own, so
        // its buffers go with it.
        constexpr size_t sharedCapacity = 64 * 1024;
        thread_local ondemand::parser shared;
        std::optional<ondemand::parser> own;
        ondemand::parser &parser = text.size() <= sharedCapacity ? shared : own.emplace();
        if (&parser == &shared && parser.capacity() < sharedCapacity)
            check(parser.allocate(sharedCapacity, maxDepth + 1));
        ondemand::document document = &parser == &shared ? get(parser.iterate(text)) : iterate(parser, text);
        Reader reader(text);
        T value = reader.root(document, rootTypeName, read);
        if (reader.partlyUnchecked)
            check(jsonError(text));
        result.value = std::move(value);
    } catch (const InvalidJson &invalid) {
        result.error = invalidJsonError(invalid.code);
    } catch (Failure &failure) {
        // The read stopped at its first fault; text after it may not even be JSON, and that
        // is the fault to report then.
        const error_code code = jsonError(text);
        result.error = code == SUCCESS ? std::move(failure.error) : invalidJsonError(code);
    }
    return result;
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

namespace {

// Writes one UTF-16 unit (or the surrogate pair starting at it) as escaped UTF-8 at `out`,
// as QString::toUtf8() followed by JSON escaping would: a surrogate without its partner
// becomes '?'. Returns how many units it took.
qsizetype putUnit(const char16_t *p, const char16_t *end, char *&out)
{
    const char16_t c = *p;
    if (c < 0x80) {
        if (c >= 0x20 && c != '"' && c != '\\') {
            *out++ = char(c);
            return 1;
        }
        *out++ = '\\';
        switch (c) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '\b': *out++ = 'b'; break;
        case '\f': *out++ = 'f'; break;
        case '\n': *out++ = 'n'; break;
        case '\r': *out++ = 'r'; break;
        case '\t': *out++ = 't'; break;
        default:
            *out++ = 'u';
            *out++ = '0';
            *out++ = '0';
            *out++ = hexDigits[c >> 4];
            *out++ = hexDigits[c & 0xf];
        }
        return 1;
    }
    if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
        return 1;
    }
    if (!QChar::isSurrogate(c)) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
        return 1;
    }
    if (QChar::isHighSurrogate(c) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
        const char32_t u = QChar::surrogateToUcs4(c, p[1]);
        *out++ = char(0xF0 | (u >> 18));
        *out++ = char(0x80 | ((u >> 12) & 0x3F));
        *out++ = char(0x80 | ((u >> 6) & 0x3F));
        *out++ = char(0x80 | (u & 0x3F));
        return 2;
    }
    *out++ = '?';
    return 1;
}

#if defined(__SSE2__)
// Whether none of the eight units needs more than its one byte: below 0x20 or above 0x7F
// (compared as signed, so that units from 0x8000 count as below), a quote or a backslash.
bool plainAscii(__m128i units)
{
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)),
                                  _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F))),
                     _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')),
                                  _mm_cmpeq_epi16(units, _mm_set1_epi16('\\'))));
    return _mm_movemask_epi8(special) == 0;
}
#endif

} // namespace

void appendString(QByteArray &out, QStringView text)
{
    // One pass from UTF-16 to escaped UTF-8, without an intermediate UTF-8 copy: runs of
    // printable ASCII (most of most notes) go sixteen units at a time, everything else
    // unit by unit. Room is made a step at a time, enough for the worst case of the step
    // (six bytes for a unit written as \u00XX), and the surplus is cut off at the end.
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    constexpr qsizetype step = 64 * 1024;
    out.reserve(out.size() + text.size() + 2);
    qsizetype used = out.size();
    const auto makeRoom = [&] {
        const qsizetype needed = used + 6 * std::min<qsizetype>(end - p, step) + 2;
        if (out.size() < needed)
            out.resize(needed);
        return out.data() + used;
    };
    char *o = makeRoom();
    *o++ = '"';
    while (p < end) {
        const char16_t *const stepEnd = p + std::min<qsizetype>(end - p, step);
        while (p < stepEnd) {
#if defined(__SSE2__)
            if (stepEnd - p >= 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 8));
                if (plainAscii(a) && plainAscii(b)) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_packus_epi16(a, b));
                    p += 16;
                    o += 16;
                } else {
                    for (const char16_t *until = p + 16; p < until;)
                        p += putUnit(p, end, o);
                }
                continue;
            }
#endif
            p += putUnit(p, end, o);
        }
        used = o - out.constData();
        o = makeRoom();
    }
    *o++ = '"';
    out.resize(o - out.constData());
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
    return decode<CustomCategory>(json, objectTypeName,
                                  [](Reader &reader, ondemand::value root) { return reader.customCategory(root, {}); });
}

DecodeResult<Category> decodeCategory(QByteArrayView json)
{
    return decode<Category>(json, objectTypeName,
                            [](Reader &reader, ondemand::value root) { return reader.category(root, {}); });
}

DecodeResult<Note> decodeNote(QByteArrayView json)
{
    return decode<Note>(json, objectTypeName, [](Reader &reader, ondemand::value root) { return reader.note(root, {}); });
}

DecodeResult<QList<Note>> decodeNotes(QByteArrayView json)
{
    return decode<QList<Note>>(json, arrayTypeName, [](Reader &reader, ondemand::value root) {
        return reader.list<Note>(root, {}, [&](ondemand::value element, const Path &path) {
            return reader.note(element, path);
        });
    });
}

DecodeResult<QList<Category>> decodeCategories(QByteArrayView json)
{
    return decode<QList<Category>>(json, arrayTypeName, [](Reader &reader, ondemand::value root) {
        return reader.list<Category>(root, {}, [&](ondemand::value element, const Path &path) {
            return reader.category(element, path);
        });
    });
}

} // namespace StoredForm
