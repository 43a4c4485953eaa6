// Recently Deleted as stored: any bytes go to the reader, whole and element by element. What it
// reads must write and read back as the same deleted notes, written the same way again.
#include "fuzzsupport.h"
#include "notehistory.h"

namespace {

// Compares field by field, so that a failure names the field that changed; `i` serves only the
// message. Categories go through sameStoredCategory because the stored form drops a colour's
// opacity, and comparing whole colours would report that loss as a fault.
void checkSame(const DeletedNote &a, const DeletedNote &b, qsizetype i)
{
    FUZZ_REQUIRE(a.note.id == b.note.id, "deleted note %lld: id", qlonglong(i));
    FUZZ_REQUIRE(a.note.title == b.note.title, "deleted note %lld: title", qlonglong(i));
    FUZZ_REQUIRE(a.note.content == b.note.content, "deleted note %lld: content", qlonglong(i));
    FUZZ_REQUIRE(fuzz::sameStoredCategory(a.note.category, b.note.category), "deleted note %lld: category",
                 qlonglong(i));
    FUZZ_REQUIRE(a.deletedAt == b.deletedAt, "deleted note %lld: time %s became %s", qlonglong(i),
                 qPrintable(a.deletedAt.toString(Qt::ISODateWithMs)), qPrintable(b.deletedAt.toString(Qt::ISODateWithMs)));
    FUZZ_REQUIRE(a.position == b.position, "deleted note %lld: position %d became %d", qlonglong(i), a.position,
                 b.position);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // The key of an earlier version comes from the store's own keys, which anything may write.
    if (const auto key = NoteHistoryForm::parseVersionKey(QString::fromUtf8(bytes))) {
        // Only the id and the time have to survive. The rebuilt key is not compared with the input
        // text, so a key spelled differently from how versionKey writes it does not fail here.
        const auto again = NoteHistoryForm::parseVersionKey(NoteHistoryForm::versionKey(key->noteId, key->savedAt));
        FUZZ_REQUIRE(again && again->noteId == key->noteId && again->savedAt == key->savedAt,
                     "a version key does not read back");
    }
    // A refusal here ends nothing: the same bytes still go to the list reader below.
    if (const auto one = NoteHistoryForm::decodeDeleted(bytes); one.ok()) {
        const QByteArray written = NoteHistoryForm::encode(*one.value);
        const auto again = NoteHistoryForm::decodeDeleted(written);
        FUZZ_REQUIRE(again.ok(), "what was read and written does not read: %s", qPrintable(again.error.toString()));
        checkSame(*one.value, *again.value, 0);
        // Equal bytes also cover what checkSame does not look at, such as the order of the written
        // fields.
        FUZZ_REQUIRE(NoteHistoryForm::encode(*again.value) == written, "written differently the second time");
    }
    const auto decoded = NoteHistoryForm::decodeDeletedList(bytes);
    if (!decoded.ok())
        return 0;
    // Each note is encoded alone and then joined, so the list reader has to accept what the
    // single-note writer produces.
    QList<QByteArray> elements;
    for (const DeletedNote &d : *decoded.value)
        elements.append(NoteHistoryForm::encode(d));
    const QByteArray written = StoredForm::joinArray(elements);
    const auto again = NoteHistoryForm::decodeDeletedList(written);
    FUZZ_REQUIRE(again.ok(), "what was read and written does not read: %s", qPrintable(again.error.toString()));
    // Must come before the loop, which indexes both lists by the size of the first.
    FUZZ_REQUIRE(again.value->size() == decoded.value->size(), "%lld deleted notes became %lld",
                 qlonglong(decoded.value->size()), qlonglong(again.value->size()));
    for (qsizetype i = 0; i < decoded.value->size(); ++i)
        checkSame(decoded.value->at(i), again.value->at(i), i);
    return 0;
}
