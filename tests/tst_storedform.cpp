/*
 * Checks the JSON form of notes and categories in both directions. Writing is held to exact bytes:
 * fixed key order, no spaces, and strings escaped as Qt does. Reading is held to a looser rule:
 * key order, spacing and unknown keys do not matter, but the entire text must be valid JSON, even
 * in values that are ignored. Failures are compared by kind and by the path to the fault, with an
 * empty path when the text as a whole is refused. Most slots are fed by a _data() table, and
 * several tables share the ids and JSON pieces defined first.
 */
#include "storedform.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace StoredForm;

namespace {
// Its text form is repeated in the JSON literals below, so a change here has to be made there too.
const QUuid noteId = QUuid::fromString(QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301"));
const QUuid customId = QUuid::fromString(QStringLiteral("9A1B2C3D-4E5F-4A6B-8C7D-0E1F2A3B4C5D"));
// Shared by the writing and reading tables, so both directions are held to the same text. Some
// rows embed it whole, another cuts off its opening brace.
const QByteArray customJson =
    R"({"id":"9A1B2C3D-4E5F-4A6B-8C7D-0E1F2A3B4C5D","name":"Garden","icon":"leaf.fill","color":"#336699"})";
} // namespace

class TestStoredForm : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;

private slots:
    // One object serves the whole run, as no slot here replaces it.
    void initTestCase() { m_defaults = std::make_unique<TemporaryDefaults>(); }

