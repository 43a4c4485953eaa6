// A backup file as a user may hand it over: any bytes go to the reader. What it reads, written
// again as a backup, must read back as the same notes, categories and history.
#include "fuzzsupport.h"

#include "backupform.h"
#include "storedform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    ImportSet set;
    if (!BackupForm::read(bytes, QStringLiteral("fuzz.json"), set)) {
        FUZZ_REQUIRE(set.notes.isEmpty() && set.categories.isEmpty() && set.unreadable == 0,
                     "a file that is not a backup added something");
        return 0;
    }
    FUZZ_REQUIRE((set.unreadable == 0) == set.firstUnreadable.isEmpty(), "unreadable count and name disagree");
    BackupForm::Backup backup { set.categories, set.notes, set.deleted, set.versions, QDateTime::currentDateTimeUtc() };
    ImportSet again;
    FUZZ_REQUIRE(BackupForm::read(BackupForm::encode(backup), QStringLiteral("again.json"), again),
                 "a backup written from what was read does not read");
    FUZZ_REQUIRE(again.unreadable == 0, "a backup written from what was read has unreadable parts: %s",
                 qPrintable(again.firstUnreadable));
    FUZZ_REQUIRE(again.notes.size() == set.notes.size() && again.categories.size() == set.categories.size()
                     && again.deleted.size() == set.deleted.size() && again.versions.size() == set.versions.size(),
                 "counts changed on a round trip");
    // Compared as written: a colour's opacity is not kept, so what reads back is what writes.
    for (qsizetype i = 0; i < set.notes.size(); ++i) {
        FUZZ_REQUIRE(StoredForm::encode(again.notes[i]) == StoredForm::encode(set.notes[i]),
                     "note %lld read back differently", qlonglong(i));
    }
    return 0;
}
