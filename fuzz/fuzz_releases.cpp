// The release listing as the network gives it: any bytes go to the decoder. A listing it reads
// must, written again as a JSON array of {"tag_name", "body"} objects, read as the same releases.
#include "fuzzsupport.h"

#include "releasefeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const DecodeResult<QList<GitHubRelease>> decoded = ReleaseFeed::decodeReleases(bytes);
    if (!decoded.ok()) {
        FUZZ_REQUIRE(!decoded.error.description.isEmpty(), "a failure without a description");
        return 0;
    }
    QJsonArray listing;
    for (const GitHubRelease &release : *decoded.value)
        listing.append(QJsonObject { { QStringLiteral("tag_name"), release.tag_name },
                                     { QStringLiteral("body"), release.body } });
    const DecodeResult<QList<GitHubRelease>> again =
        ReleaseFeed::decodeReleases(QJsonDocument(listing).toJson(QJsonDocument::Compact));
    FUZZ_REQUIRE(again.ok(), "what was read and written does not read: %s", qPrintable(again.error.toString()));
    FUZZ_REQUIRE(*again.value == *decoded.value, "%lld releases read back differently", qlonglong(decoded.value->size()));
    return 0;
}
