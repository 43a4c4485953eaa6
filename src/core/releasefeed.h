#pragma once

#include "storedform.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QThread;

// One release of the project as the release listing gives it; only these two keys are read.
struct GitHubRelease
{
    QString tag_name;
    QString body;

    friend bool operator==(const GitHubRelease &, const GitHubRelease &) = default;
};

// Fetches the project's release listing and turns it into the one text the What's New
// screen shows: the running version's release notes, or a sentence saying what went wrong.
//
// The request runs on a network thread of the feed's own; the listing is decoded there too,
// and only the finished text is handed back to the thread the feed lives on (the GUI thread).
// There is no cache and no retry: every loadReleaseNotes() makes one fresh request.
class ReleaseFeed : public QObject
{
    Q_OBJECT

public:
    // Texts shown to the user; never translated.
    static constexpr const char *loadingText = "Loading release notes...";
    static constexpr const char *noVersionText = "Failed to get app version.";
    static constexpr const char *fetchFailedText = "Failed to fetch releases.";
    // The one console line written when the listing does not decode, before the description.
    static constexpr const char *decodeFailurePrefix = "Failed to decode releases: ";
    // The path of the release listing under the REST API host.
    static constexpr const char *releasesPath = "/repos/Brakwold/Plovi.Notes/releases";

    // https://api.github.com, the host the app always asks.
    static QUrl defaultBaseUrl();

    // `baseUrl` is scheme, host, port and an optional path prefix; tests pass a loopback server.
    explicit ReleaseFeed(const QUrl &baseUrl = defaultBaseUrl(), QObject *parent = nullptr);
    ~ReleaseFeed() override;

    QUrl baseUrl() const { return m_baseUrl; }
    // The base URL followed by the listing's path.
    QUrl releasesUrl() const;

    // The running version (the application version, "1.0"), or nothing when none is set.
    static std::optional<QString> getAppVersion();

    using Completion = std::function<void(std::optional<QList<GitHubRelease>>)>;
    // Starts one GET of the listing and returns at once. `completion` is called exactly once,
    // later, on the feed's network thread: with the decoded releases in response order, or with
    // nothing on a transport failure or a body that does not decode (which is also logged).
    // The HTTP status is not looked at: an error page fails like any other malformed body.
    void fetchReleases(Completion completion);

    // The first release, in list order, whose tag equals `version` exactly.
    static std::optional<GitHubRelease> findRelease(const QString &version, const QList<GitHubRelease> &releases);

    // Strict reading of the listing: a JSON array of objects, each with "tag_name" and "body"
    // holding strings (other keys ignored). Anything else fails the whole listing.
    static DecodeResult<QList<GitHubRelease>> decodeReleases(QByteArrayView json);

    // The text to show for a fetched (or failed) listing.
    static QString outcomeText(const QString &version, const std::optional<QList<GitHubRelease>> &releases);
    static QString noReleaseText(const QString &version);

    // Runs the whole sequence; the text arrives through releaseNotesLoaded(), emitted on the
    // feed's own thread (at once when there is no version, since no request is made then).
    // If the feed is destroyed first, the text is dropped.
    void loadReleaseNotes();

signals:
    void releaseNotesLoaded(const QString &text);

private:
    QUrl m_baseUrl;
    QThread *m_thread = nullptr;
    QObject *m_worker = nullptr;                  // lives in m_thread
    QNetworkAccessManager *m_network = nullptr;   // made in m_thread, on first use
};
