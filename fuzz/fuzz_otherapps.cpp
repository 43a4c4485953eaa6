// Other note apps' exports as a user may pick them: any bytes go to each reader and to the zip
// reader. A reader that says the bytes are not its format leaves the set as it was; what a
// reader adds is whole (counts and names agree, every note has a title or text, ids unique),
// and a zip never hands out more than its limits allow.
#include "fuzzsupport.h"

#include "otherappimport.h"
#include "ziparchive.h"

#include <QSet>

namespace {

void checkSet(const ImportSet &set, const char *reader)
{
    FUZZ_REQUIRE((set.unreadable == 0) == set.firstUnreadable.isEmpty(), "%s: %d unreadable, first \"%s\"", reader,
                 set.unreadable, qPrintable(set.firstUnreadable));
    FUZZ_REQUIRE((set.limit == ImportSet::Limit::None) == set.limitSource.isEmpty(), "%s: a limit without its source",
                 reader);
    QSet<QUuid> ids;
    for (const Note &note : set.notes) {
        FUZZ_REQUIRE(!note.title.isEmpty() || !note.content.isEmpty(), "%s: an empty note", reader);
        FUZZ_REQUIRE(!note.category.isCustom() || !note.category.customCategory().name.isEmpty(),
                     "%s: a category without a name", reader);
        if (!note.id.isNull()) {
            FUZZ_REQUIRE(!ids.contains(note.id), "%s: the id %s twice", reader, qPrintable(note.id.toString()));
            ids.insert(note.id);
        }
    }
    for (const Category &category : set.categories)
        FUZZ_REQUIRE(category.isCustom() && !category.customCategory().name.isEmpty(),
                     "%s: a listed category without a name", reader);
}

template <typename Reader>
void run(Reader read, QByteArrayView bytes, const char *reader)
{
    ImportSet set;
    if (!read(bytes, QStringLiteral("file"), set)) {
        FUZZ_REQUIRE(set.notes.isEmpty() && set.categories.isEmpty() && set.unreadable == 0
                         && set.limit == ImportSet::Limit::None,
                     "%s: not its format, yet the set changed", reader);
        return;
    }
    checkSet(set, reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    run(OtherAppImport::readSimplenote, bytes, "Simplenote");
    run(OtherAppImport::readKeepNote, bytes, "Keep");
    run(OtherAppImport::readStandardNotes, bytes, "Standard Notes");
    run(OtherAppImport::readZip, bytes, "zip");

    // Small limits, so that inputs of a few kilobytes reach them.
    ZipArchive::Limits limits;
    limits.fileBytes = 4096;
    limits.unpackedBytes = 16384;
    limits.entries = 8;
    qint64 total = 0;
    int visited = 0;
    ImportSet set;
    ZipArchive::forEachEntry(
        bytes,
        [&](const QString &, const QByteArray &entry) {
            FUZZ_REQUIRE(entry.size() <= limits.fileBytes, "an entry of %lld bytes", qlonglong(entry.size()));
            total += entry.size();
            ++visited;
            return true;
        },
        set, QStringLiteral("file.zip"), limits);
    FUZZ_REQUIRE(total <= limits.unpackedBytes, "%lld bytes unpacked in all", qlonglong(total));
    FUZZ_REQUIRE(visited <= limits.entries, "%d entries visited", visited);
    checkSet(set, "zip entries");
    return 0;
}
