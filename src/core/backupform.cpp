/*
 * Turns a Backup into one JSON object and reads such an object back into an ImportSet. Writing
 * collects text in a buffer that is carried from list to list and flushed to the device in chunks;
 * encode() runs the same path into memory. Reading goes in stages: a byte check of the start, a
 * full parse that refuses bad JSON before anything is added, then a forward pass that cuts out
 * each element's text for its own decoder. Notes are only gathered in that pass and decoded last,
 * so the parsed text must stay alive until the end.
 */
#include "backupform.h"

#include "parallelranges.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QThread>

#include <simdjson.h>

namespace BackupForm {

namespace {

constexpr qsizetype chunkBytes = 1 << 20;

// Appends one list as a JSON array under `key`, flushing `out` whenever a chunk is full.
template <typename List, typename Encode>
bool writeArray(QIODevice &out, QByteArray &buffer, const char *key, const List &list, Encode encode,
                const std::function<bool()> &afterEach = {})
{
    // The comma is unconditional, so the object must already hold a key, and `key` is written
    // unescaped, so it must be plain text.
    buffer += ",\"";
    buffer += key;
    buffer += "\":[";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            buffer += ',';
        buffer += encode(list[i]);
        // The size is checked only after a whole element is in, so an element is not split between
        // writes by this check: 1,048,570 bytes plus one of 2,000 go out together as 1,050,570.
        if (buffer.size() >= chunkBytes) {
            if (out.write(buffer) != buffer.size())
                return false;
            buffer.clear();
        }
        // Runs once the element is in the buffer, which may be before the device has it. Stopping
        // here leaves the chunks already flushed on the device as an incomplete document.
        if (afterEach && !afterEach())
            return false;
    }
    // The tail stays in the buffer for the next list; write() sends whatever is left after the
    // closing brace.
    buffer += ']';
    return true;
}

QString fromUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace

bool write(QIODevice &out, const Backup &backup, const std::function<bool(qsizetype notes)> &progress)
{
    QByteArray buffer;
    // The extra 64 KiB leaves room for the element that takes the first chunk past its limit.
    buffer.reserve(chunkBytes + (64 << 10));
    buffer += "{\"format\":\"";
    buffer += formatName;
    buffer += "\",\"version\":" + QByteArray::number(version);
    buffer += ",\"exportedAt\":\"" + NoteHistoryForm::timeText(backup.exportedAt) + '"';
    buffer += ",\"app\":\"Plovi.Notes\",\"appVersion\":";
    StoredForm::appendString(buffer, QStringLiteral(PLOVI_VERSION));
    qsizetype written = 0;
    // With 600 notes, `progress` hears 256, 512 and 600; with none it is not called at all.
    const auto noteWritten = [&] {
        ++written;
        // Told every 256 notes, and at the end.
        return !progress || (written % 256 != 0 && written != backup.notes.size()) || progress(written);
    };
    // The chained && fixes the order of the keys and skips the remaining lists after the first
    // failure or stop.
    const bool ok = writeArray(out, buffer, "categories", backup.categories,
                               [](const Category &c) { return StoredForm::encode(c); })
        && writeArray(out, buffer, "notes", backup.notes, [](const Note &n) { return StoredForm::encode(n); },
                      noteWritten)
        && writeArray(out, buffer, "recentlyDeleted", backup.deleted,
                      [](const DeletedNote &d) { return NoteHistoryForm::encode(d); })
        && writeArray(out, buffer, "noteVersions", backup.versions,
                      [](const NoteVersion &v) { return NoteHistoryForm::encodeVersion(v.note, v.savedAt); });
    if (!ok)
        return false;
    buffer += '}';
    return out.write(buffer) == buffer.size();
}

QByteArray encode(const Backup &backup)
{
    QByteArray bytes;
    struct Sink : QIODevice
    {
        QByteArray &to;
        // QIODevice refuses writes until it is open, so the sink opens itself.
        explicit Sink(QByteArray &b) : to(b) { open(QIODevice::WriteOnly); }
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *data, qint64 size) override
        {
            to.append(data, qsizetype(size));
            return size;
        }
    } sink(bytes);
    // The result can be ignored: the sink accepts all bytes and no `progress` is given that could
    // stop the write.
    write(sink, backup);
    return bytes;
}

