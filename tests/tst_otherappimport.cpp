// Readers of other note apps' exports (Simplenote, Google Keep, Standard Notes) and the zip
// archives they come in, read in memory. Zips are made here byte by byte, so a test can give
// an entry any name, a false size or a damaged header.
#include "otherappimport.h"
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

// Stops the whole run when a fixture can't be opened. Without that a missing file would come back
// as empty bytes, and rows that expect a reader to refuse its input would pass for the wrong
// reason.
QByteArray fixture(const QString &path)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/import/") + path));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

// A category as the tables write it: a built-in case by its key, a category known only by
// its name as "tag:<name>".
QString describe(const Category &category)
{
    // Built-in kinds are told apart by their key, so a custom category that happens to carry the
    // same name still reads differently, with its prefix.
    if (!category.isCustom())
        return QString::fromLatin1(Category::caseKey(category.kind()));
    // The whole category is compared with one made from the bare name. A reader that filled in any
    // other field that takes part in the comparison gets the longer prefix, and the row fails with
    // a message that says why.
    const QString name = category.customCategory().name;
    return (category == ImportSet::named(name) ? QStringLiteral("tag:")
                                               : QStringLiteral("custom with more than a name:"))
        + name;
}

// "id | title | text | category", the id as "-" when it is null.
QStringList describe(const QList<Note> &notes)
{
    // All values go in through a single arg() call, which replaces the places in one pass. With
    // chained calls, a "%2" inside a title would be taken as the place for the next value.
    QStringList lines;
    for (const Note &note : notes)
        lines << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(note.id.isNull() ? QStringLiteral("-") : note.id.toString(QUuid::WithoutBraces), note.title,
                         note.content, describe(note.category));
    return lines;
}

// Keeps the order of the set, so the tables check the order of the listed categories as well as
// their names.
QStringList describe(const QList<Category> &categories)
{
    QStringList lines;
    for (const Category &category : categories)
        lines << describe(category);
    return lines;
}

// Tells whether a reader left the set as it was made. Tests use it after a reader refused its
// input, and after zip walks that should leave nothing to report.
bool isEmpty(const ImportSet &set)
{
    return set.notes.isEmpty() && set.categories.isEmpty() && set.unreadable == 0 && set.firstUnreadable.isEmpty()
        && set.limit == ImportSet::Limit::None;
}

