// A Markdown or text file as an import finds it: any bytes go to the reader, as a .md file or a
// .txt file, at the top or in a folder (picked from the input's length, so seeds stay plain
// files). It reads a note exactly when the bytes are UTF-8, and the note it reads, written as a
// file and read again, is the same note. Its title makes a file name within the byte limit.
#include "fuzzsupport.h"

#include "markdownform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const QString fileName = size % 2 ? QStringLiteral("notes/input.txt") : QStringLiteral("notes/input.md");
    const QString folder = size % 3 ? QString() : QStringLiteral("notes");
    ImportSet set;
    MarkdownForm::readFile(bytes, fileName, folder, set);

    const bool utf8 = simdjson::validate_utf8(reinterpret_cast<const char *>(data), size);
    FUZZ_REQUIRE(set.notes.size() == (utf8 ? 1 : 0), "%lld notes from %s bytes", qlonglong(set.notes.size()),
                 utf8 ? "UTF-8" : "other");
    FUZZ_REQUIRE(set.unreadable == (utf8 ? 0 : 1), "counted %d unreadable", set.unreadable);
    if (!utf8)
        return 0;

    const Note &note = set.notes.first();
    const QByteArray written = MarkdownForm::noteFile(note);
    ImportSet again;
    MarkdownForm::readFile(written, fileName, QString(), again);
    FUZZ_REQUIRE(again.notes.size() == 1 && again.unreadable == 0, "the written note does not read");
    FUZZ_REQUIRE(again.brokenFrontMatter == 0, "the written front matter is broken");
    const Note &back = again.notes.first();
    FUZZ_REQUIRE(back.id == note.id, "id");
    FUZZ_REQUIRE(back.title == note.title, "title");
    FUZZ_REQUIRE(back.content == note.content, "content");
    FUZZ_REQUIRE(fuzz::sameStoredCategory(back.category, note.category), "category");

    const QString name = MarkdownForm::safeFileName(note.title);
    FUZZ_REQUIRE(!name.isEmpty() && name.toUtf8().size() <= MarkdownForm::maxNameBytes, "file name of %lld bytes",
                 qlonglong(name.toUtf8().size()));
    return 0;
}
