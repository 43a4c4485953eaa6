/*
 * Checks how notes become Markdown files and how such files, or ones from elsewhere, become notes
 * again. Writing has two halves: noteFile gives the bytes with a front matter, and fileNames gives
 * one relative path per note, built from parts cleaned by safeFileName. Reading goes through
 * readFile, which adds to an ImportSet that the caller owns, so several files can share one set
 * and its counters. The round trips join both directions, first for chosen titles and bodies, then
 * for notes that were themselves read from odd files.
 */
#include "localization.h"
#include "markdownform.h"
#include "storedform.h"

#include <QSet>
#include <QTest>
#include <QTextBoundaryFinder>

namespace {

// Given in lower case here, while the written files show ids in upper case; reading accepts both.
const QUuid noteId = QUuid::fromString(QStringLiteral("2f1c0a3e-5b6d-4e7f-8091-a2b3c4d5e6f7"));
const QUuid categoryId = QUuid::fromString(QStringLiteral("9a8b7c6d-5e4f-4a3b-9c2d-1e0f2a3b4c5d"));

// Arguments left out give a null id, an empty icon and a default Color, which the layout rows show
// as #000000.
Category custom(
    const QString &name, const QUuid &id = QUuid(), const QString &icon = QString(), const QString &color = QString())
{
    return Category::custom(CustomCategory(id, name, icon, color.isEmpty() ? Color() : Color::fromHex(color)));
}

// Everything that makes a category what it is, readable in a failure message.
QString describe(const Category &category)
{
    if (!category.isCustom())
        return QString::fromLatin1(Category::caseKey(category.kind()));
    const CustomCategory &c = category.customCategory();
    // The form of arg that takes all strings at once replaces the markers in a single pass, so a
    // name that itself holds %3 is not filled in by a later argument.
    return QStringLiteral("custom id=%1 name=%2 icon=%3 color=%4")
        .arg(c.id.isNull() ? QStringLiteral("null") : QString::fromLatin1(StoredForm::uuidText(c.id)), c.name, c.icon,
            c.color.toHex());
}

// Returns the last note of the whole set, not of this file alone: with a set that already holds
// notes, an unreadable file would give back an older one. The callers here pass a fresh set.
Note read(const QByteArray &bytes, const QString &fileName, const QString &folder, ImportSet &set)
{
    MarkdownForm::readFile(bytes, fileName, folder, set);
    return set.notes.isEmpty() ? Note() : set.notes.constLast();
}

QList<Note> notes(const QList<std::pair<QString, Category>> &titled)
{
    QList<Note> result;
    for (const auto &[title, category] : titled)
        result.append(Note(title, QStringLiteral("body"), category));
    return result;
}

// The limit on names counts UTF-8 bytes, while QString::size() counts UTF-16 units: one emoji such
// as 😀 is 4 bytes but 2 units.
qsizetype utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

} // namespace

class TestMarkdownForm : public QObject {
    Q_OBJECT

private slots:
    // The language is shared by the whole process, and builtInNamesDoNotFollowTheLanguage leaves
    // Chinese selected, so each test sets it back first.
    void init() { Localization::shared().setLanguage(Language::English); }

    // The file as a user's editor shows it: front matter, then the body untouched.
    void noteFileLayout_data()
    {
        QTest::addColumn<Note>("note");
        QTest::addColumn<QByteArray>("file");
        // Without quotes the colon and the # of this title would be YAML syntax. The built-in
        // category is written twice, as a readable name and as the key after builtIn, which
        // decides when the file is read.
        QTest::newRow("built-in") << Note(
            noteId, QStringLiteral("Plan: Q3 #1"), QStringLiteral("# Kept\nas is"), Category::work())
                                  << QByteArray("---\n"
                                                "id: 2F1C0A3E-5B6D-4E7F-8091-A2B3C4D5E6F7\n"
                                                "title: \"Plan: Q3 #1\"\n"
                                                "category:\n"
                                                "  name: \"Work\"\n"
                                                "  builtIn: work\n"
                                                "---\n"
                                                "# Kept\nas is");
        // A null id leaves out its line instead of writing zeros. The line break in the title
        // becomes an escape inside the quotes, which keeps the title on one line, and an empty
        // body ends the file right after the closing delimiter.
        QTest::newRow("custom, no ids") << Note(QUuid(), QStringLiteral("Line\n\"two\""), QString(),
            custom(QStringLiteral("Рецепты"), QUuid(), QStringLiteral("fork.knife"), QStringLiteral("#336699")))
                                        << QByteArray("---\n"
                                                      "title: \"Line\\n\\\"two\\\"\"\n"
                                                      "category:\n"
                                                      "  name: \"Рецепты\"\n"
                                                      "  icon: \"fork.knife\"\n"
                                                      "  color: \"#336699\"\n"
                                                      "---\n");
        QTest::newRow("custom with id") << Note(
            noteId, QStringLiteral("T"), QStringLiteral("x"), custom(QStringLiteral("Trips"), categoryId))
                                        << QByteArray("---\n"
                                                      "id: 2F1C0A3E-5B6D-4E7F-8091-A2B3C4D5E6F7\n"
                                                      "title: \"T\"\n"
                                                      "category:\n"
                                                      "  id: 9A8B7C6D-5E4F-4A3B-9C2D-1E0F2A3B4C5D\n"
                                                      "  name: \"Trips\"\n"
                                                      "  icon: \"\"\n"
                                                      "  color: \"#000000\"\n"
                                                      "---\n"
                                                      "x");
    }
    void noteFileLayout()
    {
        QFETCH(Note, note);
        QFETCH(QByteArray, file);
        QCOMPARE(MarkdownForm::noteFile(note), file);
    }

