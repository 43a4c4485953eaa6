// The stored note list: any bytes go to the reader. What it reads must write and read back as
// the same notes, written the same way again; what it refuses as not JSON must be what the DOM
// parser refuses (see checkJsonVerdict).
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const DecodeResult<QList<Note>> decoded = StoredForm::decodeNotes(bytes);
    fuzz::checkJsonVerdict(bytes, decoded);
    if (!decoded.ok())
        return 0;

    const QByteArray written = StoredForm::encodeNotes(*decoded.value);
    const DecodeResult<QList<Note>> again = StoredForm::decodeNotes(written);
    FUZZ_REQUIRE(again.ok(), "what was read and written does not read: %s", qPrintable(again.error.toString()));
    FUZZ_REQUIRE(again.value->size() == decoded.value->size(), "%lld notes became %lld",
                 qlonglong(decoded.value->size()), qlonglong(again.value->size()));
    for (qsizetype i = 0; i < decoded.value->size(); ++i) {
        const Note &a = decoded.value->at(i);
        const Note &b = again.value->at(i);
        FUZZ_REQUIRE(a.id == b.id, "note %lld: id", qlonglong(i));
        FUZZ_REQUIRE(a.title == b.title, "note %lld: title", qlonglong(i));
        FUZZ_REQUIRE(a.content == b.content, "note %lld: content", qlonglong(i));
        FUZZ_REQUIRE(fuzz::sameStoredCategory(a.category, b.category), "note %lld: category", qlonglong(i));
    }
    FUZZ_REQUIRE(StoredForm::encodeNotes(*again.value) == written, "written differently the second time");
    return 0;
}