qsizetype readAhead()
{
    return qsizetype(simdjson::SIMDJSON_PADDING);
}

bool looksLikeBackup(QByteArrayView json)
{
    qsizetype i = 0;
    // A UTF-8 byte order mark and white space may come first.
    if (json.startsWith("\xEF\xBB\xBF"))
        i = 3;
    const auto skipSpace = [&] {
        while (i < json.size() && (json[i] == ' ' || json[i] == '\n' || json[i] == '\r' || json[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i >= json.size() || json[i] != '{')
        return false;
    ++i;
    skipSpace();
    static const QByteArrayView key("\"format\"");
    // `i` is at most the size here, so slicing is valid; at the very end it gives an empty view,
    // which does not match.
    if (!json.sliced(i).startsWith(key))
        return false;
    i += key.size();
    skipSpace();
    if (i >= json.size() || json[i] != ':')
        return false;
    ++i;
    skipSpace();
    // Both quotes are part of the comparison, so a longer name that merely begins with ours does
    // not match.
    const QByteArray value = QByteArray("\"") + formatName + '"';
    return json.sliced(i).startsWith(value);
}

bool read(QByteArrayView json, const QString &name, ImportSet &set, qsizetype readableAfter)
{
    // Refuses other files before the cost of a copy or a parse, and makes "format" the first key,
    // which the lookup in the full parse does not demand.
    if (!looksLikeBackup(json))
        return false;
    // The parser reads a little past the end: bytes read with room for that are used where
    // they are, others are copied first.
    simdjson::padded_string copy;
    // `copy` must live as long as `text` and the note views cut from it, so it belongs to the
    // whole function. With the default `readableAfter` of 0 the bytes are copied.
    if (readableAfter < qsizetype(simdjson::SIMDJSON_PADDING))
        copy = simdjson::padded_string(json.data(), size_t(json.size()));
    const simdjson::padded_string_view text = readableAfter < qsizetype(simdjson::SIMDJSON_PADDING)
        ? simdjson::padded_string_view(copy)
        : simdjson::padded_string_view(json.data(), size_t(json.size()), size_t(json.size() + readableAfter));
    {
        // The whole file must be JSON first (invalid UTF-8, a file cut short, nesting deeper
        // than the parser's limit: not read at all), with our format name.
        simdjson::dom::parser validator;
        simdjson::dom::element root;
        std::string_view format;
        // The on-demand pass below meets errors only when it reaches them, by which time `set`
        // could already hold items. Parsing everything first keeps the promise that a refused file
        // adds nothing.
        if (validator.parse(text).get(root) != simdjson::SUCCESS || !root.is_object()
            || root["format"].get(format) != simdjson::SUCCESS || format != formatName)
            return false;
    }
    // Then each element of the lists is handed to its decoder as the text it is in the file.
    simdjson::ondemand::parser parser;
    // This is a forward-only cursor over `text`, so each element has to be used while the cursor
    // is on it.
    simdjson::ondemand::document document;
    simdjson::ondemand::object object;
    if (parser.iterate(text).get(document) != simdjson::SUCCESS || document.get_object().get(object) != simdjson::SUCCESS)
        return false;
    const auto each = [&](std::string_view key, simdjson::ondemand::value value, const char *what, const auto &take) {
        simdjson::ondemand::array array;
        const QString list = QString::fromUtf8(key.data(), qsizetype(key.size()));
        // A known key whose value is not a list counts as one unreadable entry, and reading goes
        // on with the next key.
        if (value.get_array().get(array) != simdjson::SUCCESS) {
            set.addUnreadable(QStringLiteral("%1, %2").arg(name, list));
            return;
        }
        qsizetype index = 0;
        for (auto element : array) {
            ++index;
            simdjson::ondemand::object item;
            // An element that is not an object is reported here without reaching `take`.
            if (element.get_object().get(item) != simdjson::SUCCESS || !take(item, index))
                set.addUnreadable(QStringLiteral("%1, %2 %3").arg(name, QLatin1String(what)).arg(index));
        }
    };
    // Gives a view into `text`, not a copy, and consumes the object in doing so.
    const auto rawOf = [](simdjson::ondemand::object &item) -> std::optional<QByteArrayView> {
        std::string_view raw;
        if (item.raw_json().get(raw) != simdjson::SUCCESS)
            return std::nullopt;
        return QByteArrayView(raw.data(), qsizetype(raw.size()));
    };
    // Each note's place in the list (from 1) and its text.
    QList<std::pair<qsizetype, QByteArrayView>> noteTexts;
    for (auto field : object) {
        std::string_view key;
        simdjson::ondemand::value value;
        if (field.unescaped_key().get(key) != simdjson::SUCCESS || field.value().get(value) != simdjson::SUCCESS)
            return true;
        // Keys without a branch are passed over. A list key that occurs twice adds both lists,
        // each numbered from 1.
        if (key == "categories") {
            each(key, value, "category", [&](simdjson::ondemand::object &item, qsizetype) {
                const auto raw = rawOf(item);
                auto decoded = raw ? StoredForm::decodeCategory(*raw) : DecodeResult<Category>();
                if (decoded.ok())
                    set.categories.append(std::move(*decoded.value));
                return decoded.ok();
            });
        } else if (key == "notes") {
            // Only found here; decoded below, on two threads for a long list.
            each(key, value, "note", [&](simdjson::ondemand::object &item, qsizetype index) {
                const auto raw = rawOf(item);
                // The index is kept because non-objects never get here: in [a, 7, b] the 7 is
                // reported as note 2, and b, second in `noteTexts`, must still be named note 3.
                noteTexts.append({ index, raw.value_or(QByteArrayView()) });
                return true;
            });
        } else if (key == "recentlyDeleted") {
            each(key, value, "deleted note", [&](simdjson::ondemand::object &item, qsizetype) {
                const auto raw = rawOf(item);
                auto decoded = raw ? NoteHistoryForm::decodeDeleted(*raw) : DecodeResult<DeletedNote>();
                if (decoded.ok())
                    set.deleted.append(std::move(*decoded.value));
                return decoded.ok();
            });
        } else if (key == "noteVersions") {
            each(key, value, "earlier version", [&](simdjson::ondemand::object &item, qsizetype) {
                std::string_view savedAtText;
                // The lookup moves the cursor inside the object, so it is reset before rawOf()
                // takes the object's full text.
                if (item.find_field_unordered("savedAt").get(savedAtText) != simdjson::SUCCESS
                    || item.reset().error() != simdjson::SUCCESS)
                    return false;
                const std::optional<QDateTime> savedAt = NoteHistoryForm::parseTime(fromUtf8(savedAtText));
                const auto raw = rawOf(item);
                auto decoded = raw ? NoteHistoryForm::decodeVersion(*raw) : DecodeResult<Note>();
                if (!savedAt || !decoded.ok())
                    return false;
                NoteVersion version;
                version.note = std::move(*decoded.value);
                version.savedAt = *savedAt;
                // Uses the id in `version.note`, since the decoded note has been moved from by
                // now.
                version.key = NoteHistoryForm::versionKey(version.note.id, version.savedAt);
                set.versions.append(std::move(version));
                return true;
            });
        }
    }
    // One slot per note, sized beforehand, lets each range write its own slots without a lock and
    // keeps the file's order.
    std::vector<DecodeResult<Note>> notes(size_t(noteTexts.size()));
    // 4,095 notes are decoded as a single range; from 4,096 on there is one range per ideal
    // thread.
    const int chunks = noteTexts.size() >= 4096 ? std::max(1, QThread::idealThreadCount()) : 1;
    runInRanges(noteTexts.size(), chunks, [&](int, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            notes[size_t(i)] = StoredForm::decodeNote(noteTexts[i].second);
    });
    set.notes.reserve(set.notes.size() + noteTexts.size());
    // Results are gathered in one plain loop after decoding, so `set` is not touched from inside
    // the ranges and notes are added in file order.
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i].ok())
            set.notes.append(std::move(*notes[i].value));
        else
            set.addUnreadable(QStringLiteral("%1, note %2").arg(name).arg(noteTexts[qsizetype(i)].first));
    }
    // True means the file was a backup, even if every element in it was unreadable.
    return true;
}

} // namespace BackupForm
