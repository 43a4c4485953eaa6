#include "markdownform.h"

#include "storedform.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <optional>
#include <string>
#include <string_view>
#include <yaml-cpp/yaml.h>

namespace MarkdownForm {

namespace {

constexpr QStringView untitled = u"Untitled";

std::string toStd(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Text from the YAML parser. A leading U+FEFF is part of the value (an escaped "\ufeff"), not a
// byte order mark, so it is kept where QString::fromUtf8 would drop it.
QString fromStd(const std::string &text)
{
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(text.data(), qsizetype(text.size())));
}

// Text bound for the front matter. The YAML writer turns a Unicode noncharacter (U+FDD0 to
// U+FDEF, U+FFFE, U+FFFF and their likes in every plane) into U+FFFD; a title or category read
// here holds U+FFFD in its place from the start, so that it is written back as it was read.
QString interchangeable(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        if (QChar::isNonCharacter(c))
            text.replace(i, width, QChar(QChar::ReplacementCharacter));
    }
    return text;
}

// ---- file names ---------------------------------------------------------------------------

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

bool isReservedCharacter(char32_t c)
{
    switch (c) {
    case '<':
    case '>':
    case ':':
    case '"':
    case '/':
    case '\\':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        return false;
    }
}

// Dots and spaces off the start (a leading dot hides a file) and off the end (Windows drops
// them, so two names could meet there).
QString trimDotsAndSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u'.' || text[begin] == u' '))
        ++begin;
    while (end > begin && (text[end - 1] == u'.' || text[end - 1] == u' '))
        --end;
    return text.mid(begin, end - begin);
}

// The text as a name, before any length limit.
QString cleaned(const QString &text)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString mapped;
    mapped.reserve(composed.size());
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const char16_t c = composed[i].unicode();
        if (isControl(c))
            mapped.append(u' ');
        else if (isReservedCharacter(c))
            mapped.append(u'_');
        else
            mapped.append(QChar(c));
    }
    return trimDotsAndSpaces(mapped.simplified());
}

// The longest start of `text` of at most `budget` UTF-8 bytes that ends between graphemes,
// or, when the first grapheme alone is longer, between characters.
QString cutToBytes(const QString &text, qsizetype budget)
{
    if (utf8Length(text) <= budget)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype keptBytes = 0;
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary()) {
        const qsizetype bytes = keptBytes + utf8Length(QStringView(text).mid(kept, at - kept));
        if (bytes > budget)
            break;
        kept = at;
        keptBytes = bytes;
    }
    if (kept > 0)
        return text.left(kept);
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype step
            = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate() ? 2 : 1;
        const qsizetype bytes = keptBytes + utf8Length(QStringView(text).mid(at, step));
        if (bytes > budget)
            break;
        at += step;
        kept = at;
        keptBytes = bytes;
    }
    return text.left(kept);
}

// How long the Windows device name that `name` starts with is (CON, COM1, ... followed by the
// end, a dot, or spaces and then one of those), or 0.
qsizetype reservedPrefix(QStringView name)
{
    static const QStringView devices[] = {
        u"CONIN$",
        u"CONOUT$",
        u"CON",
        u"PRN",
        u"AUX",
        u"NUL",
    };
    qsizetype length = 0;
    for (QStringView device : devices) {
        if (name.startsWith(device, Qt::CaseInsensitive)) {
            length = device.size();
            break;
        }
    }
    if (length == 0 && name.size() >= 4
        && (name.startsWith(u"COM", Qt::CaseInsensitive) || name.startsWith(u"LPT", Qt::CaseInsensitive))) {
        const char16_t digit = name[3].unicode();
        if ((digit >= u'1' && digit <= u'9') || digit == u'¹' || digit == u'²' || digit == u'³')
            length = 4;
    }
    if (length == 0)
        return 0;
    qsizetype rest = length;
    while (rest < name.size() && name[rest] == u' ')
        ++rest;
    return rest == name.size() || name[rest] == u'.' ? length : 0;
}