    void writesCompactJsonInKeyOrder_data()
    {
        QTest::addColumn<Note>("note");
        QTest::addColumn<QByteArray>("json");
        // A built-in category is written as its name with an empty object for a value.
        QTest::newRow("built-in") << Note(noteId, QStringLiteral("Buy milk"), QStringLiteral("2 litres"), Category::ideas())
                                  << QByteArray(R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"Buy milk",)"
                                                R"("content":"2 litres","category":{"ideas":{}}})");
        // The channels give the "#336699" of customJson: 0.2 × 255 = 51 = 0x33, 0.4 × 255 = 102 =
        // 0x66 and 0.6 × 255 = 153 = 0x99. The fourth value, 0.5, leaves no trace in the written
        // text.
        const CustomCategory garden(customId, QStringLiteral("Garden"), QStringLiteral("leaf.fill"), Color(0.2, 0.4, 0.6, 0.5));
        // Empty title and content are still written as "", so every note has the same four keys.
        // The custom category sits one level deeper, under "_0".
        QTest::newRow("custom") << Note(noteId, QString(), QString(), Category::custom(garden))
                                << QByteArray(R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"","content":"",)"
                                              R"("category":{"custom":{"_0":)" + customJson + "}}}");
    }
    void writesCompactJsonInKeyOrder()
    {
        QFETCH(Note, note);
        QFETCH(QByteArray, json);
        QCOMPARE(encode(note), json);
    }

    void startingCategoryList()
    {
        // Pins both the spelling and the order of the built-in list;
        // readsWhitespaceAndRoundTripsCategoryLists() relies on the same order.
        QCOMPARE(encodeCategories(Category::builtIns()),
                 QByteArray(R"([{"personal":{}},{"work":{}},{"ideas":{}},{"other":{}}])"));
        QCOMPARE(encodeNotes({}), QByteArray("[]"));
    }

    // Strings are escaped byte for byte as Qt's own compact JSON writer does.
    void stringEscapingMatchesQtWriter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("hello");
        QTest::newRow("quotes and backslash") << QStringLiteral("say \"hi\" \\ bye");
        QTest::newRow("named controls") << QStringLiteral("a\nb\rc\td\be\ff");
        // The explicit length of 5 carries the text past its zero character; a plain literal would
        // end after two units.
        QTest::newRow("other controls") << QStringView(u"\u0001\u001f\u0000x\u007f", 5).toString();
        QTest::newRow("slash and html") << QStringLiteral("</script><b>&amp;");
        QTest::newRow("cyrillic and cjk") << QStringLiteral("Привет, 世界！");
        QTest::newRow("emoji (surrogate pair)") << QStringLiteral("🙂 and 𝄞");
        QTest::newRow("line separators") << QString::fromUtf16(u"a\u2028b\u2029c");
        QTest::newRow("empty") << QString();
        // Long texts go sixteen units at a time where they are plain ASCII: every kind of
        // unit at every place in such a block, and a pair split between two blocks.
        const QString block = QStringLiteral("0123456789abcdef");
        // One representative of each kind: characters that need an escape, a control without a
        // short name, 0x7f, and characters of two, three and four UTF-8 bytes.
        const QStringList odd = { QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\n"),
                                  QString(QChar(0x1f)), QString(QChar(0x7f)), QStringLiteral("é"),
                                  QStringLiteral("世"), QStringLiteral("🙂") };
        for (const QString &unit : odd) {
            // The places are the first and last unit of a block, both sides of its middle, and the
            // same edges in the second block. The emoji takes two units, so at 15 its halves land
            // on 15 and 16, in different blocks.
            for (int at : { 0, 7, 8, 15, 16, 31 }) {
                QString text = block.repeated(3);
                text.insert(at, unit);
                // The unit is named by its UTF-8 bytes in hex, which keeps quotes and control
                // characters out of the row name: a quote gives "22 at 0 of a long text".
                QTest::addRow("%s at %d of a long text", qPrintable(unit.toUtf8().toHex()), at) << text;
            }
        }
        // 16 × 10000 = 160000 units, all plain ASCII.
        QTest::newRow("long plain text") << block.repeated(10000);
        QTest::newRow("long cyrillic text") << QStringLiteral("Привет, мир! ").repeated(10000);
    }
    void stringEscapingMatchesQtWriter()
    {
        QFETCH(QString, text);
        QByteArray ours;
        // Appends the surrounding quotes as well as the escaped text, as the comparison below
        // requires.
        appendString(ours, text);
        // A QJsonDocument takes an array or object as its root, so the string is wrapped in an
        // array.
        const QByteArray qts = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        // Cuts off the array brackets: ["hello"] has 9 bytes, and the 7 from index 1 are "hello"
        // with its quotes.
        QCOMPARE(ours, qts.mid(1, qts.size() - 2));
        // and it reads back as the same text
        const auto back = decodeNotes("[{\"id\":\"" + uuidText(noteId) + "\",\"title\":" + ours
                                      + ",\"content\":\"\",\"category\":{\"work\":{}}}]");
        // The value may be read only after ok(), so the check comes first and prints the decoder's
        // reason when it fails.
        QVERIFY2(back.ok(), qPrintable(back.error.toString()));
        QCOMPARE(back.value->first().title, text);
    }

    // A surrogate without its partner is written as toUtf8() writes it, as it always was.
    void loneSurrogatesAsBefore_data()
    {
        QTest::addColumn<QString>("text");
        // The two halves of 🙂 (U+1F642). Each is valid UTF-16 only next to the other.
        const QString high(QChar(0xD83D)), low(QChar(0xDE42));
        QTest::newRow("high alone") << u'a' + high + u'b';
        QTest::newRow("low alone") << u'a' + low + u'b';
        QTest::newRow("high at the end") << QStringLiteral("ab") + high;
        // The first high half stays alone while the second pairs up with the low one, so the
        // writer must not take two units too early.
        QTest::newRow("two highs, then a low") << high + high + low;
        // The high half is unit 15, the last of a sixteen-unit block, and its missing partner
        // would have been the first unit of the next.
        QTest::newRow("high at the end of a block")
            << QStringLiteral("0123456789abcde") + high + QStringLiteral("0123456789abcdef");
    }
    void loneSurrogatesAsBefore()
    {
        QFETCH(QString, text);
        QByteArray ours;
        appendString(ours, text);
        // The other characters in these rows need no escape, so quotes around toUtf8() are the
        // complete expected form.
        QCOMPARE(ours, '"' + text.toUtf8() + '"');
    }

    void readsCategories_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<Category>("expected");
        QTest::newRow("personal") << QByteArray(R"({"personal":{}})") << Category::personal();
        // The presence of the key decides; what stands behind it is checked as JSON but not
        // interpreted.
        QTest::newRow("value not examined: null") << QByteArray(R"({"ideas":null})") << Category::ideas();
        QTest::newRow("value not examined: number") << QByteArray(R"({"ideas":1})") << Category::ideas();
        // A built-in name beats "custom" even when "custom" comes first and has a complete
        // payload.
        QTest::newRow("custom then other: other wins")
            << QByteArray(R"({"custom":{"_0":)" + customJson + R"(},"other":{}})") << Category::other();
        // An empty custom payload would be an error by itself, as in the "custom without _0" row
        // further down. That it passes here shows the payload is not decoded once a built-in name
        // is found.
        QTest::newRow("work and custom: work") << QByteArray(R"({"work":{},"custom":{}})") << Category::work();
        QTest::newRow("custom and personal: personal")
            << QByteArray(R"({"custom":{"_0":{}},"personal":{}})") << Category::personal();
        // "work" is tried before "other", although "other" stands first in the text.
        QTest::newRow("fixed order, not document order") << QByteArray(R"({"other":{},"work":{}})") << Category::work();
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"x":1,"work":{"y":2}})") << Category::work();
        QTest::newRow("custom")
            << QByteArray(R"({"custom":{"_0":)" + customJson + "}}")
            << Category::custom(CustomCategory(customId, QStringLiteral("Garden"), QStringLiteral("leaf.fill"),
                                               Color::fromHex(QStringLiteral("#336699"))));
        // The id is in lower case here and still equals customId.
        QTest::newRow("custom, keys in any order, extra keys")
            << QByteArray(R"({"custom":{"zz":0,"_0":{"color":"#336699","icon":"leaf.fill","extra":[1],)"
                          R"("name":"Garden","id":"9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d"}}})")
            << Category::custom(CustomCategory(customId, QStringLiteral("Garden"), QStringLiteral("leaf.fill"),
                                               Color::fromHex(QStringLiteral("#336699"))));
        QTest::newRow("escaped key") << QByteArray(R"({"w\u006frk":{}})") << Category::work();
        // Valid JSON all the same, though beyond the 64-bit and double range.
        QTest::newRow("value not examined: number beyond double") << QByteArray(R"({"ideas":1e400})") << Category::ideas();
        QTest::newRow("value not examined: 30-digit integer")
            << QByteArray(R"({"ideas":123456789012345678901234567890})") << Category::ideas();
        // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, and
        // -9223372036854775809 is one less than the signed minimum.
        QTest::newRow("value not examined: big numbers nested")
            << QByteArray(R"({"ideas":{"a":[-1e400,18446744073709551616,{"b":-9223372036854775809}]}})")
            << Category::ideas();
        QTest::newRow("big number under a later case key") << QByteArray(R"({"work":{},"other":1E+999})") << Category::work();
        // mid(1) drops the opening brace of customJson, so the big number under "x" becomes the
        // first key of the same payload object.
        QTest::newRow("custom with big numbers in unknown keys")
            << QByteArray(R"({"custom":{"n":1e400,"_0":{"x":123456789012345678901234567890,)" + customJson.mid(1) + "}}")
            << Category::custom(CustomCategory(customId, QStringLiteral("Garden"), QStringLiteral("leaf.fill"),
                                               Color::fromHex(QStringLiteral("#336699"))));
    }
    void readsCategories()
    {
        QFETCH(QByteArray, json);
        QFETCH(Category, expected);
        const auto result = decodeCategory(json);
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(*result.value, expected);
    }

    // The path leads to the value at fault. For a missing key there is no such value, so it ends
    // at the object that lacks the key: a missing colour stops at "_0", a null title goes on to
    // "title".
    void rejectsBadValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QString>("description"); // checked when not empty
        const QString unknown = QString::fromUtf16(unknownCategoryDescription);
        const auto corrupted = int(DecodingError::Kind::DataCorrupted);
        const auto missing = int(DecodingError::Kind::KeyNotFound);
        const auto mismatch = int(DecodingError::Kind::TypeMismatch);
        const auto null = int(DecodingError::Kind::ValueNotFound);
        // An unfinished note: it ends in a comma, and each row adds the category and the closing
        // brackets.
        const QByteArray note = R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"t","content":"c",)";
        // Names are compared with their case. When no built-in name fits, the custom form is tried
        // last, so an unknown or absent name is reported under "custom".
        QTest::newRow("capital P") << QByteArray(R"([)" + note + R"("category":{"Personal":{}}}])") << corrupted
                                   << QStringList { "Index 0", "category", "custom" } << unknown;
        QTest::newRow("empty category") << QByteArray(R"([)" + note + R"("category":{}}])") << corrupted
                                        << QStringList { "Index 0", "category", "custom" } << unknown;
        // The key "custom" is there, so this is a missing "_0" and not an unknown category.
        QTest::newRow("custom without _0") << QByteArray(R"([)" + note + R"("category":{"custom":{}}}])") << missing
                                           << QStringList { "Index 0", "category", "custom" } << QString();
        QTest::newRow("custom without color")
            << QByteArray(R"([)" + note
                          + R"("category":{"custom":{"_0":{"id":"9A1B2C3D-4E5F-4A6B-8C7D-0E1F2A3B4C5D","name":"A","icon":"star"}}}}])")
            << missing << QStringList { "Index 0", "category", "custom", "_0" } << QString();
        QTest::newRow("custom payload not an object")
            << QByteArray(R"([)" + note + R"("category":{"custom":"x"}}])") << mismatch
            << QStringList { "Index 0", "category", "custom" } << QString();
        QTest::newRow("category not an object") << QByteArray(R"([)" + note + R"("category":"work"}])") << mismatch
                                                << QStringList { "Index 0", "category" } << QString();
        QTest::newRow("missing category")
            << QByteArray(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"t","content":"c"}])") << missing
            << QStringList { "Index 0" } << QString();
        // A null has its own kind, separate from a missing key and from a value of the wrong type.
        QTest::newRow("title null") << QByteArray(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":null,)"
                                                  R"("content":"c","category":{"work":{}}}])")
                                    << null << QStringList { "Index 0", "title" } << QString();
        QTest::newRow("title a number") << QByteArray(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":5,)"
                                                      R"("content":"c","category":{"work":{}}}])")
                                        << mismatch << QStringList { "Index 0", "title" } << QString();
        // QUuid::fromString() accepts braces, so the stricter form has to be enforced by the
        // decoder.
        QTest::newRow("braced uuid") << QByteArray(R"([{"id":"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}","title":"t",)"
                                                   R"("content":"c","category":{"work":{}}}])")
                                     << corrupted << QStringList { "Index 0", "id" } << QString();
        QTest::newRow("uuid without hyphens") << QByteArray(R"([{"id":"3F2504E04F8941D39A0C0305E82C3301","title":"t",)"
                                                            R"("content":"c","category":{"work":{}}}])")
                                              << corrupted << QStringList { "Index 0", "id" } << QString();
        // One bad element fails the whole list; the valid first note is not returned by itself.
        // Indexes count from 0.
        QTest::newRow("bad second element")
            << QByteArray(R"([)" + note + R"("category":{"work":{}}},)" + note + R"("category":{"wrk":{}}}])")
            << corrupted << QStringList { "Index 1", "category", "custom" } << unknown;
        // Valid JSON with the wrong kind of root, hence a mismatch; the broken texts that follow
        // are corrupted data. Both have an empty path.
        QTest::newRow("object instead of array") << QByteArray(R"({"notes":[]})") << mismatch << QStringList {}
                                                 << QString();
        QTest::newRow("not JSON") << QByteArray("[{\"id\":") << corrupted << QStringList {} << QString();
        QTest::newRow("trailing garbage") << QByteArray("[] x") << corrupted << QStringList {} << QString();
        QTest::newRow("empty bytes") << QByteArray() << corrupted << QStringList {} << QString();

        // A number beyond the 64-bit or double range where a string is read is the usual mismatch.
        const QString numberForString = QStringLiteral("Expected to decode String but found a number instead.");
        QTest::newRow("title a number beyond double")
            << QByteArray(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":1e400,)"
                          R"("content":"c","category":{"work":{}}}])")
            << mismatch << QStringList { "Index 0", "title" } << numberForString;
        QTest::newRow("id a 30-digit integer")
            << QByteArray(R"([{"id":123456789012345678901234567890,"title":"t","content":"c","category":{"work":{}}}])")
            << mismatch << QStringList { "Index 0", "id" } << numberForString;
        QTest::newRow("custom colour a big number")
            << QByteArray(R"([)" + note
                          + R"("category":{"custom":{"_0":{"id":"9A1B2C3D-4E5F-4A6B-8C7D-0E1F2A3B4C5D","name":"A",)"
                            R"("icon":"star","color":-1e400}}}}])")
            << mismatch << QStringList { "Index 0", "category", "custom", "_0", "color" } << numberForString;
        QTest::newRow("root a number beyond double") << QByteArray("1e400") << mismatch << QStringList {} << QString();

        // Values nobody reads must still be valid JSON.
        const auto invalid = [&](const char *name, const QByteArray &caseValue) {
            // The value lands behind "ideas", so "01" gives "category":{"ideas":01}.
            // readsCategories_data() shows that valid values in this place are ignored, which
            // leaves the syntax as the one thing that can fail.
            QTest::newRow(name) << QByteArray(R"([)" + note + R"("category":{"ideas":)" + caseValue + "}}]")
                                << corrupted << QStringList {} << QString();
        };
        invalid("case value: leading zero", "01");
        invalid("case value: no fraction digits", "1.");
        invalid("case value: no exponent digits", "1e");
        invalid("case value: lone minus", "-");
        invalid("case value: plus sign", "+1");
        invalid("case value: hex", "0x10");
        // The digits alone would be accepted as a big number; the exponent mark with nothing after
        // it makes the text invalid.
        invalid("case value: huge and malformed", "123456789012345678901234567890e");
        invalid("case value: truncated null", "nul");
        invalid("case value: misspelt true", "tru");
        invalid("case value: missing comma", "[1 2]");
        invalid("case value: trailing comma", R"({"a":1,})");
        invalid("case value: missing colon", R"({"a" 1})");
        invalid("case value: bad escape", R"("\q")");
        invalid("case value: lone surrogate", R"("\ud800")");
        // 1025 levels of arrays and objects in all, one more than allowed (as by simdjson's DOM parser)
        invalid("case value: nested too deep", QByteArray(1022, '[') + QByteArray(1022, ']'));
        // The same demand one level up: a key the note does not know, with a leading zero behind
        // the minus sign.
        QTest::newRow("malformed number in a note's unknown key")
            << QByteArray(R"([)" + note + R"("x":-01,"category":{"work":{}}}])") << corrupted << QStringList {} << QString();
        // "work" would win over this payload, but the malformed number inside it still fails the
        // text.
        QTest::newRow("overruled custom payload, malformed")
            << QByteArray(R"([)" + note + R"("category":{"custom":[01],"work":{}}}])") << corrupted << QStringList {}
            << QString();
        // The bad id in the first note would give the path "Index 0, id". The empty path shows
        // that broken syntax anywhere in the text takes precedence over a decoding fault before
        // it.
        QTest::newRow("decoding fault, then text that is not JSON")
            << QByteArray(R"([{"id":"bad","title":"t","content":"c","category":{"work":{}}},01])") << corrupted
            << QStringList {} << QString();
        QTest::newRow("second root") << QByteArray("[][]") << corrupted << QStringList {} << QString();
        // Compare the root "1e400" above: alone it is valid JSON of the wrong type, with more text
        // behind it the document is corrupted.
        QTest::newRow("root number, then more") << QByteArray("1e400 1") << corrupted << QStringList {} << QString();
    }
    void rejectsBadValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(QStringList, path);
        QFETCH(QString, description);
        // Every row goes through the notes reader, even those about a category, so the path always
        // starts from the list.
        const auto result = decodeNotes(json);
        QVERIFY(!result.ok());
        QCOMPARE(int(result.error.kind), kind);
        QCOMPARE(result.error.codingPath, path);
        // An empty column means that the wording is left open for that row, not that the
        // description has to be empty.
        if (!description.isEmpty())
            QCOMPARE(result.error.description, description);
    }

    // Any valid JSON reads, numbers beyond the 64-bit and double range included, wherever the
    // reader ignores them.
    void readsValidJsonItIgnores_data()
    {
        QTest::addColumn<QByteArray>("json");
        // The note is split so that each row can put its extra key between the id and the rest.
        // All rows must decode to the same note.
        const QByteArray id = R"("id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301")";
        const QByteArray rest = R"("title":"t","content":"c","category":{"work":{}})";
        QTest::newRow("30-digit integer in an unknown key")
            << QByteArray("[{" + id + R"(,"big":123456789012345678901234567890,)" + rest + "}]");
        QTest::newRow("numbers beyond double, nested in an unknown key")
            << QByteArray("[{" + id + R"(,"x":{"a":[1e400,-1E-99999,-123456789012345678901234567890.5e+400]},)" + rest
                          + "}]");
        // The first "title" counts. The repeated one is a number, which would be a mismatch if it
        // were read as the title.
        QTest::newRow("big number under a repeated key") << QByteArray("[{" + id + "," + rest + R"(,"title":1e400}])");
        QTest::newRow("every kind of value, spaced out")
            << QByteArray("[ {" + id + R"( , "x" : [ true , false , null , "\/\u00e9\ud83d\ude42" , 0 , -0.0e-0 , {} , [ ] ] , )"
                          + rest + " } ]\n");
        // 1024 levels of arrays and objects in all
        QTest::newRow("nested as deep as allowed")
            << QByteArray("[{" + id + R"(,"title":"t","content":"c","category":{"work":)" + QByteArray(1021, '[')
                          + QByteArray(1021, ']') + "}}]");
    }
    // Ignored content must not disturb the four fields, so they are all compared. In the deepest
    // row 1021 arrays stand inside the list, the note and the category object: 1021 + 3 = 1024
    // levels. The matching row in rejectsBadValues_data() has 1022 and so goes one over.
    void readsValidJsonItIgnores()
    {
        QFETCH(QByteArray, json);
        const auto result = decodeNotes(json);
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.value->size(), 1);
        const Note &note = result.value->first();
        QCOMPARE(note.id, noteId);
        QCOMPARE(note.title, QStringLiteral("t"));
        QCOMPARE(note.content, QStringLiteral("c"));
        QCOMPARE(note.category, Category::work());
    }

    // Reading and writing again normalises a note: the id turns to upper case, the keys return to
    // their fixed order and the unknown "x" is dropped.
    void lowerCaseUuidIsWrittenBackUpperCase()
    {
        const QByteArray in = R"([{"category":{"work":{}},"content":"c","title":"t","id":"3f2504e0-4f89-41d3-9a0c-0305e82c3301","x":1}])";
        const auto result = decodeNotes(in);
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.value->first().id, noteId);
        QCOMPARE(encodeNotes(*result.value),
                 QByteArray(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"t","content":"c","category":{"work":{}}}])"));
    }

    void readsWhitespaceAndRoundTripsCategoryLists()
    {
        const QList<Category> list = { Category::personal(), Category::work(), Category::ideas(), Category::other(),
                                       Category::custom(CustomCategory(customId, QStringLiteral("Дом 家"),
                                                                       QStringLiteral("house"), Color(1, 0.5, 0))) };
        const QByteArray compact = encodeCategories(list);
        // QJsonObject keeps its keys sorted, so the indented text differs in key order as well as
        // in spacing: "color" now comes before "id".
        const QByteArray pretty = QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented);
        // Without a real difference the loop would test the same text twice.
        QVERIFY(pretty != compact);
        for (const QByteArray &json : { compact, pretty }) {
            const auto back = decodeCategories(json);
            QVERIFY2(back.ok(), qPrintable(back.error.toString()));
            QCOMPARE(back.value->size(), 5);
            QCOMPARE(back.value->mid(0, 4), Category::builtIns());
            QCOMPARE(back.value->at(4).name(), QStringLiteral("Дом 家"));
            // The half channel is cut, not rounded up: 0.5 × 255 = 127.5 becomes 127 = 0x7f.
            QCOMPARE(back.value->at(4).color().toHex(), QStringLiteral("#ff7f00"));
        }
    }

    void parseUuid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "3F2504E0-4F89-41D3-9A0C-0305E82C3301" << true;
        QTest::newRow("lower") << "3f2504e0-4f89-41d3-9a0c-0305e82c3301" << true;
        // The all-zero id is a valid one, which is why the result is an optional and not a null
        // QUuid for failure.
        QTest::newRow("nil") << "00000000-0000-0000-0000-000000000000" << true;
        QTest::newRow("braces") << "{3F2504E0-4F89-41D3-9A0C-0305E82C3301}" << false;
        QTest::newRow("short") << "3F2504E0-4F89-41D3-9A0C-0305E82C330" << false;
        // Still 36 characters with four hyphens, so checking the length and the number of hyphens
        // would not be enough.
        QTest::newRow("hyphen moved") << "3F2504E04-F89-41D3-9A0C-0305E82C3301" << false;
        QTest::newRow("non-hex") << "3F2504E0-4F89-41D3-9A0C-0305E82C330G" << false;
        QTest::newRow("spaces") << " 3F2504E0-4F89-41D3-9A0C-0305E82C3301" << false;
    }
    void parseUuid()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The namespace is spelled out because this slot has the same name and would hide the
        // function.
        const auto id = StoredForm::parseUuid(text);
        QCOMPARE(id.has_value(), valid);
        // The text is written in upper case whichever case was read, so the "lower" row compares
        // against its upper-case form.
        if (valid)
            QCOMPARE(uuidText(*id), text.toUpper().toLatin1());
    }
};

// Nothing here needs a window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestStoredForm)
#include "tst_storedform.moc"
