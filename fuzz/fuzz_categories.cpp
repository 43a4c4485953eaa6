// The stored category list: any bytes go to the reader. What it reads must write and read back
// as the same categories, written the same way again; what it refuses as not JSON must be what
// the DOM parser refuses (see checkJsonVerdict).
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const DecodeResult<QList<Category>> decoded = StoredForm::decodeCategories(bytes);
    fuzz::checkJsonVerdict(bytes, decoded);
    if (!decoded.ok())
        return 0;

    const QByteArray written = StoredForm::encodeCategories(*decoded.value);
    const DecodeResult<QList<Category>> again = StoredForm::decodeCategories(written);
    FUZZ_REQUIRE(again.ok(), "what was read and written does not read: %s", qPrintable(again.error.toString()));
    FUZZ_REQUIRE(again.value->size() == decoded.value->size(), "%lld categories became %lld",
                 qlonglong(decoded.value->size()), qlonglong(again.value->size()));
    for (qsizetype i = 0; i < decoded.value->size(); ++i)
        FUZZ_REQUIRE(fuzz::sameStoredCategory(decoded.value->at(i), again.value->at(i)), "category %lld",
                     qlonglong(i));
    FUZZ_REQUIRE(StoredForm::encodeCategories(*again.value) == written, "written differently the second time");
    return 0;
}