// Lets one table drive all four readers by a short name. The result is the reader's own answer to
// whether the bytes are its format; what it found goes into the set. An unknown name ends the run,
// so a typing slip in a row can't pass as a refusal.
bool runReader(const QString &reader, const QByteArray &bytes, const QString &name, ImportSet &set)
{
    if (reader == u"simplenote")
        return OtherAppImport::readSimplenote(bytes, name, set);
    if (reader == u"keep")
        return OtherAppImport::readKeepNote(bytes, name, set);
    if (reader == u"standard")
        return OtherAppImport::readStandardNotes(bytes, name, set);
    if (reader == u"zip")
        return OtherAppImport::readZip(bytes, name, set);
    qFatal("unknown reader %s", qPrintable(reader));
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// ---- Making zips -------------------------------------------------------------------------

quint32 crc32(QByteArrayView data)
{
    // Built on the first call and kept for later ones. Entry i is the CRC remainder of the single
    // byte i, so the loop below can take in a whole byte per lookup instead of eight single-bit
    // steps.
    static const auto table = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            // One step per bit, lowest bit first: shift right, and mix in the polynomial when the
            // bit shifted out was 1. For i = 0 all eight steps leave 0; for i = 1 the first step
            // gives 0xEDB88320 and the remaining seven go on from there.
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones makes leading zero bytes count, so runs of zeros of different lengths
    // get different sums. With no data the start value and the final inversion cancel out, which
    // gives an empty entry or a folder the checksum 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data)
        crc = table[(crc ^ quint8(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A deflate stream in one block with the fixed Huffman codes (RFC 1951, 3.2.6).
class Deflate {
public:
    // The two calls put the bits 1, 1, 0 in the stream, lowest first, so the buffer holds 3 with a
    // count of 3 before the first symbol.
    Deflate() { bits(1, 1), bits(1, 2); } // the last block, fixed codes
    // Bytes 0 to 143 have 8-bit codes from 0x30 to 0xBF, and bytes 144 to 255 have 9-bit codes
    // from 0x190 to 0x1FF. So 'a' (97) becomes 0x91 in 8 bits, and 255 becomes 0x190 + 111 = 0x1FF
    // in 9.
    void literal(quint8 byte) { byte < 144 ? code(0x30 + byte, 8) : code(0x190 + byte - 144, 9); }
    // 258 bytes repeating the previous byte: length symbol 285, distance code 0 (1 back).
    void repeat258() { code(0xC5, 8), code(0, 5); }
    // Ends the stream, so it is called once, after the last symbol. A stream with no symbols has 3
    // + 7 = 10 bits and comes out as the two bytes 03 00.
    QByteArray finish()
    {
        code(0, 7); // end of block
        // bits() leaves at most 7 bits waiting, so one more byte takes them all; its unused high
        // bits are zero.
        if (m_count > 0)
            m_out.append(char(m_bits));
        return m_out;
    }

private:
    // Adds the low `count` bits of the value above those already waiting, then moves out each full
    // byte. Fewer than 8 bits wait between calls and the longest code has 9, so 32 bits are ample.
    // The value must have no bits set above `count`, or they would spill into the next symbol.
    void bits(quint32 value, int count)
    {
        m_bits |= value << m_count;
        m_count += count;
        for (; m_count >= 8; m_count -= 8, m_bits >>= 8)
            m_out.append(char(m_bits & 0xFF));
    }
    // Huffman codes go most significant bit first.
    void code(quint32 value, int length)
    {
        // bits() sends the lowest bit first, so the code is mirrored to put its top bit first in
        // the stream. The 8-bit code 0x30, 00110000, becomes 00001100, or 0x0C.
        quint32 reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((value >> i) & 1) << (length - 1 - i);
        bits(reversed, length);
    }
    QByteArray m_out;
    // Bits not yet written, the oldest lowest; m_count says how many of them are valid.
    quint32 m_bits = 0;
    int m_count = 0;
};

// Writes each byte as a literal and looks for no repeats. That saves no space, as n bytes below
// 144 take n + 2 bytes, but it is a real deflate stream that a reader has to unpack.
QByteArray deflateLiterals(QByteArrayView data)
{
    Deflate deflate;
    for (const char byte : data)
        deflate.literal(quint8(byte));
    return deflate.finish();
}

// `count` zero bytes in about 13 bits per 258 of them: a zip bomb's payload.
QByteArray deflateZeros(qint64 count)
{
    Deflate deflate;
    // A repeat copies the byte before it, so one literal zero has to come first.
    if (count > 0)
        deflate.literal(0);
    // The first zero is already written. For 1 MiB, 1,048,575 remain: 4,064 repeats cover
    // 1,048,512 and 63 literals the rest, about 6.5 KiB in all. A count of 0 gives -1 here and
    // both loops are skipped.
    qint64 left = count - 1;
    for (; left >= 258; left -= 258)
        deflate.repeat258();
    for (; left > 0; --left)
        deflate.literal(0);
    return deflate.finish();
}

// Describes one entry for makeZip(). The defaults give headers that agree with the data;
// declaredSize, method, flags and badCrc change what the headers say while the packed bytes stay
// the same.
struct ZipEntry {
    QByteArray name; // as stored, any bytes
    QByteArray data; // unpacked
    // makeZip() packs such an entry with deflate but takes the method number from `deflate`, so
    // that has to be set too, as zeros() does.
    qint64 zeros = -1; // when not negative: this many zero bytes instead of data
    bool deflate = false;
    qint64 declaredSize = -1; // the unpacked size the headers give; negative: the true one
    quint16 flags = 0x0800; // the name is UTF-8
    quint16 method = 0xFFFF; // when set: this method number in the headers, whatever the data
    bool badCrc = false;
};

// The base for the other helpers and for the damaged entries, which tests make by changing single
// fields of the result.
ZipEntry stored(const QByteArray &name, const QByteArray &data)
{
    ZipEntry entry;
    entry.name = name;
    entry.data = data;
    return entry;
}

// Sets the flag and leaves the packing to makeZip(), so `data` stays readable in the entry.
ZipEntry deflated(const QByteArray &name, const QByteArray &data)
{
    ZipEntry entry = stored(name, data);
    entry.deflate = true;
    return entry;
}

// A large entry that costs no memory until it is unpacked. Leaving out the last argument declares
// the true size; a small number there makes an entry whose headers promise far less than it
// unpacks to.
ZipEntry zeros(const QByteArray &name, qint64 count, qint64 declaredSize = -1)
{
    ZipEntry entry = stored(name, QByteArray());
    entry.zeros = count;
    entry.deflate = true;
    entry.declaredSize = declaredSize;
    return entry;
}

// Writes the low 16 bits, low byte first, and drops anything above them: 0x0800 becomes the bytes
// 00 08.
void le16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}

// The low half goes first, so the signature 0x04034b50 comes out as 50 4B 03 04, the "PK" and two
// bytes that local headers start with.
void le32(QByteArray &out, quint32 value)
{
    le16(out, value & 0xFFFF), le16(out, value >> 16);
}

// Writes each entry as header, name and packed data, gathers the matching directory records on the
// side, and puts the directory and the end record after the last entry. Names are copied as they
// are, with no check for odd or repeated ones.
QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QByteArray zip, directory;
    for (const ZipEntry &entry : entries) {
        const QByteArray data = entry.zeros >= 0 ? QByteArray() : entry.data;
        // Packed by what the entry holds, not by its `method` field, so a header can claim a
        // method the bytes don't use.
        const QByteArray packed = entry.zeros >= 0 ? deflateZeros(entry.zeros)
            : entry.deflate                        ? deflateLiterals(data)
                                                   : data;
        const qint64 size = entry.zeros >= 0 ? entry.zeros : data.size();
        // The checksum of zeros needs the zeros in memory, so above 16 MiB it is set to 0 instead.
        // Such an entry suits only tests where reading stops at a limit before the checksum
        // matters, as in zipBomb().
        quint32 crc = entry.zeros >= 0 ? (entry.zeros <= (qint64(16) << 20) ? crc32(QByteArray(entry.zeros, '\0')) : 0)
                                       : crc32(data);
        // XOR with a value other than zero changes any checksum, so the result can't match by
        // chance.
        if (entry.badCrc)
            crc ^= 0x5A5A5A5A;
        // Only the unpacked size can be made false; the packed size written below stays true, so a
        // reader can still find where the next entry starts.
        const quint32 declared = quint32(entry.declaredSize >= 0 ? entry.declaredSize : size);
        // An explicit method number wins. Otherwise 8 stands for deflate and 0 for stored,
        // following the flag.
        const quint16 method = entry.method != 0xFFFF ? entry.method : entry.deflate ? 8 : 0;
        // The local header and the directory record share this run of fields in the same order.
        // Writing both from one place keeps them in agreement, so a false size or method appears
        // in both.
        const auto common = [&](QByteArray &out) {
            le16(out, 20); // version needed
            le16(out, entry.flags);
            le16(out, method);
            // The time is 0. The date packs years since 1980, month and day as 7, 4 and 5 bits, so
            // 0x21 is (1 << 5) + 1: month 1, day 1, year 0. A plain 0 would have month and day
            // zero, which is no real date.
            le16(out, 0), le16(out, 0x21); // 1980-01-01 00:00
            le32(out, crc);
            le32(out, quint32(packed.size()));
            le32(out, declared);
            // The length counts bytes, not characters, which differ for UTF-8 names such as the
            // Cyrillic one in zipEntryNames_data().
            le16(out, quint32(entry.name.size()));
            le16(out, 0); // no extra field
        };
        // Taken before anything of this entry is written, because the directory has to point at
        // the start of the local header.
        const quint32 offset = quint32(zip.size());
        le32(zip, 0x04034b50);
        common(zip);
        zip += entry.name;
        zip += packed;

        // Kept in its own buffer because the directory must follow all entries, while its records
        // are easiest to make alongside them.
        le32(directory, 0x02014b50);
        // The high byte is the system the archive was made on, 0 for MS-DOS. That is what gives
        // the attribute field below its DOS meaning.
        le16(directory, 20); // made by: MS-DOS attributes
        common(directory);
        le16(directory, 0), le16(directory, 0), le16(directory, 0); // comment, disk, internal
        le32(directory, entry.name.endsWith('/') ? 0x10 : 0); // DOS folder attribute
        le32(directory, offset);
        directory += entry.name;
    }
    // Noted before the directory is appended, when the size of the zip is still the place where
    // the directory starts.
    const quint32 directoryOffset = quint32(zip.size());
    zip += directory;
    // The end record is 22 bytes long here. With no entries it is the whole archive, which is how
    // makeZip({}) makes a valid empty one.
    le32(zip, 0x06054b50);
    le16(zip, 0), le16(zip, 0);
    // The count for this disk and the count for the whole archive, equal as there is a single
    // disk.
    le16(zip, quint32(entries.size())), le16(zip, quint32(entries.size()));
    le32(zip, quint32(directory.size()));
    le32(zip, directoryOffset);
    // The length of the archive comment. These two bytes are the last ones in the file, which the
    // row about the directory offset in zipDamaged_data() counts on.
    le16(zip, 0);
    return zip;
}

} // namespace

// Lets the limit be a column in the table of zipLimits(). The macro has to stand outside any
// namespace and before the first use of the type there.
Q_DECLARE_METATYPE(ImportSet::Limit)

class TestOtherAppImport : public QObject {
    Q_OBJECT

private slots:
    // ---- Simplenote -----------------------------------------------------------------------

    void simplenote_data()
    {
        // A function ending in _data fills the table for the test of the same name, which Qt runs
        // once per row. Each QFETCH must ask for a column by the same name and type. `ours` is the
        // reader's result: whether it takes the bytes as its format.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("firstUnreadable");

        // The line breaks inside a text come through as they were, "\r\n" in one note and "\n" in
        // another.
        QTest::newRow("export: trashed notes left out, first tag is the category, ids drawn fresh")
            << fixture("simplenote/notes.json") << true
            << QStringList { "- | Groceries | Eggs\r\nFlour\r\nOat milk | tag:home", "- | Only a title |  | other",
                   "- | Trip plan | Pack on Friday\n\nTrain at 7:40 | other" }
            << 0 << QString();
        // A broken note doesn't end the reading: the two good ones come out while five others are
        // counted. The name shown is that of the first broken one, with its place in the list.
        QTest::newRow("malformed notes counted by number, empty ones passed over, the rest read")
            << fixture("simplenote/malformed.json") << true
            << QStringList { "- | First | fine | tag:work", "- | Last | fine too | tag:ideas" } << 5
            << "notes.json, note 2";
        // Still taken as Simplenote's format, so the fault is reported and not passed off as a
        // foreign file. There is no note to number, so the file name stands alone.
        QTest::newRow("note list that is not a list")
            << QByteArray(R"({"activeNotes": {"content": "x"}, "trashedNotes": []})") << true << QStringList() << 1
            << "notes.json";
        // The trash list by itself is enough to recognise the format, and having nothing to import
        // is not an error.
        QTest::newRow("only trashed notes")
            << QByteArray(R"({"trashedNotes": [{"content": "Gone"}]})") << true << QStringList() << 0 << QString();
        QTest::newRow("JSON of another kind")
            << QByteArray(R"({"notes": [{"content": "x"}]})") << false << QStringList() << 0 << QString();
    }
    void simplenote()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ours);
        QFETCH(QStringList, notes);
        QFETCH(int, unreadable);
        QFETCH(QString, firstUnreadable);

        ImportSet set;
        QCOMPARE(OtherAppImport::readSimplenote(bytes, QStringLiteral("notes.json"), set), ours);
        QCOMPARE(describe(set.notes), notes);
        QCOMPARE(set.unreadable, unreadable);
        QCOMPARE(set.firstUnreadable, firstUnreadable);
        // Tags show up as the categories of notes; this reader lists none on their own.
        QVERIFY(set.categories.isEmpty());
    }

    // A file name is text, not a pattern: "%1" in it stays as it is.
    void percentSignsInNames()
    {
        ImportSet set;
        // The number 7 is not an object, so it counts as unreadable, and numbering starts at 1.
        // With both "%1" and "%2" in the file name, filling in the name first and the number
        // afterwards would put the number inside the name.
        QVERIFY(OtherAppImport::readSimplenote(R"({"activeNotes": [7]})", "100%1 %2.json", set));
        QCOMPARE(set.firstUnreadable, "100%1 %2.json, note 1");
    }

    // The rule the rows pin down: the first line is the title, one blank line after it is dropped,
    // and the rest is kept exactly as it is.
    void simplenoteTitleAndText_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank line after the title") << "Title\n\nBody"
                                                    << "Title"
                                                    << "Body";
        // "\r\n" is one break here, not two, so just one blank line goes. The break inside the
        // body isn't turned into "\n".
        QTest::newRow("Windows line breaks") << "Title\r\n\r\nBody\r\nmore"
                                             << "Title"
                                             << "Body\r\nmore";
        // A lone "\r" ends a line as well, so "\r\r" is a title's end followed by one blank line.
        QTest::newRow("old Mac line breaks") << "Title\r\rBody"
                                             << "Title"
                                             << "Body";
        QTest::newRow("no blank line") << "Title\nBody"
                                       << "Title"
                                       << "Body";
        // Of three breaks the first ends the title and the second is the dropped blank line; the
        // third belongs to the text.
        QTest::newRow("only one blank line is dropped") << "Title\n\n\nBody"
                                                        << "Title"
                                                        << "\nBody";
        // A line of nothing but spaces and tabs counts as blank and goes with its break.
        QTest::newRow("blank line of spaces and tabs") << "Title\n \t \nBody"
                                                       << "Title"
                                                       << "Body";
        // A line with text after its spaces isn't blank, so the indent has to survive.
        QTest::newRow("spaces before text are kept") << "Title\n  Body"
                                                     << "Title"
                                                     << "  Body";
        QTest::newRow("title only, with a line break") << "Title\n"
                                                       << "Title"
                                                       << "";
        QTest::newRow("title only, a blank line after") << "Title\n\n"
                                                        << "Title"
                                                        << "";
        // The first line is the title even when it is empty; the reader doesn't move on to the
        // first line that has text.
        QTest::newRow("empty first line") << "\nBody"
                                          << ""
                                          << "Body";
        QTest::newRow("non-Latin text") << QString::fromUtf8("Список\n\nмолоко 🥛")
                                        << QString::fromUtf8("Список") << QString::fromUtf8("молоко 🥛");
    }
    void simplenoteTitleAndText()
    {
        QFETCH(QString, content);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Built as an object and not as raw text, so the JSON writer escapes line breaks and other
        // characters in the content.
        const QJsonObject note { { "id", "x1" }, { "content", content }, { "tags", QJsonArray() } };
        ImportSet set;
        QVERIFY(OtherAppImport::readSimplenote(json({ { "activeNotes", QJsonArray { note } } }), "notes.json", set));
        QCOMPARE(set.notes.size(), 1);
        QCOMPARE(set.notes.first().title, title);
        QCOMPARE(set.notes.first().content, text);
    }

    // ---- Google Keep ----------------------------------------------------------------------

    void keep_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<int>("unreadable");

        QTest::newRow("text note, first label is the category")
            << "keep/text.json" << true
            << QStringList { "- | Plumber | Call the plumber about the kitchen tap.\nAsk for Tuesday. | tag:Home" }
            << 0;
        // Checklist items become lines of text, with an open or a ticked box in front, in the
        // order of the list.
        QTest::newRow("archived checklist")
            << "keep/checklist.json" << true
            << QStringList { QString::fromUtf8("- | Shopping | ☐ Milk\n☑ Bread\n☐ Apples | other") } << 0;
        QTest::newRow("untitled note") << "keep/untitled.json" << true
                                       << QStringList { "- |  | Door code 4711 | other" } << 0;
        // The file is recognised as a Keep note, yet it adds no note and isn't counted as
        // unreadable. A refused file, such as Labels.txt below, returns false instead.
        QTest::newRow("trashed note passed over") << "keep/trashed.json" << true << QStringList() << 0;
        QTest::newRow("empty note passed over") << "keep/empty.json" << true << QStringList() << 0;
        // A field of the wrong type makes the whole note unreadable. It is not imported with that
        // field left out.
        QTest::newRow("labels that are not a list") << "keep/labels-as-text.json" << true << QStringList() << 1;
        QTest::newRow("checklist item that is not an object")
            << "keep/checklist-item-not-object.json" << true << QStringList() << 1;
        QTest::newRow("trashed flag that is not a boolean")
            << "keep/trashed-as-text.json" << true << QStringList() << 1;
        QTest::newRow("Labels.txt") << "keep/labels.txt" << false << QStringList() << 0;
        QTest::newRow("JSON that is not a note") << "keep/not-a-note.json" << false << QStringList() << 0;
    }
    void keep()
    {
        QFETCH(QString, file);
        QFETCH(bool, ours);
        QFETCH(QStringList, notes);
        QFETCH(int, unreadable);

        ImportSet set;
        // Gives the reader a name with a folder in it, so the comparison below shows that the name
        // is reported in full.
        const QString name = QStringLiteral("Keep/") + QFileInfo(file).fileName();
        QCOMPARE(OtherAppImport::readKeepNote(fixture(file), name, set), ours);
        QCOMPARE(describe(set.notes), notes);
        QCOMPARE(set.unreadable, unreadable);
        // A Keep file holds one note, so the name has no number added, unlike those from the list
        // formats.
        QCOMPARE(set.firstUnreadable, unreadable ? name : QString());
    }

    // ---- Standard Notes -------------------------------------------------------------------

    void standardNotes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("firstUnreadable");

        // Books and Work appear on notes and are missing from the category list, which has just
        // the tags no note took. An id that isn't a UUID is lost, but its note is kept.
        QTest::newRow("backup: ids kept, first referring tag is the category, unused tags listed")
            << "standardnotes/backup.json"
            << QStringList { "6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b | Reading list | Dune\nSolaris | tag:Books",
                   "a7b6c5d4-e3f2-4a1b-8c9d-0e1f2a3b4c5d | Standup | Demo on Thursday | tag:Work",
                   "- | Odd id | kept without its id | other" }
            << QStringList { "tag:Someday", "tag:Projects" } << 0 << QString();
        // One readable note is enough to show that encrypted items don't stop the rest. The three
        // unreadable ones are counted singly, and the first is named by its place among all items.
        QTest::newRow("encrypted notes and tags unreadable, other encrypted items ignored")
            << "standardnotes/encrypted.json"
            << QStringList { "b0b1b2b3-c4c5-4d6e-8f70-8192a3b4c5d6 | Decrypted | readable | other" } << QStringList()
            << 3 << "backup.txt, item 2";
        // It is the id that is dropped, not the note: the second note with the same uuid is kept
        // with a null id, shown as "-".
        QTest::newRow("malformed items counted by number, a repeated id dropped")
            << "standardnotes/malformed.json"
            << QStringList { "05050505-0606-4707-8808-090909090909 | Fine | first copy | other",
                   "- | Fine again | same uuid | other" }
            << QStringList() << 7 << "backup.txt, item 1";
    }
    void standardNotes()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, categories);
        QFETCH(int, unreadable);
        QFETCH(QString, firstUnreadable);

        ImportSet set;
        // Every row must be accepted, even those where most items can't be read; faults inside a
        // backup are counted and don't make it a foreign file.
        QVERIFY(OtherAppImport::readStandardNotes(fixture(file), QStringLiteral("backup.txt"), set));
        QCOMPARE(describe(set.notes), notes);
        QCOMPARE(describe(set.categories), categories);
        QCOMPARE(set.unreadable, unreadable);
        QCOMPARE(set.firstUnreadable, firstUnreadable);
    }

    // An id a note already in the set has is not given to a second note.
    void standardNotesIdAlreadyInSet()
    {
        ImportSet set;
        // The id of the first note in the backup, "Reading list", as the backup row above shows.
        const QUuid taken = QUuid::fromString(u"6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b");
        set.notes.append(Note(taken, "Earlier", "", Category::work()));
        QVERIFY(OtherAppImport::readStandardNotes(fixture("standardnotes/backup.json"), "backup.txt", set));
        // One note from before and three from the backup: the clash costs the new note its id but
        // doesn't remove it or touch the earlier note.
        QCOMPARE(set.notes.size(), 4);
        QCOMPARE(set.notes.at(1).title, "Reading list");
        QVERIFY(set.notes.at(1).id.isNull());
    }

    // ---- Bytes none of the readers take ---------------------------------------------------

    void notTheirFormat_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ours");

        // Brackets that nest without end could use up the stack of a reader that recurses with no
        // limit. The depths of 1,000 and 1,025 close in on the limit from both sides, and 100,000
        // is far beyond it.
        const QByteArray deep100k = QByteArray(100000, '[') + QByteArray(100000, ']');
        const QByteArray deep1025 = QByteArray(1025, '[') + QByteArray(1025, ']');
        const QByteArray deep1000 = QByteArray(1000, '[') + QByteArray(1000, ']');
        struct Format {
            const char *reader;
            QByteArray before, after; // a valid file of the format is before + value + after
        };
        // The value goes into an extra field inside an otherwise good file, so a refusal can be
        // due only to that value. The surrounding brackets add between one and four levels, so
        // 1,000 becomes at most 1,004.
        const Format formats[] = {
            { "simplenote", R"({"activeNotes": [{"content": "Title\n\nText", "extra": )", "}]}" },
            { "keep", R"({"isTrashed": false, "title": "Title", "textContent": "Text", "extra": )", "}" },
            { "standard", R"({"items": [{"uuid": "x", "content_type": "Note", "content": {"title": "T", "extra": )",
                "}}]}" },
        };
        for (const Format &format : formats) {
            // Returns the row by reference so the columns can be streamed into it. The reader's
            // name in front keeps the row names apart across formats.
            const auto row
                = [&](const char *what) -> QTestData & { return QTest::addRow("%s: %s", format.reader, what); };
            row("valid") << format.reader << format.before + "\"text\"" + format.after << true;
            row("nesting 1,000 deep is read") << format.reader << format.before + deep1000 + format.after << true;
            row("nesting 1,025 deep") << format.reader << format.before + deep1025 + format.after << false;
            row("nesting 100,000 deep") << format.reader << format.before + deep100k + format.after << false;
            // C3 opens a two-byte character, but 28 is a plain "(" and can't continue it.
            row("invalid UTF-8") << format.reader << format.before + "\"caf\xC3\x28\"" + format.after << false;
            // C0 AF spells "/" in two bytes where one is enough, which UTF-8 forbids.
            row("overlong UTF-8") << format.reader << format.before + "\"\xC0\xAF\"" + format.after << false;
            // ED A0 80 would be U+D800, half of a surrogate pair and not a character of its own.
            row("lone surrogate as UTF-8")
                << format.reader << format.before + "\"\xED\xA0\x80\"" + format.after << false;
            // The closing brackets are left off, so the JSON ends in the middle of an object.
            row("cut short") << format.reader << format.before + "\"text\"" << false;
            row("empty") << format.reader << QByteArray() << false;
            row("array at the root") << format.reader << QByteArray("[]") << false;
            row("text at the root") << format.reader << QByteArray("\"notes\"") << false;
            row("zip bytes") << format.reader << makeZip({ stored("a.txt", "a") }) << false;
        }
        QTest::newRow("standard: items that are not a list") << "standard" << QByteArray(R"({"items": {}})") << false;
        // Readers have to tell the formats apart by content, since all three are JSON. These rows
        // feed them each other's valid files.
        QTest::newRow("keep: Simplenote's JSON") << "keep" << fixture("simplenote/notes.json") << false;
        QTest::newRow("keep: Standard Notes' JSON") << "keep" << fixture("standardnotes/backup.json") << false;
        QTest::newRow("simplenote: a Keep note") << "simplenote" << fixture("keep/text.json") << false;
        QTest::newRow("standard: a Keep note") << "standard" << fixture("keep/text.json") << false;
        QTest::newRow("zip: JSON") << "zip" << fixture("simplenote/notes.json") << false;
        QTest::newRow("zip: empty") << "zip" << QByteArray() << false;
    }
    void notTheirFormat()
    {
        QFETCH(QString, reader);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ours);
        ImportSet set;
        QCOMPARE(runReader(reader, bytes, QStringLiteral("file"), set), ours);
        // A valid row holds exactly one note. For a refused one the set must be untouched, with
        // nothing counted as unreadable either, so that another reader can be tried with the same
        // set.
        if (ours)
            QCOMPARE(set.notes.size(), 1);
        else
            QVERIFY(isEmpty(set));
    }

    // ---- Zip archives ---------------------------------------------------------------------

    // Entry names are only names: nothing is written anywhere, whatever they say.
    void zipEntryNames_data()
    {
        // `path` is what the visitor gets, close to the stored name. `shown` is the form for
        // messages, shortened and with leading separators and control characters dealt with.
        QTest::addColumn<QByteArray>("rawName");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");

        // 2 + 3,998 = 4,000 characters. The shown form keeps the first 100 and the last 99 around
        // an ellipsis, 200 in all.
        const QString longName = QStringLiteral("d/") + QString(3998, u'x');
        QTest::newRow("parent folders") << QByteArray("../../outside.txt") << "../../outside.txt"
                                        << "../../outside.txt";
        QTest::newRow("absolute") << QByteArray("/tmp/abs.txt") << "/tmp/abs.txt"
                                  << "tmp/abs.txt";
        QTest::newRow("leading ./") << QByteArray("./a/./b.txt") << "./a/./b.txt"
                                    << "a/./b.txt";
        QTest::newRow("backslashes read as folder separators") << QByteArray("..\\win\\b.txt") << "../win/b.txt"
                                                               << "../win/b.txt";
        // The length 11 is given because a QByteArray made from a plain string would itself stop
        // at the NUL, and the test would never hold the bytes after it.
        QTest::newRow("NUL ends the name") << QByteArray("cut\0off.txt", 11) << "cut"
                                           << "cut";
        // ESC followed by [2J clears the screen of a terminal. Shown with the ESC replaced by
        // U+FFFD, it is harmless text; the visitor still gets the bytes as they were.
        QTest::newRow("control characters")
            << QByteArray("a\x01\x1b[2Jb.txt") << "a\x01\x1b[2Jb.txt" << QString::fromUtf8("a\uFFFD\uFFFD[2Jb.txt");
        QTest::newRow("4,000 characters")
            << longName.toUtf8() << longName << longName.left(100) + QChar(0x2026) + longName.right(99);
        QTest::newRow("UTF-8") << QByteArray("Заметки/список.txt") << QString::fromUtf8("Заметки/список.txt")
                               << QString::fromUtf8("Заметки/список.txt");
    }
    void zipEntryNames()
    {
        QFETCH(QByteArray, rawName);
        QFETCH(QString, path);
        QFETCH(QString, shown);

        // The walk runs two folders down in a temporary one. If "../../outside.txt" were written
        // relative to the current folder, it would land in `work`, where the listings below would
        // find it.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        const QString inside = work.filePath(QStringLiteral("a/b"));
        QVERIFY(QDir().mkpath(inside));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(inside));

        // The visitor returns true to go on. The second entry, after.txt, shows that an odd name
        // doesn't end the walk or shift the place of the next entry.
        QStringList visited;
        ImportSet set;
        const bool read = ZipArchive::forEachEntry(
            makeZip({ stored(rawName, "x"), stored("after.txt", "y") }),
            [&](const QString &p, const QByteArray &) { return visited << p, true; }, set, "names.zip");
        // Done before any check, because a failing QVERIFY returns at once and would leave later
        // tests in a folder that is about to be removed.
        QDir::setCurrent(before);

        QVERIFY(read);
        QCOMPARE(visited, (QStringList { path, "after.txt" }));
        QCOMPARE(ZipArchive::displayPath(path), shown);
        QCOMPARE(ZipArchive::entryName("names.zip", path), "names.zip/" + shown);
        QVERIFY(isEmpty(set));
        // Hidden and system files are included, so a file written under a dotted name would be
        // seen too.
        const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
        QCOMPARE(QDir(work.path()).entryList(filter), QStringList { "a" });
        QCOMPARE(QDir(work.filePath("a")).entryList(filter), QStringList { "b" });
        QCOMPARE(QDir(inside).entryList(filter), QStringList());
    }

    void zipLimits_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<qint64>("unpackedBytes");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QStringList>("unwanted");
        QTest::addColumn<QStringList>("visited");
        QTest::addColumn<ImportSet::Limit>("limit");
        QTest::addColumn<QString>("limitSource");

        using L = ImportSet::Limit;
        const qint64 MiB = 1 << 20;
        // Four entries of 6 bytes, 24 in all, one of them deflated. Most rows below set their
        // limits just around these numbers.
        const QByteArray four = makeZip({ stored("a.txt", "aaaaaa"), deflated("b.txt", "bbbbbb"),
            stored("c.txt", "cccccc"), stored("d.txt", "dddddd") });
        const QStringList all { "a.txt", "b.txt", "c.txt", "d.txt" };
        // 6 bytes per file, 24 in all and 4 entries are still allowed: a limit is the largest
        // value that passes.
        QTest::newRow("exactly at every limit")
            << four << qint64(6) << qint64(24) << 4 << QStringList() << all << L::None << QString();
        // The entries before the limit are visited and stay visited; the walk ends where the
        // fourth would come.
        QTest::newRow("one entry too many") << four << qint64(6) << qint64(24) << 3 << QStringList() << all.mid(0, 3)
                                            << L::TooManyEntries << "test.zip";
        // docs/ isn't handed to the visitor but uses up one of the two places, so a.txt takes the
        // second and b.txt is one too many.
        QTest::newRow("folders count as entries")
            << makeZip({ stored("docs/", ""), stored("a.txt", "a"), stored("b.txt", "b") }) << MiB << MiB << 2
            << QStringList() << QStringList { "a.txt" } << L::TooManyEntries << "test.zip";
        // A file that is too large is named itself, while the limits on the count and on the total
        // name the archive.
        QTest::newRow("entry over its limit by its size") << four << qint64(5) << qint64(24) << 4 << QStringList()
                                                          << QStringList() << L::FileTooLarge << "test.zip/a.txt";
        // The headers say 10 bytes, but 1 MiB comes out against a limit of 256 KiB. The limit has
        // to hold for the bytes really unpacked, and b.txt after it is not visited.
        QTest::newRow("entry over its limit, declaring a small size")
            << makeZip({ stored("a.txt", "a"), zeros("zeros.bin", MiB, 10), stored("b.txt", "b") }) << MiB / 4 << MiB
            << 10 << QStringList() << QStringList { "a.txt" } << L::FileTooLarge << "test.zip/zeros.bin";
        // a.txt brings the total to 6; with b.txt it would be 12, over the 10 allowed.
        QTest::newRow("archive over its limit by the sizes") << four << qint64(6) << qint64(10) << 4 << QStringList()
                                                             << all.mid(0, 1) << L::ArchiveTooLarge << "test.zip";
        // Two entries make 2 MiB of the 2.5 allowed. By its declared 10 bytes the third would fit,
        // but its real 1 MiB goes over. It is exactly at the limit for one file, so the archive is
        // what gets named.
        QTest::newRow("archive over its limit, the last entry declaring a small size")
            << makeZip({ zeros("1.bin", MiB), zeros("2.bin", MiB), zeros("3.bin", MiB, 10) }) << MiB << 5 * MiB / 2
            << 10 << QStringList() << QStringList { "1.bin", "2.bin" } << L::ArchiveTooLarge << "test.zip";
        // The skipped entry breaks both limits of 10 bytes many times over, yet no limit is
        // reported: what the filter turns down isn't unpacked or counted by size.
        QTest::newRow("entries not wanted are not unpacked")
            << makeZip({ stored("a.txt", "a"), zeros("zeros.bin", 4 * MiB, 10), stored("b.txt", "b") }) << qint64(10)
            << qint64(10) << 10 << QStringList { "zeros.bin" } << QStringList { "a.txt", "b.txt" } << L::None
            << QString();
    }
    void zipLimits()
    {
        QFETCH(QByteArray, zip);
        QFETCH(qint64, fileBytes);
        QFETCH(qint64, unpackedBytes);
        QFETCH(int, entries);
        QFETCH(QStringList, unwanted);
        QFETCH(QStringList, visited);
        QFETCH(ImportSet::Limit, limit);
        QFETCH(QString, limitSource);

        QStringList seen;
        qint64 largest = 0;
        ImportSet set;
        ZipArchive::Limits limits;
        limits.fileBytes = fileBytes;
        limits.unpackedBytes = unpackedBytes;
        limits.entries = entries;
        // Reaching a limit still returns true. The caller learns of it from `limit` and
        // `limitSource` in the set, not from the result.
        QVERIFY(ZipArchive::forEachEntry(
            zip,
            [&](const QString &path, const QByteArray &bytes) {
                // The type is spelled out because size() may have another integer type than qint64
                // on some platforms, and qMax needs both arguments alike.
                largest = qMax<qint64>(largest, bytes.size());
                return seen << path, true;
            },
            set, "test.zip", limits, [&](const QString &path) { return !unwanted.contains(path); }));
        QCOMPARE(seen, visited);
        // Covers entries with a false size: no oversized piece may reach the visitor, even one
        // that is cut off later.
        QVERIFY(largest <= fileBytes);
        QCOMPARE(set.limit, limit);
        QCOMPARE(set.limitSource, limitSource);
        // An entry stopped by a limit isn't counted as unreadable as well.
        QCOMPARE(set.unreadable, 0);
    }

    // A bomb of 2 GiB of zeros in about 13 MB that declares 1,000 bytes: reading stops at
    // the limit of one file, and the note read before it stays.
    void zipBomb()
    {
        // Made as 64 bits from the start, since 2 * GiB would overflow a 32-bit int.
        const qint64 GiB = qint64(1) << 30;
        const QByteArray zip = makeZip({ stored("Takeout/Keep/First.json", fixture("keep/text.json")),
            zeros("Takeout/Keep/bomb.json", 2 * GiB, 1000),
            stored("Takeout/Keep/Last.json", fixture("keep/checklist.json")) });
        // Checks that the test archive itself stays small, under 16 MiB, so the 2 GiB exist only
        // for a reader that unpacks them.
        QVERIFY(zip.size() < 16 << 20);
        ImportSet set;
        QVERIFY(OtherAppImport::readZip(zip, "bomb.zip", set));
        QCOMPARE(set.limit, ImportSet::Limit::FileTooLarge);
        QCOMPARE(set.limitSource, "bomb.zip/Takeout/Keep/bomb.json");
        // The note after the bomb is not read, though it is a good one: a limit ends the reading
        // of the archive.
        QCOMPARE(describe(set.notes).size(), 1);
        QCOMPARE(set.notes.first().title, "Plumber");
        QCOMPARE(set.unreadable, 0);
    }

    void zipDamaged_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QStringList>("visited");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("firstUnreadable");

        // a.txt is large enough that a cut at 1,000 bytes falls inside its data, after a header
        // and name of 35 bytes.
        const QByteArray two = makeZip({ stored("a.txt", QByteArray(3000, 'a')), stored("b.txt", "b") });
        QTest::newRow("empty") << QByteArray() << false << QStringList() << 1 << "test.zip";
        QTest::newRow("signature, then noise") << QByteArray("PK\x03\x04 this is not a zip at all, really not") << false
                                               << QStringList() << 1 << "test.zip";
        // No entries is a valid archive, unlike no bytes at all in the first row.
        QTest::newRow("empty archive") << makeZip({}) << true << QStringList() << 0 << QString();
        // Counted twice, once for the entry that ends too soon and once for the archive, whose
        // walk can't go on. The entry comes first and so is the one named.
        QTest::newRow("cut in the first entry: the entry, then the archive")
            << two.left(1000) << false << QStringList() << 2 << "test.zip/a.txt";
        // The last 40 bytes are the 22 of the end record and 18 of the directory. Both entries lie
        // before them unharmed, so they can still be read.
        QTest::newRow("cut in the directory")
            << two.left(two.size() - 40) << true << QStringList { "a.txt", "b.txt" } << 0 << QString();

        // In this row and the next three the damage is limited to one entry: it is counted and
        // kept from the visitor, and b.txt after it is still read.
        ZipEntry badCrc = stored("a.txt", "aaaa");
        badCrc.badCrc = true;
        QTest::newRow("wrong checksum") << makeZip({ badCrc, stored("b.txt", "b") }) << true << QStringList { "b.txt" }
                                        << 1 << "test.zip/a.txt";
        ZipEntry encrypted = stored("secret.txt", QByteArray(20, '\x7f'));
        // The lowest flag bit marks an entry as encrypted. The data itself is plain filler, so the
        // flag alone must decide.
        encrypted.flags |= 1;
        QTest::newRow("encrypted entry") << makeZip({ encrypted, stored("b.txt", "b") }) << true
                                         << QStringList { "b.txt" } << 1 << "test.zip/secret.txt";
        ZipEntry unknownMethod = stored("odd.txt", "odd data");
        unknownMethod.method = 77;
        QTest::newRow("unknown compression method") << makeZip({ unknownMethod, stored("b.txt", "b") }) << true
                                                    << QStringList { "b.txt" } << 1 << "test.zip/odd.txt";
        // The byte 07 has its three low bits set: the last block, then type 3. Changing `method`
        // and not `deflate` puts the bytes in the archive as they are, with headers that call them
        // deflate data.
        ZipEntry reservedBlock = stored("bad.txt", QByteArray(4, '\x07')); // block type 3: reserved
        reservedBlock.method = 8;
        QTest::newRow("damaged deflate data") << makeZip({ reservedBlock, stored("b.txt", "b") }) << true
                                              << QStringList { "b.txt" } << 1 << "test.zip/bad.txt";
        QByteArray outOfRange = two;
        // The last two bytes are the comment length and the four before them the offset, low byte
        // first. So the third from the end is its highest byte, and 7F there puts the directory
        // about 2 GB into the file.
        outOfRange[outOfRange.size() - 3] = '\x7f'; // the directory's offset, far past the end
        QTest::newRow("directory offset past the end")
            << outOfRange << true << QStringList { "a.txt", "b.txt" } << 0 << QString();
    }
    void zipDamaged()
    {
        QFETCH(QByteArray, zip);
        QFETCH(bool, readable);
        QFETCH(QStringList, visited);
        QFETCH(int, unreadable);
        QFETCH(QString, firstUnreadable);

        QStringList seen;
        ImportSet set;
        QCOMPARE(ZipArchive::forEachEntry(
                     zip, [&](const QString &path, const QByteArray &) { return seen << path, true; }, set, "test.zip"),
            readable);
        QCOMPARE(seen, visited);
        QCOMPARE(set.unreadable, unreadable);
        QCOMPARE(set.firstUnreadable, firstUnreadable);
        // Damage and limits are reported separately; a broken archive must not look like one that
        // was too large.
        QCOMPARE(set.limit, ImportSet::Limit::None);
    }

    // A visitor that returns false ends the walk by its own choice. That counts as success, and
    // nothing about it is noted in the set.
    void zipVisitorStops()
    {
        QStringList seen;
        ImportSet set;
        QVERIFY(ZipArchive::forEachEntry(
            makeZip({ stored("a.txt", "a"), stored("b.txt", "b") }),
            [&](const QString &path, const QByteArray &bytes) {
                seen << path + '=' + QString::fromLatin1(bytes);
                return false;
            },
            set, "test.zip"));
        QCOMPARE(seen, QStringList { "a.txt=a" });
        QVERIFY(isEmpty(set));
    }

    void looksLikeZip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("zip");
        QTest::newRow("archive") << makeZip({ stored("a", "a") }) << true;
        // With no entries there is no local header, so the file starts with the end record, "PK"
        // 05 06. The check has to know that signature as well.
        QTest::newRow("empty archive") << makeZip({}) << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("three bytes of the signature") << QByteArray("PK\x03") << false;
        QTest::newRow("JSON") << QByteArray("{}") << false;
        // A normal local header follows the marker, but the first four bytes decide and these
        // aren't accepted.
        QTest::newRow("spanned archive marker") << QByteArray("PK\x07\x08PK\x03\x04") << false;
    }
    void looksLikeZip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, zip);
        QCOMPARE(ZipArchive::looksLikeZip(bytes), zip);
    }

    // ---- Exports in zips ------------------------------------------------------------------

    void readZip_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<bool>("ours");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<QString>("firstUnreadable");

        // The text files repeat notes that notes.json already has, and reading both would import
        // them twice. The different text in Groceries.txt would show up if it were read.
        QTest::newRow("Simplenote: notes.json in source/, the text files beside it not read")
            << makeZip({ stored("Groceries.txt", "Groceries\n\nnot from here"),
                   deflated("source/notes.json", fixture("simplenote/notes.json")),
                   stored("trash/Old draft.txt", "Old draft") })
            << true
            << QStringList { "- | Groceries | Eggs\r\nFlour\r\nOat milk | tag:home", "- | Only a title |  | other",
                   "- | Trip plan | Pack on Friday\n\nTrain at 7:40 | other" }
            << 0 << QString();
        // Paths in messages join the archive's name and the entry's path, and the note number
        // follows as it does for a plain file.
        QTest::newRow("Simplenote: notes.json at the top, malformed notes named in the archive")
            << makeZip({ stored("notes.json", fixture("simplenote/malformed.json")) }) << true
            << QStringList { "- | First | fine | tag:work", "- | Last | fine too | tag:ideas" } << 5
            << "export.zip/notes.json, note 2";
        // By itself readSimplenote() refuses JSON that is cut short. Inside an archive, at the
        // place where Simplenote puts it, the file counts as an unreadable export.
        QTest::newRow("Simplenote: notes.json that is not JSON")
            << makeZip({ stored("source/notes.json", "{\"activeNotes\": [") }) << true << QStringList() << 1
            << "export.zip/source/notes.json";
        // Only two files are counted, Wrong labels.json and Cut.json. The pages, the image,
        // Labels.txt and the trashed note are passed over in silence, and the good notes keep the
        // order of the archive.
        QTest::newRow("Keep: Takeout with pages, images, labels, a trashed and two broken notes")
            << makeZip({ stored("Takeout/", ""), stored("Takeout/archive_browser.html", "<html></html>"),
                   stored("Takeout/Keep/", ""), deflated("Takeout/Keep/Plumber.json", fixture("keep/text.json")),
                   stored("Takeout/Keep/Plumber.html", "<html></html>"),
                   stored("Takeout/Keep/1a2b3c4d5e6f.png", QByteArray("\x89PNG\r\n\x1a\n", 8)),
                   stored("Takeout/Keep/Bin.json", fixture("keep/trashed.json")),
                   stored("Takeout/Keep/Wrong labels.json", fixture("keep/labels-as-text.json")),
                   stored("Takeout/Keep/Labels.txt", fixture("keep/labels.txt")),
                   stored("Takeout/Keep/Shopping.json", fixture("keep/checklist.json")),
                   stored("Takeout/Keep/Cut.json", "{\"title\": ") })
            << true
            << QStringList { "- | Plumber | Call the plumber about the kitchen tap.\nAsk for Tuesday. | tag:Home",
                   QString::fromUtf8("- | Shopping | ☐ Milk\n☑ Bread\n☐ Apples | other") }
            << 2 << "export.zip/Takeout/Keep/Wrong labels.json";
        QTest::newRow("Keep: folder at the top")
            << makeZip({ stored("Keep/Door.json", fixture("keep/untitled.json")) }) << true
            << QStringList { "- |  | Door code 4711 | other" } << 0 << QString();
        // The name alone tells that this is a Keep note, so the archive is accepted and the note
        // reported, though its content can't be read.
        ZipEntry encrypted = stored("Keep/Secret.json", QByteArray(40, 'z'));
        encrypted.flags |= 1;
        QTest::newRow("Keep: encrypted note")
            << makeZip({ encrypted }) << true << QStringList() << 1 << "export.zip/Keep/Secret.json";
        // The names are taken as they stand: ".." isn't resolved, so the second path also has one
        // folder too many below Keep/.
        QTest::newRow("Keep: a .json deeper than Keep/ is not a note")
            << makeZip({ stored("Takeout/Keep/sub/x.json", fixture("keep/text.json")),
                   stored("Takeout/Keep/../x.json", fixture("keep/text.json")) })
            << false << QStringList() << 0 << QString();
        // A file called notes.json isn't enough: this one is in another folder and holds an empty
        // object, so the archive is refused.
        QTest::newRow("another zip") << makeZip({ stored("notes/a.md", "# A"), stored("notes/notes.json", "{}") })
                                     << false << QStringList() << 0 << QString();
        // The zip signature is enough to take the file as an archive, and the damage is then
        // reported under the archive's name. Without the signature, in the row below, it is
        // refused with nothing counted.
        QTest::newRow("damaged zip") << QByteArray("PK\x03\x04 cut short") << true << QStringList() << 1
                                     << "export.zip";
        QTest::newRow("not a zip") << QByteArray("notes") << false << QStringList() << 0 << QString();
    }
    void readZip()
    {
        QFETCH(QByteArray, zip);
        QFETCH(bool, ours);
        QFETCH(QStringList, notes);
        QFETCH(int, unreadable);
        QFETCH(QString, firstUnreadable);

        ImportSet set;
        QCOMPARE(OtherAppImport::readZip(zip, QStringLiteral("export.zip"), set), ours);
        QCOMPARE(describe(set.notes), notes);
        QCOMPARE(set.unreadable, unreadable);
        QCOMPARE(set.firstUnreadable, firstUnreadable);
        // No row comes near the default limits, so a limit here would mean that ordinary exports
        // are being cut off.
        QCOMPARE(set.limit, ImportSet::Limit::None);
        if (!ours)
            QVERIFY(isEmpty(set));
    }

    // What an earlier source put in the set stays, and counts come after it.
    void readZipAddsToSet()
    {
        ImportSet set;
        set.notes.append(Note(QUuid(), "Earlier", "", Category::ideas()));
        set.addUnreadable("earlier.md");
        // A limit met by an earlier source doesn't keep the next one from being read, as the note
        // from the zip shows.
        set.stop(ImportSet::Limit::FileTooLarge, "huge.md");
        QVERIFY(OtherAppImport::readZip(
            makeZip({ stored("Keep/Door.json", fixture("keep/untitled.json")), stored("Keep/Cut.json", "{") }),
            "export.zip", set));
        QCOMPARE(set.notes.size(), 2);
        QCOMPARE(set.notes.at(0).title, "Earlier");
        QCOMPARE(set.notes.at(1).content, "Door code 4711");
        // earlier.md and Cut.json. The first name stays with the source that came first, as does
        // the source of the limit, so a message points to where the trouble began.
        QCOMPARE(set.unreadable, 2);
        QCOMPARE(set.firstUnreadable, "earlier.md");
        QCOMPARE(set.limitSource, "huge.md");
    }
};

// Runs the tests under a QCoreApplication, with no window system needed. The include after it
// brings in the code moc makes for a Q_OBJECT class that is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestOtherAppImport)
#include "tst_otherappimport.moc"