// A cleaned name cut to `budget` bytes and made safe to stand on its own.
QString fitted(const QString &stem, qsizetype budget)
{
    QString name = trimDotsAndSpaces(cutToBytes(stem, budget));
    if (name.isEmpty())
        name = untitled.toString();
    if (const qsizetype device = reservedPrefix(name)) {
        name.insert(device, u'_');
        // The device name and its mark are short; only what follows may need cutting again.
        name = trimDotsAndSpaces(cutToBytes(name, budget));
    }
    return name;
}

QString folded(const QString &name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// ---- front matter -------------------------------------------------------------------------

// Whether the YAML nests too deeply to hand to the parser: collections in brackets deeper
// than maxFrontMatterDepth, or a line whose indentation and block indicators ("- ", "? ",
// ": ") reach past maxFrontMatterIndent. It follows quoted scalars and comments so that
// brackets inside a quoted title do not count. It is an estimate, not a YAML scanner: yaml-cpp
// stops by itself at 2000 levels, which a thread with a small stack may not reach; this keeps
// every front matter that gets through far below that.
bool nestsTooDeep(std::string_view yaml)
{
    enum class State { Plain, DoubleQuoted, SingleQuoted, Comment };
    State state = State::Plain;
    int flow = 0;
    bool lineStart = true;
    int column = 0; // indentation and block indicators of the current line
    bool scalarStart = true; // a quote here opens a quoted scalar
    const auto spaceAt = [&](size_t i) {
        return i >= yaml.size() || yaml[i] == ' ' || yaml[i] == '\t' || yaml[i] == '\n' || yaml[i] == '\r';
    };
    for (size_t i = 0; i < yaml.size(); ++i) {
        const char c = yaml[i];
        switch (state) {
        case State::DoubleQuoted:
            if (c == '\\')
                ++i;
            else if (c == '"') {
                state = State::Plain;
                scalarStart = false;
            }
            continue;
        case State::SingleQuoted:
            if (c == '\'') {
                if (i + 1 < yaml.size() && yaml[i + 1] == '\'')
                    ++i;
                else {
                    state = State::Plain;
                    scalarStart = false;
                }
            }
            continue;
        case State::Comment:
            if (c != '\n')
                continue;
            state = State::Plain;
            break;
        case State::Plain:
            break;
        }
        if (c == '\n') {
            lineStart = true;
            column = 0;
            scalarStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (lineStart && ++column > maxFrontMatterIndent)
                return true;
            continue;
        }
        if ((c == '-' || c == '?' || c == ':') && spaceAt(i + 1) && (scalarStart || c == ':')) {
            if (lineStart && (column += 2) > maxFrontMatterIndent)
                return true;
            scalarStart = true;
            ++i; // the space after it
            if (i < yaml.size() && yaml[i] == '\n')
                --i;
            continue;
        }
        lineStart = false;
        if (c == '#' && (scalarStart || i == 0 || spaceAt(i - 1))) {
            state = State::Comment;
            continue;
        }
        if (scalarStart && c == '"') {
            state = State::DoubleQuoted;
            continue;
        }
        if (scalarStart && c == '\'') {
            state = State::SingleQuoted;
            continue;
        }
        if (c == '[' || c == '{') {
            if (++flow > maxFrontMatterDepth)
                return true;
            scalarStart = true;
        } else if (c == ']' || c == '}') {
            flow = std::max(0, flow - 1);
            scalarStart = false;
        } else if (c == ',') {
            scalarStart = true;
        } else {
            scalarStart = false;
        }
    }
    return false;
}

// What a front matter says; nothing set for what it leaves out.
struct FrontMatter {
    std::optional<QUuid> id;
    std::optional<QString> title;
    std::optional<Category> category;
};

// A fault in the front matter's shape: the whole front matter is then broken.
struct WrongType { };

// The value of `key` in `map`: nothing when it is missing or null, its text when a scalar.
std::optional<QString> scalar(const YAML::Node &map, const char *key)
{
    const YAML::Node value = map[key];
    if (!value.IsDefined() || value.IsNull())
        return std::nullopt;
    if (!value.IsScalar())
        throw WrongType {};
    return fromStd(value.Scalar());
}

std::optional<Category> categoryFromMapping(const YAML::Node &map)
{
    const std::optional<QString> builtIn = scalar(map, "builtIn");
    const std::optional<QString> idText = scalar(map, "id");
    const std::optional<QString> name = scalar(map, "name");
    const std::optional<QString> icon = scalar(map, "icon");
    const std::optional<QString> color = scalar(map, "color");
    if (builtIn) {
        for (const Category &category : Category::builtIns()) {
            if (builtIn->trimmed().compare(QLatin1String(Category::caseKey(category.kind())), Qt::CaseInsensitive) == 0)
                return category;
        }
    }
    const std::optional<QUuid> id = idText ? StoredForm::parseUuid(*idText) : std::nullopt;
    if ((!name || name->isEmpty()) && (!id || id->isNull()))
        return std::nullopt;
    return Category::custom(CustomCategory(id.value_or(QUuid()), interchangeable(name.value_or(QString())),
        interchangeable(icon.value_or(QString())), color ? Color::fromHex(*color) : Color()));
}

std::optional<Category> categoryNamed(QString name)
{
    name = name.trimmed();
    if (name.startsWith(u'#'))
        name = name.mid(1).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return ImportSet::named(interchangeable(name));
}

// Reads the YAML of a front matter; nothing when it is broken.
std::optional<FrontMatter> parseFrontMatter(QStringView yamlText)
{
    // Each UTF-16 unit takes at least one UTF-8 byte: a long front matter is refused before
    // it is converted.
    if (yamlText.size() > maxFrontMatterBytes)
        return std::nullopt;
    const std::string yaml = toStd(yamlText.toString());
    if (qsizetype(yaml.size()) > maxFrontMatterBytes || nestsTooDeep(yaml))
        return std::nullopt;
    try {
        const YAML::Node root = YAML::Load(yaml);
        FrontMatter matter;
        if (root.IsNull())
            return matter;
        if (!root.IsMap())
            return std::nullopt;
        if (const std::optional<QString> id = scalar(root, "id"))
            matter.id = StoredForm::parseUuid(*id);
        matter.title = scalar(root, "title");

        const YAML::Node category = root["category"];
        if (category.IsDefined() && !category.IsNull()) {
            if (category.IsScalar())
                matter.category = categoryNamed(fromStd(category.Scalar()));
            else if (category.IsMap())
                matter.category = categoryFromMapping(category);
            else
                return std::nullopt;
        }
        const YAML::Node tags = root["tags"];
        if (tags.IsDefined() && !tags.IsNull()) {
            std::optional<Category> first;
            if (tags.IsScalar())
                first = categoryNamed(fromStd(tags.Scalar()));
            else if (tags.IsSequence()) {
                if (tags.size() > 0) {
                    const YAML::Node tag = tags[0];
                    if (tag.IsScalar())
                        first = categoryNamed(fromStd(tag.Scalar()));
                    else if (!tag.IsNull())
                        return std::nullopt;
                }
            } else
                return std::nullopt;
            if (!matter.category)
                matter.category = first;
        }
        return matter;
    } catch (const WrongType &) {
        return std::nullopt;
    } catch (const std::exception &) { // every YAML::Exception, and whatever else the parser throws
        return std::nullopt;
    }
}

// ---- lines --------------------------------------------------------------------------------

struct Line {
    qsizetype begin; // first character
    qsizetype end; // the line break, or the end of the text
    qsizetype next; // the start of the following line, or the end of the text
};

Line lineAt(QStringView text, qsizetype at)
{
    qsizetype end = text.indexOf(u'\n', at);
    if (end < 0)
        end = text.size();
    return Line { at, end, end < text.size() ? end + 1 : end };
}

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// "---" or "...", spaces after it allowed.
bool isDelimiter(QStringView line, bool closing)
{
    while (!line.isEmpty() && (line.back() == u' ' || line.back() == u'\t' || line.back() == u'\r'))
        line.chop(1);
    return line == u"---" || (closing && line == u"...");
}

// The text of an ATX heading ("## Title ##"), or nothing when the line is not one.
std::optional<QString> atxHeading(QStringView line)
{
    qsizetype at = 0;
    while (at < 3 && at < line.size() && line[at] == u' ')
        ++at;
    qsizetype level = 0;
    while (at + level < line.size() && line[at + level] == u'#')
        ++level;
    if (level < 1 || level > 6)
        return std::nullopt;
    at += level;
    if (at < line.size() && line[at] != u' ' && line[at] != u'\t' && line[at] != u'\r')
        return std::nullopt;
    QStringView text = line.mid(at).trimmed();
    // A closing run of #s, when a space stands before it (or it is all there is).
    qsizetype hashes = 0;
    while (hashes < text.size() && text[text.size() - 1 - hashes] == u'#')
        ++hashes;
    if (hashes == text.size())
        text = {};
    else if (hashes > 0 && (text[text.size() - 1 - hashes] == u' ' || text[text.size() - 1 - hashes] == u'\t'))
        text = text.chopped(hashes).trimmed();
    return text.toString();
}

// A setext underline: up to three spaces, then a run of "=" or a run of "-", then spaces.
bool isSetextUnderline(QStringView line)
{
    qsizetype at = 0;
    while (at < 3 && at < line.size() && line[at] == u' ')
        ++at;
    line = line.mid(at);
    while (!line.isEmpty() && (line.back() == u' ' || line.back() == u'\t' || line.back() == u'\r'))
        line.chop(1);
    if (line.isEmpty() || (line[0] != u'=' && line[0] != u'-'))
        return false;
    for (QChar c : line) {
        if (c != line[0])
            return false;
    }
    return true;
}

struct TitledBody {
    std::optional<QString> title;
    QString body;
};

// The title the first non-blank line gives, and the body without it.
TitledBody titleFromFirstLine(const QString &text, bool markdown)
{
    qsizetype at = 0;
    while (at < text.size()) {
        const Line line = lineAt(text, at);
        if (!isBlank(QStringView(text).mid(line.begin, line.end - line.begin)))
            break;
        at = line.next;
    }
    if (at >= text.size())
        return { std::nullopt, text };

    const Line first = lineAt(text, at);
    const QStringView firstText = QStringView(text).mid(first.begin, first.end - first.begin);
    TitledBody result;
    qsizetype rest = first.next;
    if (markdown) {
        if (std::optional<QString> heading = atxHeading(firstText)) {
            if (!heading->isEmpty())
                result.title = *heading;
        } else {
            result.title = firstText.trimmed().toString();
            const Line second = lineAt(text, first.next);
            if (first.next < text.size()
                && isSetextUnderline(QStringView(text).mid(second.begin, second.end - second.begin)))
                rest = second.next;
        }
    } else {
        result.title = firstText.trimmed().toString();
    }
    if (rest < text.size()) {
        const Line blank = lineAt(text, rest);
        if (isBlank(QStringView(text).mid(blank.begin, blank.end - blank.begin)))
            rest = blank.next;
    }
    result.body = text.mid(rest);
    return result;
}

QString baseName(const QString &fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace

QString exportName(const Category &category)
{
    if (category.isCustom())
        return category.customCategory().name;
    QString name = QString::fromLatin1(Category::caseKey(category.kind()));
    name[0] = name[0].toUpper();
    return name;
}

QByteArray noteFile(const Note &note)
{
    YAML::Emitter out;
    out << YAML::BeginMap;
    if (!note.id.isNull())
        out << YAML::Key << "id" << YAML::Value << StoredForm::uuidText(note.id).toStdString();
    out << YAML::Key << "title" << YAML::Value << YAML::DoubleQuoted << toStd(note.title);
    out << YAML::Key << "category" << YAML::Value << YAML::BeginMap;
    const Category &category = note.category;
    if (category.isCustom()) {
        const CustomCategory &custom = category.customCategory();
        if (!custom.id.isNull())
            out << YAML::Key << "id" << YAML::Value << StoredForm::uuidText(custom.id).toStdString();
        out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << toStd(custom.name);
        out << YAML::Key << "icon" << YAML::Value << YAML::DoubleQuoted << toStd(custom.icon);
        out << YAML::Key << "color" << YAML::Value << YAML::DoubleQuoted << toStd(custom.color.toHex());
    } else {
        out << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << toStd(exportName(category));
        out << YAML::Key << "builtIn" << YAML::Value << Category::caseKey(category.kind());
    }
    out << YAML::EndMap << YAML::EndMap;
    Q_ASSERT(out.good());

    QByteArray file("---\n");
    file.append(out.c_str(), qsizetype(out.size()));
    file.append("\n---\n");
    file.append(note.content.toUtf8());
    return file;
}

QString safeFileName(const QString &text, QStringView extension)
{
    QString name = fitted(cleaned(text), maxNameBytes - utf8Length(extension));
    name.append(extension);
    return name;
}

QList<QString> fileNames(const QList<Note> &notes)
{
    struct Folder {
        QString name; // as first met
        QSet<QString> taken; // folded file names
        QHash<QString, int> nextNumber; // folded first-choice name -> the number to try next
    };
    QHash<QString, Folder> folders;
    const QString extension = QStringLiteral(".md");
    const qsizetype budget = maxNameBytes - utf8Length(extension);

    QList<QString> paths;
    paths.reserve(notes.size());
    for (const Note &note : notes) {
        const QString folderName = safeFileName(exportName(note.category), u"");
        Folder &folder = folders[folded(folderName)];
        if (folder.name.isEmpty())
            folder.name = folderName;

        const QString stem = cleaned(note.title);
        const QString firstChoice = fitted(stem, budget) + extension;
        const QString firstKey = folded(firstChoice);
        QString name = firstChoice;
        QString key = firstKey;
        if (folder.taken.contains(key)) {
            int &number = folder.nextNumber[firstKey];
            number = std::max(number, 2);
            for (;; ++number) {
                const QString suffix = QStringLiteral(" (%1)").arg(number);
                name = fitted(stem, budget - utf8Length(suffix)) + suffix + extension;
                key = folded(name);
                if (!folder.taken.contains(key))
                    break;
            }
            ++number;
        }
        folder.taken.insert(key);
        paths.append(folder.name + u'/' + name);
    }
    return paths;
}

void readFile(QByteArrayView bytes, const QString &fileName, const QString &folderName, ImportSet &set)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        set.addUnreadable(fileName);
        return;
    }
    const qsizetype firstBreak = text.indexOf(u'\n');
    if (firstBreak > 0 && text[firstBreak - 1] == u'\r')
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const bool markdown = !fileName.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
    FrontMatter matter;
    QString body = text;
    bool broken = false;
    const Line opening = lineAt(text, 0);
    if (opening.next < text.size() && isDelimiter(QStringView(text).mid(0, opening.end), false)) {
        for (qsizetype at = opening.next; at < text.size();) {
            const Line line = lineAt(text, at);
            if (isDelimiter(QStringView(text).mid(line.begin, line.end - line.begin), true)) {
                body = text.mid(line.next);
                if (std::optional<FrontMatter> parsed
                    = parseFrontMatter(QStringView(text).mid(opening.next, line.begin - opening.next))) {
                    matter = std::move(*parsed);
                } else {
                    set.addBrokenFrontMatter(fileName);
                    broken = true;
                }
                break;
            }
            at = line.next;
        }
    }

    QString title;
    if (matter.title) {
        title = *matter.title;
    } else {
        TitledBody titled = titleFromFirstLine(body, markdown);
        title = titled.title.value_or(baseName(fileName));
        // Broken front matter leaves the whole file as the body; the title is only read
        // from what follows it.
        body = broken ? text : std::move(titled.body);
    }
    Category category = Category::other();
    if (matter.category)
        category = *matter.category;
    else if (!folderName.trimmed().isEmpty())
        category = ImportSet::named(interchangeable(folderName));

    set.notes.append(Note(matter.id.value_or(QUuid()), interchangeable(title), body, category));
}

} // namespace MarkdownForm
