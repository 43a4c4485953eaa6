/*
 * Asks the GitHub REST API for a project's releases and reduces the answer to one text for
 * display. loadReleaseNotes() reads the application version, fetchReleases() posts a GET to a
 * worker object on a second thread, and decodeReleases() and outcomeText() run there before the
 * text is queued back to the feed's thread. Failures travel as an empty optional, so a listing
 * that could not be had stays distinct from one without the wanted version. The network client is
 * touched only on the worker's thread, and the destructor stops that thread before the feed's
 * members go.
 */
#include "releasefeed.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QtDebug>

namespace {

// A request that stays silent this long is given up, as common HTTP clients do by default;
// without it a dead connection would leave the loading text up for good.
constexpr int transferTimeoutMs = 60000;

// The phrases are worded to follow "but found" in the messages below.
QString jsonTypeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Reads one required string member of a release object, or says why it cannot.
std::optional<QString> readString(const QJsonObject &object, const QString &key, const QStringList &path,
                                  DecodingError &error)
{
    const auto found = object.constFind(key);
    // A missing key is reported at the enclosing object, so the path stays "Index 2"; a null or
    // wrongly typed value adds the key, giving "Index 2, body".
    if (found == object.constEnd()) {
        error = { DecodingError::Kind::KeyNotFound, path,
                  QStringLiteral("No value associated with key \"%1\".").arg(key) };
        return std::nullopt;
    }
    const QJsonValue value = found.value();
    if (value.isString())
        return value.toString();
    if (value.isNull())
        error = { DecodingError::Kind::ValueNotFound, path + QStringList{ key },
                  QStringLiteral("Expected a string value but found null instead.") };
    else
        error = { DecodingError::Kind::TypeMismatch, path + QStringList{ key },
                  QStringLiteral("Expected to decode a string but found %1 instead.").arg(jsonTypeName(value)) };
    return std::nullopt;
}

// A reply carries an HTTP answer when the server said something; errors below 200 are the
// transport's own (refused, host not found, timed out, TLS handshake failed, cancelled...).
bool isTransportFailure(QNetworkReply *reply)
{
    const int error = reply->error();
    // An HTTP 404 is reported by Qt as 203, above this range, so it goes on to the status check
    // and then to the decoder.
    if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        return true;
    // Errors outside that range still count as transport failures when no HTTP status ever
    // arrived.
    return !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

} // namespace

QUrl ReleaseFeed::defaultBaseUrl()
{
    return QUrl(QStringLiteral("https://api.github.com"));
}

ReleaseFeed::ReleaseFeed(const QUrl &baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(baseUrl), m_thread(new QThread), m_worker(new QObject)
{
    m_thread->setObjectName(QStringLiteral("ReleaseFeed"));
    // moveToThread() refuses an object that has a parent, so the worker is created without one and
    // has to be deleted explicitly.
    m_worker->moveToThread(m_thread);
    // The network client and any reply still in flight go with the worker, in its own thread.
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

ReleaseFeed::~ReleaseFeed()
{
    // quit() lets a handler that is already running finish, and wait() blocks until the thread has
    // ended, since destroying a running QThread aborts the program. A thread that was never
    // started emits no finished(), so its worker is deleted directly.
    if (m_thread->isRunning()) {
        m_thread->quit();
        m_thread->wait();
    } else {
        delete m_worker;
    }
    delete m_thread;
}

QUrl ReleaseFeed::releasesUrl() const
{
    QUrl url = m_baseUrl;
    QString prefix = url.path();
    // The listing's path starts with a slash: a base path "/api/" is cut to "/api" first, which
    // avoids a double slash. An empty base path simply yields the listing's path.
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + QLatin1String(releasesPath));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

std::optional<QString> ReleaseFeed::getAppVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

void ReleaseFeed::fetchReleases(Completion completion)
{
    if (!m_thread->isRunning())
        m_thread->start();
    // Built on the calling thread and captured by value, so the network thread never reads
    // m_baseUrl.
    const QUrl url = releasesUrl();
    // The worker lives in the other thread, so this call is queued and runs in that thread's event
    // loop. The client must be created there too, because a QObject and its parent have to share a
    // thread.
    QMetaObject::invokeMethod(m_worker, [this, url, completion = std::move(completion)]() mutable {
        if (!m_network)
            m_network = new QNetworkAccessManager(m_worker);
        // A plain GET: no headers beyond the client's own, no authentication, certificate
        // checks as the client does them by default.
        QNetworkRequest request(url);
        request.setTransferTimeout(transferTimeoutMs);
        QNetworkReply *reply = m_network->get(request);
        QObject::connect(reply, &QNetworkReply::finished, m_worker,
                         [reply, completion = std::move(completion)] {
                             // Deletion waits for the event loop, so the reply can still be read
                             // below, and scheduling it first covers every return path.
                             reply->deleteLater();
                             if (isTransportFailure(reply)) {
                                 completion(std::nullopt);
                                 return;
                             }
                             DecodeResult<QList<GitHubRelease>> decoded = decodeReleases(reply->readAll());
                             if (!decoded.ok()) {
                                 qWarning().noquote() << decodeFailurePrefix + decoded.error.toString();
                                 completion(std::nullopt);
                                 return;
                             }
                             completion(std::move(decoded.value));
                         });
    });
}

std::optional<GitHubRelease> ReleaseFeed::findRelease(const QString &version, const QList<GitHubRelease> &releases)
{
    // The comparison has no tolerance for prefixes: version "1.0" does not match a tag "v1.0".
    for (const GitHubRelease &release : releases) {
        if (release.tag_name == version)
            return release;
    }
    return std::nullopt;
}

// Stops at the first fault and assigns the value only at the very end, so a partly read list is
// never handed out.
DecodeResult<QList<GitHubRelease>> ReleaseFeed::decodeReleases(QByteArrayView json)
{
    DecodeResult<QList<GitHubRelease>> result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = { DecodingError::Kind::DataCorrupted, {},
                         QStringLiteral("The given data was not valid JSON (%1 at offset %2).")
                             .arg(parseError.errorString())
                             .arg(parseError.offset) };
        return result;
    }
    // A JSON error answer such as {"message": "Not Found"} ends here, as an object where an array
    // was expected.
    if (!document.isArray()) {
        result.error = { DecodingError::Kind::TypeMismatch, {},
                         QStringLiteral("Expected to decode an array but found %1 instead.")
                             .arg(document.isObject() ? QStringLiteral("an object") : QStringLiteral("something else")) };
        return result;
    }
    const QJsonArray array = document.array();
    QList<GitHubRelease> releases;
    releases.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        const QStringList path{ QStringLiteral("Index %1").arg(i) };
        if (!element.isObject()) {
            result.error = { DecodingError::Kind::TypeMismatch, path,
                             QStringLiteral("Expected to decode an object but found %1 instead.")
                                 .arg(jsonTypeName(element)) };
            return result;
        }
        const QJsonObject object = element.toObject();
        GitHubRelease release;
        // readString() writes its reason straight into result.error, so returning the result is
        // enough. The tag is read before the body, so it is the one reported when both are faulty.
        std::optional<QString> tag = readString(object, QStringLiteral("tag_name"), path, result.error);
        if (!tag)
            return result;
        std::optional<QString> body = readString(object, QStringLiteral("body"), path, result.error);
        if (!body)
            return result;
        releases.append(GitHubRelease{ *std::move(tag), *std::move(body) });
    }
    result.value = std::move(releases);
    return result;
}

QString ReleaseFeed::noReleaseText(const QString &version)
{
    return QStringLiteral("No release notes found for version ") + version + QLatin1Char('.');
}

QString ReleaseFeed::outcomeText(const QString &version, const std::optional<QList<GitHubRelease>> &releases)
{
    // No list means the fetch failed; an empty list, from a valid "[]", falls through to the
    // sentence naming the version.
    if (!releases)
        return QString::fromLatin1(fetchFailedText);
    if (const std::optional<GitHubRelease> release = findRelease(version, *releases))
        return release->body;
    return noReleaseText(version);
}

void ReleaseFeed::loadReleaseNotes()
{
    const std::optional<QString> version = getAppVersion();
    if (!version) {
        // Emitted before this function returns, so a receiver must be connected before the call.
        emit releaseNotesLoaded(QString::fromLatin1(noVersionText));
        return;
    }
    // The version is copied into the callback, which outlives this call. Capturing the feed is
    // sound because its destructor waits for the network thread.
    fetchReleases([this, version = *version](std::optional<QList<GitHubRelease>> releases) {
        // On the network thread: form the text here, then hand it to the feed's own thread.
        // A feed destroyed meanwhile drops the posted call with its other pending events.
        const QString text = outcomeText(version, releases);
        // Delivery needs a running event loop in the feed's thread. Overlapping loads are not
        // merged: each one that completes posts its own text.
        QMetaObject::invokeMethod(this, [this, text] { emit releaseNotesLoaded(text); }, Qt::QueuedConnection);
    });
}
