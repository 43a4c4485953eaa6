/*
 * Creates a ReleaseFeed on the first load() and relays its answer as loaded().
 */
#include "releasenotes.h"

#include "releasefeed.h"

namespace {
// Returned by reference so that the setter can replace the shared value.
QUrl &currentBaseUrl()
{
    static QUrl url = ReleaseFeed::defaultBaseUrl();
    return url;
}
} // namespace

ReleaseNotes::ReleaseNotes(QObject *parent) : QObject(parent) { }

ReleaseNotes::~ReleaseNotes() = default;

QString ReleaseNotes::loadingText() const
{
    return QString::fromLatin1(ReleaseFeed::loadingText);
}

void ReleaseNotes::load()
{
    // Connecting only on creation keeps repeated loads from emitting loaded() twice per answer.
    if (!m_feed) {
        m_feed = new ReleaseFeed(currentBaseUrl(), this);
        connect(m_feed, &ReleaseFeed::releaseNotesLoaded, this, &ReleaseNotes::loaded);
    }
    m_feed->loadReleaseNotes();
}

QUrl ReleaseNotes::baseUrl()
{
    return currentBaseUrl();
}

void ReleaseNotes::setBaseUrlForTesting(const QUrl &url)
{
    currentBaseUrl() = url;
}