    // What is written reads back as the same note, whatever the title, body and category hold.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<Category>("category");
        const Category work = Category::work();
        QTest::newRow("plain") << "Groceries"
                               << "Milk\nEggs\n"
                               << work;
        QTest::newRow("YAML indicators") << "Plan: Q3 #1 - 'draft' \"v2\" & *ref !tag %x @y `z` | > {a: b} [c]"
                                         << "x" << work;
        // YAML folds or normalises raw line breaks inside a quoted text, so LF, CR LF and a lone
        // CR survive only as escapes.
        QTest::newRow("title with line breaks") << "Line one\nLine two\r\nthree\ttab\rfour"
                                                << "" << work;
        QTest::newRow("leading dash") << "- not a list"
                                      << "- item" << work;
        QTest::newRow("title is a delimiter") << "---"
                                              << "..." << work;
        QTest::newRow("title is a closing delimiter") << "..."
                                                      << "---" << work;
        // Plain null or ~ would mean no title, and reading would then take one from the body; the
        // quotes keep it a string.
        QTest::newRow("YAML words") << "null"
                                    << "~" << work;
        QTest::newRow("tilde") << "~"
                               << "true" << work;
        QTest::newRow("number-like") << "0x1F"
                                     << "2024-01-01" << work;
        QTest::newRow("spaces kept") << "  padded  "
                                     << "  indented\n\n"
                                     << work;
        QTest::newRow("many brackets") << QString(500, u'[') + QString(500, u'{') << "[" << work;
        QTest::newRow("backslashes and quotes") << "C:\\path\\\"q\" 'single' ''"
                                                << "\\" << work;
        // The length is passed because the text holds a NUL, at which a string read up to its
        // terminator would stop.
        QTest::newRow("control characters")
            << QStringView(u"a\u0000b\u0007c\u007f\u0085d\u00a0e", 11).toString() << QString(QChar(0)) << work;
        // U+FEFF is a byte order mark only at the start of a file. The body comes after the front
        // matter, so here it is content and has to stay.
        QTest::newRow("separators and BOM")
            << QStringView(u"x\u2028y\u2029z\ufeffw", 8).toString() << QChar(0xFEFF) + QStringLiteral("body") << work;
        QTest::newRow("emoji") << "🎉 Party 👩‍👩‍👧"
                               << "🙂\n"
                               << work;
        QTest::newRow("Cyrillic") << "Заметка о встрече"
                                  << "Обсудили: сроки, бюджет." << Category::personal();
        QTest::newRow("CJK") << "会议记录"
                             << "讨论了预算。" << Category::ideas();
        // Only the block at the top of the file is front matter; the one in the body, Fake title
        // included, stays text.
        QTest::newRow("body starts with a front matter") << "Real"
                                                         << "---\ntitle: Fake\ncategory: Work\n---\n# Heading\n"
                                                         << Category::other();
        // A title in the front matter wins, so the heading is not taken out of the body.
        QTest::newRow("body starts with a heading") << "Title"
                                                    << "# Other heading\n\nText" << work;
        // The front matter is written with LF, and a file whose first line ends in LF keeps the CR
        // of later lines.
        QTest::newRow("body with CR LF") << "Windows"
                                         << "a\r\nb\r\n"
                                         << work;
        // An empty title counts as given, so the file name x must not take its place.
        QTest::newRow("empty title and body") << ""
                                              << "" << work;
        QTest::newRow("blank body") << "Blank"
                                    << "\n\n  \n"
                                    << work;
        QTest::newRow("custom category") << "Trip"
                                         << "Pack"
                                         << custom(QStringLiteral("Проекты: #2 \"x\""), categoryId,
                                                QStringLiteral("star.fill"), QStringLiteral("#336699"));
        QTest::newRow("custom category, no id, no icon") << "Trip"
                                                         << "Pack" << custom(QStringLiteral("Trips"));
        QTest::newRow("custom category, id only") << "Trip"
                                                  << "Pack" << custom(QString(), categoryId);
        // Written without a builtIn line, which is what tells it from the built-in work category
        // on the way back.
        QTest::newRow("custom category named like a built-in") << "Trip"
                                                               << "" << custom(QStringLiteral("Work"));
    }
    void roundTrip()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(Category, category);
        // Each row runs four times: with and without an id, and under both file names.
        for (const QUuid &id : { noteId, QUuid() }) {
            const QByteArray file = MarkdownForm::noteFile(Note(id, title, content, category));
            // A folder of its own and a .txt name must not change what the front matter says.
            for (const QString &fileName : { QStringLiteral("Work/x.md"), QStringLiteral("x.txt") }) {
                ImportSet set;
                // The folder Elsewhere would become the category if the front matter did not name
                // one, so a lost category shows up in the checks.
                const Note back = read(file, fileName, QStringLiteral("Elsewhere"), set);
                QCOMPARE(set.notes.size(), 1);
                QCOMPARE(set.brokenFrontMatter, 0);
                QCOMPARE(set.unreadable, 0);
                QCOMPARE(back.id, id);
                QCOMPARE(back.title, title);
                QCOMPARE(back.content, content);
                // Compared as text first, so that a mismatch prints its fields; the line with ==
                // then tests the comparison of the class itself.
                QCOMPARE(describe(back.category), describe(category));
                QVERIFY(back.category == category);
            }
        }
    }

    void safeFileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("name");
        const QString md = QStringLiteral(".md");
        QTest::newRow("plain") << "Groceries" << md << "Groceries.md";
        QTest::newRow("separators") << "a/b\\c" << md << "a_b_c.md";
        // One underscore for each character, with no merging: the three characters after a give
        // three in a row.
        QTest::newRow("reserved characters") << "<a>:\"b\"|c?*" << md << "_a___b__c__.md";
        // Leading and trailing dots go, which leaves nothing, and an empty name becomes Untitled.
        QTest::newRow("dot") << "." << md << "Untitled.md";
        QTest::newRow("dot dot") << ".." << md << "Untitled.md";
        // Separators are replaced before the dots are trimmed: .._.._etc_passwd loses its first
        // two dots, and the pair inside the name stays.
        QTest::newRow("parent path") << "../../etc/passwd" << md << "_.._etc_passwd.md";
        QTest::newRow("empty") << "" << md << "Untitled.md";
        QTest::newRow("only spaces") << "   \t " << md << "Untitled.md";
        QTest::newRow("leading dots") << "..hidden" << md << "hidden.md";
        // Dots and spaces are trimmed together, as trimming one kind after the other would leave
        // some of the mixed run.
        QTest::newRow("trailing dots and spaces") << "  Note. . " << md << "Note.md";
        QTest::newRow("NUL") << QStringView(u"a\u0000b", 3).toString() << md << "a b.md";
        // A run of control characters turns into one space: CR LF gives one, and the DEL and ESC
        // at the end give one that is then trimmed.
        QTest::newRow("control characters")
            << QString::fromUtf16(u"tab\there\nnew\r\nline\u0085c1\u009fdel\u007f\u001b") << md
            << "tab here new line c1 del.md";
        QTest::newRow("line separator") << QString::fromUtf16(u"one\u2028two") << md << "one two.md";
        QTest::newRow("decomposed accents composed")
            << QString::fromUtf16(u"Cafe\u0301") << md << QString::fromUtf16(u"Caf\u00e9.md");
        // Windows keeps such device names for itself in upper and lower case, so an underscore is
        // added and the letters keep their case.
        QTest::newRow("CON") << "CON" << md << "CON_.md";
        QTest::newRow("con lower case") << "con" << md << "con_.md";
        QTest::newRow("Com1") << "Com1" << md << "Com1_.md";
        // Windows looks at the part before the first dot, so the underscore goes there and not at
        // the end.
        QTest::newRow("LPT9 with extension") << "LPT9.txt" << md << "LPT9_.txt.md";
        QTest::newRow("nul with two extensions") << "nul.tar.gz" << md << "nul_.tar.gz.md";
        QTest::newRow("aux with trailing space") << "aux " << md << "aux_.md";
        // The space before the dot is ignored when the name is matched, yet it is kept, with the
        // underscore placed before it.
        QTest::newRow("prn then space then dot") << "prn .x" << md << "prn_ .x.md";
        QTest::newRow("COM superscript") << "COM\u00b9" << md << "COM\u00b9_.md";
        QTest::newRow("longer words are fine") << "CONSOLE" << md << "CONSOLE.md";
        QTest::newRow("COM0 is fine") << "COM0" << md << "COM0.md";
        QTest::newRow("device name inside") << "my CON" << md << "my CON.md";
        QTest::newRow("folder") << "Work"
                                << ""
                                << "Work";
        QTest::newRow("empty folder") << ""
                                      << ""
                                      << "Untitled";
        QTest::newRow("reserved folder") << "Aux"
                                         << ""
                                         << "Aux_";
        QTest::newRow("emoji and CJK kept") << "🎉 会议" << md << "🎉 会议.md";
    }
    void safeFileName()
    {
        QFETCH(QString, text);
        QFETCH(QString, extension);
        QFETCH(QString, name);
        QCOMPARE(MarkdownForm::safeFileName(text, extension), name);
    }

    // Long names are cut to the byte limit at the last grapheme that fits.
    void cutToLimit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("stem");
        const QString md = QStringLiteral(".md");
        // The expected lengths come from 200 bytes, extension included: .md takes 3 and leaves
        // 197.
        QTest::newRow("ASCII") << QString(4000, u'a') << md << QString(197, u'a');
        QTest::newRow("ASCII folder") << QString(4000, u'a') << "" << QString(200, u'a');
        // 4 bytes each: 49 make 196, and a 50th would pass 197.
        QTest::newRow("emoji") << QStringLiteral("😀").repeated(4000) << md << QStringLiteral("😀").repeated(49);
        // 1 + 49 * 4 is exactly 197, so the limit itself is still allowed.
        QTest::newRow("emoji after one byte") << QStringLiteral("x") + QStringLiteral("😀").repeated(4000) << md
                                              << QStringLiteral("x") + QStringLiteral("😀").repeated(49);
        QTest::newRow("CJK") << QStringLiteral("中").repeated(4000) << md << QStringLiteral("中").repeated(65);
        // One family is four emoji of 4 bytes and three joiners of 3, so 25 bytes: 7 make 175, and
        // the 8th would reach 200 with no room for the extension.
        QTest::newRow("ZWJ families") << QStringLiteral("👩‍👩‍👧‍👦").repeated(4000) << md
                                      << QStringLiteral("👩‍👩‍👧‍👦").repeated(7);
        // A flag is two code points of 4 bytes. 24 flags make 192; the 4 bytes of half a flag
        // would still fit into 197, but it is not split.
        QTest::newRow("flags") << QStringLiteral("🇳🇴").repeated(4000) << md << QStringLiteral("🇳🇴").repeated(24);
        QTest::newRow("Cyrillic") << QStringLiteral("ж").repeated(4000) << md << QStringLiteral("ж").repeated(98);
        // The space still fits as byte 197, but a name must not end in one, so it is trimmed again
        // after the cut.
        QTest::newRow("space at the cut is dropped")
            << QString(196, u'a') + QStringLiteral(" bbbb") << md << QString(196, u'a');
        // One grapheme longer than the limit: cut between characters, never inside one.
        QTest::newRow("one huge grapheme") << QStringLiteral("a") + QString(300, QChar(0x0301)) << md
                                           << QString::fromUtf16(u"\u00e1") + QString(97, QChar(0x0301));
    }
    // In the row with one huge grapheme, a and the first accent compose to U+00E1 of 2 bytes, and
    // 97 more accents of 2 bytes make 196.
    void cutToLimit()
    {
        QFETCH(QString, text);
        QFETCH(QString, extension);
        QFETCH(QString, stem);
        const QString name = MarkdownForm::safeFileName(text, extension);
        QCOMPARE(name, stem + extension);
        QVERIFY(utf8Size(name) <= MarkdownForm::maxNameBytes);
        // A cut through a surrogate pair would leave half a character, which this catches.
        QVERIFY(name.isValidUtf16());
    }

    void fileNames_data()
    {
        QTest::addColumn<QList<Note>>("notes");
        QTest::addColumn<QStringList>("paths");
        const Category work = Category::work();
        // The folder name is cleaned like a title: a/b becomes a_b and an empty name becomes
        // Untitled.
        QTest::newRow("a folder per category") << notes(
            { { "A", work }, { "B", Category::personal() }, { "C", Category::ideas() }, { "D", Category::other() },
                { "E", custom("Recipes") }, { "F", custom("a/b") }, { "G", custom("") } })
                                               << QStringList { "Work/A.md", "Personal/B.md", "Ideas/C.md",
                                                      "Other/D.md", "Recipes/E.md", "a_b/F.md", "Untitled/G.md" };
        QTest::newRow("repeated titles") << notes({ { "Note", work }, { "Note", work }, { "Note", work } })
                                         << QStringList { "Work/Note.md", "Work/Note (2).md", "Work/Note (3).md" };
        QTest::newRow("same title in other folders") << notes({ { "Note", work }, { "Note", Category::ideas() } })
                                                     << QStringList { "Work/Note.md", "Ideas/Note.md" };
        // Names that differ only in case are one file on some file systems, so they count as
        // taken, but each note keeps its own spelling.
        QTest::newRow("case differs") << notes({ { "note", work }, { "NOTE", work }, { "Note", work } })
                                      << QStringList { "Work/note.md", "Work/NOTE (2).md", "Work/Note (3).md" };
        QTest::newRow("case differs, Cyrillic") << notes({ { "Заметка", work }, { "ЗАМЕТКА", work } })
                                                << QStringList { "Work/Заметка.md", "Work/ЗАМЕТКА (2).md" };
        QTest::newRow("composed and decomposed")
            << notes({ { QString::fromUtf16(u"Caf\u00e9"), work }, { QString::fromUtf16(u"CAFE\u0301"), work } })
            << QStringList { QString::fromUtf16(u"Work/Caf\u00e9.md"), QString::fromUtf16(u"Work/CAF\u00c9 (2).md") };
        // The third note tries (2), finds it taken by a real title and goes on to (3).
        QTest::newRow("a title takes the next name first")
            << notes({ { "Note", work }, { "Note (2)", work }, { "Note", work } })
            << QStringList { "Work/Note.md", "Work/Note (2).md", "Work/Note (3).md" };
        // Here the number comes first and the title clashes with it, so the title gets a number of
        // its own instead of having its (2) counted up.
        QTest::newRow("a title comes after the numbered name")
            << notes({ { "Note", work }, { "Note", work }, { "note (2)", work } })
            << QStringList { "Work/Note.md", "Work/Note (2).md", "Work/note (2) (2).md" };
        // Clashes are judged on the cleaned name: a:b. loses its dot and becomes a_b, the third of
        // that name.
        QTest::newRow("names that only meet once cleaned") << notes(
            { { "a/b", work }, { "a_b", work }, { "a:b.", work }, { "", work }, { ".", work }, { "Untitled", work } })
                                                           << QStringList { "Work/a_b.md", "Work/a_b (2).md",
                                                                  "Work/a_b (3).md", "Work/Untitled.md",
                                                                  "Work/Untitled (2).md", "Work/Untitled (3).md" };
        QTest::newRow("reserved names") << notes({ { "CON", work }, { "con", work } })
                                        << QStringList { "Work/CON_.md", "Work/con_ (2).md" };
        // The first note decides how the shared folder is spelled. The built-in Work lands in the
        // same folder, so its A is the second one there.
        QTest::newRow("folders that differ in case are one")
            << notes({ { "A", custom("work") }, { "A", work }, { "B", custom("WORK") } })
            << QStringList { "work/A.md", "work/A (2).md", "work/B.md" };
        // The number is part of the limit: (2) with its space takes 4 bytes and .md 3, so 193 of
        // 200 are left for the title.
        QTest::newRow("long repeated titles stay within the limit")
            << notes({ { QString(4000, u'a'), work }, { QString(4000, u'a'), work } })
            << QStringList { "Work/" + QString(197, u'a') + ".md", "Work/" + QString(193, u'a') + " (2).md" };
    }
    void fileNames()
    {
        QFETCH(QList<Note>, notes);
        QFETCH(QStringList, paths);
        QCOMPARE(MarkdownForm::fileNames(notes), paths);
    }

    // Over many clashing titles: every path is unique when case is ignored, every part within
    // the limit, and the same notes give the same paths every time.
    void fileNamesUniqueAndDeterministic()
    {
        const QStringList titles { "Note", "note", "Note (2)", "NOTE (2)", "Note (3)", "", ".", "Untitled", "CON",
            "con_", "a/b", "a_b", QString(300, u'x'), QString(300, u'X') };
        // The first two share one folder because their names differ only in case.
        const QList<Category> categories { Category::work(), custom("work"), custom("Trips"), Category::ideas() };
        QList<Note> many;
        // The title changes with each note and the category with each third one, so within 84
        // notes every title has met every category, and 400 notes repeat the pairs.
        for (int i = 0; i < 400; ++i)
            many.append(Note(titles[i % titles.size()], QString(), categories[(i / 3) % categories.size()]));
        const QList<QString> paths = MarkdownForm::fileNames(many);
        QCOMPARE(paths.size(), many.size());
        QSet<QString> seen;
        for (const QString &path : paths) {
            const QStringList parts = path.split(u'/');
            QCOMPARE(parts.size(), 2);
            for (const QString &part : parts)
                QVERIFY2(utf8Size(part) <= MarkdownForm::maxNameBytes, qPrintable(path));
            QVERIFY2(!seen.contains(path.toCaseFolded()), qPrintable(path));
            seen.insert(path.toCaseFolded());
        }
        // A second call starts over: names handed out by the first must not count as taken.
        QCOMPARE(MarkdownForm::fileNames(many), paths);
    }

    // Built-in folders and names carry the English name whatever the language.
    void builtInNamesDoNotFollowTheLanguage()
    {
        const QList<Note> list = notes({ { "A", Category::personal() }, { "B", Category::other() } });
        const QList<QString> english = MarkdownForm::fileNames(list);
        const QByteArray file = MarkdownForm::noteFile(list[0]);
        for (Language language : { Language::Russian, Language::Chinese }) {
            Localization::shared().setLanguage(language);
            // Makes sure the switch had an effect; otherwise the two checks below would pass
            // without proving anything.
            QVERIFY(Category::personal().name() != QStringLiteral("Personal"));
            QCOMPARE(MarkdownForm::fileNames(list), english);
            QCOMPARE(MarkdownForm::noteFile(list[0]), file);
        }
        QCOMPARE(english, (QList<QString> { "Personal/A.md", "Other/B.md" }));
    }

    void import_data()
    {
        // A row gives a file and its folder, then the note expected from it. broken says whether
        // the front matter was refused, in which case the file still has to give a note.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Category>("category");
        QTest::addColumn<QUuid>("id");
        QTest::addColumn<bool>("broken");
        const Category other = Category::other();
        // The file name gives the fallback title, here a. Its folder part notes is not used as the
        // category; the fallback category comes from the separate folder argument.
        const QString md = QStringLiteral("notes/a.md");
        const QString txt = QStringLiteral("notes/a.txt");

        // Titles from the text.
        QTest::newRow("heading") << QByteArray("# Groceries\n\nMilk\nEggs\n") << md << ""
                                 << "Groceries"
                                 << "Milk\nEggs\n"
                                 << other << QUuid() << false;
        // Up to three leading spaces and the closing hashes belong to the heading syntax, not to
        // the title.
        QTest::newRow("level 3 with closing hashes") << QByteArray("   ### Plan ###  \nStep 1") << md << ""
                                                     << "Plan"
                                                     << "Step 1" << other << QUuid() << false;
        QTest::newRow("hash without a space is text") << QByteArray("#tag line\nrest") << md << ""
                                                      << "#tag line"
                                                      << "rest" << other << QUuid() << false;
        QTest::newRow("seven hashes is text") << QByteArray("####### x\nrest") << md << ""
                                              << "####### x"
                                              << "rest" << other << QUuid() << false;
        // Blank lines before the heading go, but after it only one does: of the two empty lines
        // the second stays at the start of the body.
        QTest::newRow("blank lines before the heading") << QByteArray("\n  \n# T\n\n\nbody") << md << ""
                                                        << "T"
                                                        << "\nbody" << other << QUuid() << false;
        QTest::newRow("setext heading") << QByteArray("Title\n=====\n\nBody\n") << md << ""
                                        << "Title"
                                        << "Body\n"
                                        << other << QUuid() << false;
        // These dashes are not on the first line, so they underline a heading and open no front
        // matter.
        QTest::newRow("setext heading, dashes") << QByteArray("Title\n---\nBody") << md << ""
                                                << "Title"
                                                << "Body" << other << QUuid() << false;
        // Without a heading the first line becomes the title and leaves the body, together with
        // the blank line after it.
        QTest::newRow("no heading") << QByteArray("First line\n\nRest of it\n") << md << ""
                                    << "First line"
                                    << "Rest of it\n"
                                    << other << QUuid() << false;
        // The empty heading gives no title, so the file name does, but its line is taken out of
        // the body all the same.
        QTest::newRow("empty heading") << QByteArray("#\nbody") << md << ""
                                       << "a"
                                       << "body" << other << QUuid() << false;
        QTest::newRow("text file") << QByteArray("  Shopping  \nMilk\n") << txt << ""
                                   << "Shopping"
                                   << "Milk\n"
                                   << other << QUuid() << false;
        QTest::newRow("text file, no headings") << QByteArray("# Not a heading\n\nx") << txt << ""
                                                << "# Not a heading"
                                                << "x" << other << QUuid() << false;
        QTest::newRow("empty file") << QByteArray() << md << ""
                                    << "a"
                                    << "" << other << QUuid() << false;
        QTest::newRow("blank file") << QByteArray("\n  \n") << txt << ""
                                    << "a"
                                    << "\n  \n"
                                    << other << QUuid() << false;
        QTest::newRow("name without its last extension") << QByteArray() << "Notes/v1.2 plan.markdown"
                                                         << ""
                                                         << "v1.2 plan"
                                                         << "" << other << QUuid() << false;
        QTest::newRow("Cyrillic and emoji") << QByteArray("# Поход 🏕️\nВзять палатку") << md << ""
                                            << "Поход 🏕️"
                                            << "Взять палатку" << other << QUuid() << false;

        // Line ends.
        QTest::newRow("BOM and CR LF") << QByteArray("\xEF\xBB\xBF---\r\ntitle: Win\r\n---\r\nLine 1\r\nLine 2\r\n")
                                       << md << ""
                                       << "Win"
                                       << "Line 1\nLine 2\n"
                                       << other << QUuid() << false;
        QTest::newRow("CR LF heading") << QByteArray("# T\r\n\r\nA\r\nB") << md << ""
                                       << "T"
                                       << "A\nB" << other << QUuid() << false;
        // One mark is taken off the file; a second U+FEFF is text and ends up in the title.
        QTest::newRow("BOM only once") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << txt << ""
                                       << QChar(0xFEFF) + QStringLiteral("x") << "" << other << QUuid() << false;
        // The first line end decides: here it is LF, so the CR further down is content. In the row
        // with the CR LF heading every line end became LF.
        QTest::newRow("LF file keeps a CR") << QByteArray("# T\nA\r\nB") << md << ""
                                            << "T"
                                            << "A\r\nB" << other << QUuid() << false;

        // Front matter.
        QTest::newRow("title and tags") << QByteArray("---\ntitle: Trip\ntags: [travel, family]\n---\nPack bags\n")
                                        << md << "Inbox"
                                        << "Trip"
                                        << "Pack bags\n"
                                        << ImportSet::named("travel") << QUuid() << false;
        // The first tag becomes the category, without its leading #; the second one is not used.
        QTest::newRow("tags as a block list with #")
            << QByteArray("---\ntags:\n  - '#journal'\n  - x\n---\n# Day\n\nText") << md << ""
            << "Day"
            << "Text" << ImportSet::named("journal") << QUuid() << false;
        QTest::newRow("one tag as a string") << QByteArray("---\ntags: inbox\n---\nx\ny") << md << ""
                                             << "x"
                                             << "y" << ImportSet::named("inbox") << QUuid() << false;
        QTest::newRow("empty tags") << QByteArray("---\ntags: []\n---\nx") << md << "Work"
                                    << "x"
                                    << "" << ImportSet::named("Work") << QUuid() << false;
        QTest::newRow("category as a string wins over tags")
            << QByteArray("---\ncategory: Recipes\ntags: [x]\n---\nBody") << md << ""
            << "Body"
            << "" << ImportSet::named("Recipes") << QUuid() << false;
        // The builtIn key wins over the name and is matched without case.
        QTest::newRow("built-in category")
            << QByteArray("---\ncategory:\n  name: Whatever\n  builtIn: Ideas\n---\n") << md << ""
            << "a"
            << "" << Category(Category::ideas()) << QUuid() << false;
        // A category in one-line form with each of its four fields; ids are read in either case.
        QTest::newRow("custom category") << QByteArray(
            "---\nid: 2f1c0a3e-5b6d-4e7f-8091-a2b3c4d5e6f7\ncategory: {id: "
            "9A8B7C6D-5E4F-4A3B-9C2D-1E0F2A3B4C5D, name: Trips, icon: airplane, color: '#FF8800'}\n---\n")
                                         << md << ""
                                         << "a"
                                         << "" << custom("Trips", categoryId, "airplane", "#ff8800") << noteId << false;
        // An unknown key after builtIn is no error: the name makes it a custom category.
        QTest::newRow("unknown built-in case reads the name")
            << QByteArray("---\ncategory:\n  builtIn: archive\n  name: Archive\n---\n") << md << ""
            << "a"
            << "" << custom("Archive") << QUuid() << false;
        QTest::newRow("category without a name or id")
            << QByteArray("---\ncategory: {icon: star}\n---\n") << md << "Work"
            << "a"
            << "" << ImportSet::named("Work") << QUuid() << false;
        QTest::newRow("folder gives the category") << QByteArray("x") << md << "Work"
                                                   << "x"
                                                   << "" << ImportSet::named("Work") << QUuid() << false;
        // A bad id gives a null one and unknown keys are passed over; neither makes the front
        // matter broken.
        QTest::newRow("a bad id is ignored")
            << QByteArray("---\nid: 2f1c0a3e\nunknown: [1, {a: b}]\n---\nx") << md << ""
            << "x"
            << "" << other << QUuid() << false;
        // No title at all, so the heading is used and taken from the body.
        QTest::newRow("null title reads the heading") << QByteArray("---\ntitle: ~\n---\n# From heading\n") << md << ""
                                                      << "From heading"
                                                      << "" << other << QUuid() << false;
        // Unlike null, an empty string is a title, so the heading stays in the body.
        QTest::newRow("empty title is a title") << QByteArray("---\ntitle: ''\n---\n# H\n") << md << ""
                                                << ""
                                                << "# H\n"
                                                << other << QUuid() << false;
        QTest::newRow("closed by dots") << QByteArray("---\ntitle: T\n...\nBody") << md << ""
                                        << "T"
                                        << "Body" << other << QUuid() << false;
        QTest::newRow("empty front matter") << QByteArray("---\n---\n# H\nBody") << md << ""
                                            << "H"
                                            << "Body" << other << QUuid() << false;
        // A block with comments only holds no mapping, but counts as empty and not as broken.
        QTest::newRow("comments only") << QByteArray("---\n# just a comment\n---\n# H\nBody") << md << ""
                                       << "H"
                                       << "Body" << other << QUuid() << false;
        QTest::newRow("front matter in a text file") << QByteArray("---\ntitle: T\n---\nBody") << txt << ""
                                                     << "T"
                                                     << "Body" << other << QUuid() << false;

        // Broken front matter: the whole file is the body.
        const QByteArray unparsable("---\ntitle: [unclosed\n---\n# Real\nText");
        // The title is looked for after the refused block, which gives Real, while the body keeps
        // the whole file so nothing is lost.
        QTest::newRow("does not parse") << unparsable << md << ""
                                        << "Real" << QString::fromUtf8(unparsable) << other << QUuid() << true;
        const QByteArray list("---\n- a\n- b\n---\nHello\n");
        QTest::newRow("not a mapping") << list << md << ""
                                       << "Hello" << QString::fromUtf8(list) << other << QUuid() << true;
        const QByteArray listTitle("---\ntitle: [a, b]\n---\nx");
        // One wrong value refuses the whole block. The folder argument still gives the category.
        QTest::newRow("title of the wrong type")
            << listTitle << md << "Work"
            << "x" << QString::fromUtf8(listTitle) << ImportSet::named("Work") << QUuid() << true;
        const QByteArray listCategory("---\ncategory: [Work]\n---\n");
        // The text ends with the block, so no line is left for a title and the file name is used.
        QTest::newRow("category of the wrong type")
            << listCategory << md << ""
            << "a" << QString::fromUtf8(listCategory) << other << QUuid() << true;
        const QByteArray nestedName("---\ncategory:\n  name: {a: b}\n---\n");
        QTest::newRow("category name of the wrong type")
            << nestedName << md << ""
            << "a" << QString::fromUtf8(nestedName) << other << QUuid() << true;
        const QByteArray nestedTag("---\ntags:\n  - [a]\n---\n");
        QTest::newRow("tag of the wrong type") << nestedTag << md << ""
                                               << "a" << QString::fromUtf8(nestedTag) << other << QUuid() << true;
        const QByteArray undefinedAlias("---\ntitle: *nowhere\n---\n");
        QTest::newRow("undefined alias") << undefinedAlias << md << ""
                                         << "a" << QString::fromUtf8(undefinedAlias) << other << QUuid() << true;
        const QByteArray large = "---\nnote: " + QByteArray(70000, 'a') + "\n---\n# T\n";
        QTest::newRow("larger than the limit") << large << md << ""
                                               << "T" << QString::fromUtf8(large) << other << QUuid() << true;
        const QByteArray deepFlow = "---\nx: " + QByteArray(100000, '[') + "\n---\n# Deep\n";
        QTest::newRow("deep brackets") << deepFlow << md << ""
                                       << "Deep" << QString::fromUtf8(deepFlow) << other << QUuid() << true;
        QByteArray deepBlock = "---\n";
        // Each line goes one space deeper than the last, giving 3000 nested mappings.
        for (int i = 0; i < 3000; ++i)
            deepBlock += QByteArray(i, ' ') + "a:\n";
        deepBlock += "---\n# Deep\n";
        QTest::newRow("deep indentation") << deepBlock << md << ""
                                          << "Deep" << QString::fromUtf8(deepBlock) << other << QUuid() << true;
        // Each dash opens a list inside the one before, so 50,000 levels fit on one line without
        // brackets or indentation.
        const QByteArray deepDashes = "---\n" + QByteArray("- ").repeated(50000) + "x\n---\n# Deep\n";
        QTest::newRow("deep compact lists") << deepDashes << md << ""
                                            << "Deep" << QString::fromUtf8(deepDashes) << other << QUuid() << true;
        // Brackets inside a quoted title are text, not nesting.
        QTest::newRow("brackets in a quoted title")
            << "---\ntitle: \"" + QByteArray(3000, '[') + "\"\n---\n"
            << md << "" << QString(3000, u'[') << "" << other << QUuid() << false;
        // Without a closing delimiter the three dashes are an ordinary first line, so they become
        // the title and nothing counts as broken.
        QTest::newRow("not closed is no front matter") << QByteArray("---\ntitle: x\n") << md << ""
                                                       << "---"
                                                       << "title: x\n"
                                                       << other << QUuid() << false;
    }
    void import()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QFETCH(QString, folder);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(Category, category);
        QFETCH(QUuid, id);
        QFETCH(bool, broken);
        ImportSet set;
        const Note note = read(bytes, fileName, folder, set);
        QCOMPARE(set.notes.size(), 1);
        QCOMPARE(set.unreadable, 0);
        QCOMPARE(set.brokenFrontMatter, broken ? 1 : 0);
        QCOMPARE(set.firstBrokenFrontMatter, broken ? fileName : QString());
        QCOMPARE(note.title, title);
        QCOMPARE(note.content, body);
        QCOMPARE(describe(note.category), describe(category));
        QCOMPARE(note.id, id);
    }

    void notUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray byte") << QByteArray("abc\xff");
        // In UTF-8 the byte E9 opens a three-byte sequence, which never comes.
        QTest::newRow("Latin-1") << QByteArray("Caf\xe9");
        // Two bytes that would decode to a slash; UTF-8 allows only the shortest form, which the
        // next row breaks as well.
        QTest::newRow("overlong") << QByteArray("\xc0\xaf");
        QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf");
        // Encodes U+D800, half of a surrogate pair, which UTF-8 does not allow.
        QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80");
        // Would be U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        // The first two bytes of a three-byte character.
        QTest::newRow("cut short") << QByteArray("abc\xe2\x82");
        QTest::newRow("in the front matter") << QByteArray("---\ntitle: \xff\n---\n");
        QTest::newRow("after a BOM") << QByteArray("\xEF\xBB\xBF\x80");
    }
    void notUtf8()
    {
        QFETCH(QByteArray, bytes);
        ImportSet set;
        MarkdownForm::readFile(bytes, QStringLiteral("Work/bad.md"), QStringLiteral("Work"), set);
        // The file is refused as a whole, without a note made of replacement characters.
        QVERIFY(set.notes.isEmpty());
        QCOMPARE(set.unreadable, 1);
        QCOMPARE(set.firstUnreadable, QStringLiteral("Work/bad.md"));
    }

    // Several files into one set: notes in order, the first faulty file of each kind named.
    void severalFilesIntoOneSet()
    {
        ImportSet set;
        MarkdownForm::readFile("# One", QStringLiteral("1.md"), QString(), set);
        MarkdownForm::readFile("\xff", QStringLiteral("2.md"), QString(), set);
        // A broken front matter still gives a note, while the unreadable files 2 and 4 give none,
        // so five files make three notes.
        MarkdownForm::readFile("---\n[\n---\nThree", QStringLiteral("3.md"), QString(), set);
        MarkdownForm::readFile("\xfe", QStringLiteral("4.txt"), QString(), set);
        MarkdownForm::readFile("---\n- x\n---\nFive", QStringLiteral("5.md"), QString(), set);
        QCOMPARE(set.notes.size(), 3);
        QCOMPARE(set.notes[0].title, QStringLiteral("One"));
        QCOMPARE(set.notes[1].title, QStringLiteral("Three"));
        QCOMPARE(set.notes[2].title, QStringLiteral("Five"));
        QCOMPARE(set.unreadable, 2);
        QCOMPARE(set.firstUnreadable, QStringLiteral("2.md"));
        QCOMPARE(set.brokenFrontMatter, 2);
        QCOMPARE(set.firstBrokenFrontMatter, QStringLiteral("3.md"));
    }

    // A note read from any file is written and read again unchanged.
    void importedNotesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("heading") << QByteArray("# T\n\nBody") << "a.md";
        // Turning CR LF into LF leaves A, CR, LF, B: the body now holds a CR LF of its own, which
        // the written file must keep.
        QTest::newRow("CR before CR LF") << QByteArray("# T\r\nA\r\r\nB") << "a.md";
        // The body is the whole broken file, so the new front matter goes above the old one, which
        // must then be read as text.
        QTest::newRow("broken front matter") << QByteArray("---\n[\n---\n# T\nx") << "a.md";
        QTest::newRow("escaped surrogate in the title") << QByteArray("---\ntitle: \"\\ud800x\"\n---\n") << "a.md";
        QTest::newRow("escaped NUL in a category") << QByteArray("---\ncategory: \"a\\0b\"\n---\n") << "a.md";
        // The literal is split because F is a hex digit and would otherwise be read as part of the
        // escape before it. U+FEFF comes after the closing dots, so it is text and not a byte
        // order mark.
        QTest::newRow("title starts with U+FEFF") << QByteArray("---\n...\n\xEF\xBB\xBF"
                                                                "First\nrest")
                                                  << "a.md";
        QTest::newRow("category starts with U+FEFF") << QByteArray("---\ncategory: \"\\ufeffx\"\n---\n") << "a.md";
        // Split for the same reason: b and c are hex digits too.
        QTest::newRow("noncharacters in the title") << QByteArray("a\xEF\xBF\xBF"
                                                                  "b\xF4\x8F\xBF\xBF"
                                                                  "c\nx")
                                                    << "a.md";
        QTest::newRow("noncharacters escaped")
            << QByteArray("---\ntitle: \"\\uFDD0\"\ncategory: {name: \"\\uFFFE\", icon: \"\\U0010FFFF\"}\n---\n")
            << "a.md";
        QTest::newRow("8-digit colour") << QByteArray("---\ncategory: {name: n, color: '80FF0000'}\n---\n") << "a.md";
    }
    void importedNotesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        ImportSet first;
        const Note note = read(bytes, fileName, QStringLiteral("Folder"), first);
        QCOMPARE(first.notes.size(), 1);
        ImportSet second;
        // Read with an empty folder, so the category Folder of the first reading can only come
        // from what was written.
        const Note again = read(MarkdownForm::noteFile(note), fileName, QString(), second);
        QCOMPARE(second.brokenFrontMatter, 0);
        QCOMPARE(again.title, note.title);
        QCOMPARE(again.content, note.content);
        QCOMPARE(describe(again.category), describe(note.category));
        QCOMPARE(again.id, note.id);
    }
};

QTEST_GUILESS_MAIN(TestMarkdownForm)
#include "tst_markdownform.moc"
