/*
 * Drives ReleaseFeed against local test servers and compares the text it reports for application
 * version "1.0". loadText() is the common path: it starts one load, waits for releaseNotesLoaded
 * and turns a missing or repeated signal into a marker text, so those tests reduce to a string
 * comparison. Tests about threads, destruction, a missing version or a second load use the feed
 * directly. The application version is process-wide, so init() sets it again before each test. Log
 * expectations have to be registered before the load starts.
 */
#include "releasefeed.h"
#include "releaseserver.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

using Status = QHttpServerResponse::StatusCode;

namespace {

// Used both to demand the log line and to forbid it. The pattern is anchored and excludes line
// breaks, so a reason spread over several lines does not match.
const QRegularExpression anyDecodeLine(QStringLiteral("^Failed to decode releases: [^\\n]+$"));

// A missing file aborts the whole run, because an empty result would pass for an empty server
// answer and give a misleading comparison.
QByteArray fixture(const char *name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test fixture %s", name);
    return file.readAll();
}

// Runs loadReleaseNotes() against `baseUrl` and gives the one text it produced.
QString loadText(const QUrl &baseUrl, int timeoutMs = 10000)
{
    // The spy is attached before the load, since an outcome can be emitted inside
    // loadReleaseNotes() itself, as noVersionMakesNoRequest() shows.
    ReleaseFeed feed(baseUrl);
    QSignalSpy loaded(&feed, &ReleaseFeed::releaseNotesLoaded);
    feed.loadReleaseNotes();
    // wait() reacts to new emissions alone, so a signal that came during the call has to be looked
    // for first; otherwise the wait would run to its limit.
    if (loaded.isEmpty() && !loaded.wait(timeoutMs))
        return QStringLiteral("<no outcome>");
    // Exactly one outcome per call, even if the event loop keeps running.
    QTest::qWait(50);
    // The marker carries the count, so a double emission shows up in the failed comparison as "<2
    // outcomes>".
    if (loaded.size() != 1)
        return QStringLiteral("<%1 outcomes>").arg(loaded.size());
    return loaded.first().first().toString();
}

} // namespace

// Each slot builds its own server and feed, so recorded requests and answers do not carry over
// between tests or data rows.
class TestReleaseFeed : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test function and every data row, so each starts with a new object.
        m_defaults = std::make_unique<TemporaryDefaults>();
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    }
    void cleanup() { m_defaults.reset(); }

    // Pins the address built from the default base and from a base with a path: the "/prefix/"
    // path is kept, and its trailing slash does not lead to a double one.
    void appAsksTheGitHubListing()
    {
        ReleaseFeed feed;
        QCOMPARE(feed.releasesUrl(), QUrl(QStringLiteral("https://api.github.com/repos/Brakwold/Plovi.Notes/releases")));
        QCOMPARE(ReleaseFeed(QUrl(QStringLiteral("http://127.0.0.1:8080/prefix/"))).releasesUrl(),
                 QUrl(QStringLiteral("http://127.0.0.1:8080/prefix/repos/Brakwold/Plovi.Notes/releases")));
    }

    void loadReleaseNotes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logsDecodeFailure");

        // The two texts separate "could not read the listing" from "read it, but no tag matches",
        // and the rows below depend on that difference.
        const QString failed = QStringLiteral("Failed to fetch releases.");
        const QString none = QStringLiteral("No release notes found for version 1.0.");
        const int ok = int(Status::Ok);

        // The expected text holds CRLF line ends, Markdown and an HTML tag, so the notes must come
        // through unrendered and without line-end conversion.
        QTest::newRow("REST listing with extra keys") << fixture("releases_listing.json") << ok
            << QStringLiteral("# Plovi.Notes 1.0\r\n\r\n* Notes with **categories**\r\n* Search <b>everything</b>\r\n\r\nThanks!")
            << false;
        // An empty list decodes properly, so this is the "none found" text and not the failure
        // text.
        QTest::newRow("empty array") << QByteArray("[]") << ok << none << false;
        QTest::newRow("first of two matching wins")
            << QByteArray("[{\"tag_name\":\"0.9\",\"body\":\"old\"},{\"tag_name\":\"1.0\",\"body\":\"first\"},"
                          "{\"tag_name\":\"1.0\",\"body\":\"second\"}]")
            << ok << QStringLiteral("first") << false;
        // QString() compares equal to any empty string. The point of the row is that an empty body
        // does not fall through to the "none found" text.
        QTest::newRow("empty body is shown, not a failure")
            << QByteArray("[{\"tag_name\":\"1.0\",\"body\":\"\"}]") << ok << QString() << false;
        QTest::newRow("markdown and line breaks verbatim")
            << QByteArray("[{\"body\":\"# Title\\n\\n- one\\n- *two*\\n\\t`three`  \",\"tag_name\":\"1.0\"}]") << ok
            << QStringLiteral("# Title\n\n- one\n- *two*\n\t`three`  ") << false;
        // Tags are compared whole, with no prefix, trailing zero or space trimmed. The three
        // releases are well formed, so the result is "none found" and nothing is logged.
        QTest::newRow("v-prefixed tag does not match")
            << QByteArray("[{\"tag_name\":\"v1.0\",\"body\":\"x\"},{\"tag_name\":\"1.0.0\",\"body\":\"y\"},"
                          "{\"tag_name\":\"1.0 \",\"body\":\"z\"}]")
            << ok << none << false;
        QTest::newRow("status is not looked at: 500 with a listing")
            << QByteArray("[{\"tag_name\":\"1.0\",\"body\":\"served anyway\"}]") << int(Status::InternalServerError)
            << QStringLiteral("served anyway") << false;

        // The first release matches, yet the load fails: the whole list has to decode before a tag
        // is looked for.
        QTest::newRow("null body in a release that does not match")
            << QByteArray("[{\"tag_name\":\"1.0\",\"body\":\"mine\"},{\"tag_name\":\"0.1\",\"body\":null}]") << ok << failed
            << true;
        QTest::newRow("403 with a JSON object")
            << QByteArray("{\"message\":\"API rate limit exceeded for 127.0.0.1.\",\"documentation_url\":\"https://docs.github.com/rest\"}")
            << int(Status::Forbidden) << failed << true;
        QTest::newRow("404 with a JSON object")
            << QByteArray("{\"message\":\"Not Found\"}") << int(Status::NotFound) << failed << true;
        // A release without the key fails the whole list instead of being skipped, and "name" does
        // not stand in for it.
        QTest::newRow("missing tag_name")
            << QByteArray("[{\"name\":\"1.0\",\"body\":\"x\"}]") << ok << failed << true;
        // The JSON number 1.0 is not turned into the string "1.0".
        QTest::newRow("number for a tag")
            << QByteArray("[{\"tag_name\":1.0,\"body\":\"x\"}]") << ok << failed << true;
        QTest::newRow("element that is not an object")
            << QByteArray("[{\"tag_name\":\"1.0\",\"body\":\"x\"},\"1.0\"]") << ok << failed << true;
        QTest::newRow("HTML error page") << QByteArray("<html><body>Bad gateway</body></html>")
            << int(Status::BadGateway) << failed << true;
        // Zero bytes are not JSON, in contrast to "[]" above, although the status is the same.
        QTest::newRow("empty answer") << QByteArray() << ok << failed << true;
    }

    void loadReleaseNotes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(bool, logsDecodeFailure);

        ReleaseServer server;
        QVERIFY(server.isListening());
        server.setAnswer(body, Status(status));
        // Both calls act on messages that come later in this row. A message that is announced but
        // does not arrive also fails the test, so the flag is checked in both directions.
        if (logsDecodeFailure)
            QTest::ignoreMessage(QtWarningMsg, anyDecodeLine);
        else
            QTest::failOnWarning(anyDecodeLine);

        QCOMPARE(loadText(server.baseUrl()), expected);

        // One plain GET of the listing: no query, no credentials.
        QCOMPARE(server.requests().size(), 1);
        const ReleaseServer::Request &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/repos/Brakwold/Plovi.Notes/releases"));
        QCOMPARE(request.query, QString());
        // Header names are case-insensitive in HTTP, so the comparison must be too.
        for (const auto &[name, value] : request.headers)
            QVERIFY2(name.compare("authorization", Qt::CaseInsensitive) != 0, "no credentials are sent");
    }

    void decodeFailureIsOneLineWithTheReason()
    {
        ReleaseServer server;
        server.setAnswer("[{\"tag_name\":\"1.0\",\"body\":\"a\"},{\"tag_name\":\"0.1\",\"body\":null}]");
        // The first release is valid and the second has the null, so the zero-based path reads
        // "Index 1, body". The reason after it may be any text, but not an empty one.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "^Failed to decode releases: valueNotFound at \\[Index 1, body\\]: .+$")));
        QCOMPARE(loadText(server.baseUrl()), QStringLiteral("Failed to fetch releases."));
    }

    void closedPortIsATransportFailureWithoutLogLine()
    {
        // A transport failure shows the user the same text as a decoding failure; the absence of
        // this log line is what tells them apart.
        QTest::failOnWarning(anyDecodeLine);
        QCOMPARE(loadText(closedPortUrl()), QStringLiteral("Failed to fetch releases."));
    }

    void untrustedCertificateIsRefused()
    {
        // A loopback HTTPS server with a self-signed certificate: a client that checks
        // certificates refuses it, so the listing is never asked for.
        const QSslCertificate certificate(fixture("loopback_selfsigned.crt"));
        const QSslKey key(fixture("loopback_selfsigned.key"), QSsl::Rsa);
        // An unreadable certificate or key would leave the server without working TLS, and the
        // refusal below would then prove nothing.
        QVERIFY(!certificate.isNull() && !key.isNull());
        ReleaseServer server(certificate, key);
        server.setAnswer("[{\"tag_name\":\"1.0\",\"body\":\"must not be read\"}]");
        QUrl url = server.baseUrl();
        url.setScheme(QStringLiteral("https"));

        // Control: the same server completes a handshake with a client that trusts it.
        QSslSocket trusting;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // Replaces the list of trusted authorities with this one certificate, for this socket
        // alone.
        config.setCaCertificates({ certificate });
        trusting.setSslConfiguration(config);
        trusting.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port());
        // Without a successful handshake here, a broken server would produce the same "Failed to
        // fetch releases." and the test would pass for the wrong reason.
        QTRY_VERIFY_WITH_TIMEOUT(trusting.isEncrypted(), 10000);
        trusting.abort();

        QTest::failOnWarning(anyDecodeLine);
        QCOMPARE(loadText(url), QStringLiteral("Failed to fetch releases."));
        // Zero requests shows that the connection was refused before any HTTP was sent, not merely
        // that the answer was dropped.
        QCOMPARE(server.requests().size(), 0);
    }

    void noVersionMakesNoRequest()
    {
        QCoreApplication::setApplicationVersion(QString());
        ReleaseServer server;
        ReleaseFeed feed(server.baseUrl());
        QSignalSpy loaded(&feed, &ReleaseFeed::releaseNotesLoaded);
        feed.loadReleaseNotes();
        // Told at once, without waiting for anything.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first().first().toString(), QStringLiteral("Failed to get app version."));
        // Gives a stray request or a second signal time to appear before both counts are checked
        // again.
        QTest::qWait(200);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(loaded.size(), 1);
    }

    void completionRunsOnceOffTheGuiThread()
    {
        ReleaseServer server;
        server.setAnswer("[{\"tag_name\":\"1.0\",\"body\":\"b\"}]");
        ReleaseFeed feed(server.baseUrl());
        // The callback runs on another thread, hence the atomics. The starting values are wrong on
        // purpose: if the callback left them alone, the checks at the end would fail.
        std::atomic<int> calls = 0;
        std::atomic<bool> onGuiThread = true;
        std::atomic<qsizetype> count = -1;
        QThread *gui = QThread::currentThread();
        feed.fetchReleases([&](std::optional<QList<GitHubRelease>> releases) {
            onGuiThread = QThread::currentThread() == gui;
            count = releases ? releases->size() : -1;
            // Incremented last, so once the test sees 1 the other two values are already written.
            ++calls;
        });
        QTRY_COMPARE_WITH_TIMEOUT(calls.load(), 1, 10000);
        QTest::qWait(50);
        QCOMPARE(calls.load(), 1);
        QVERIFY(!onGuiThread);
        QCOMPARE(count.load(), qsizetype(1));
    }

    void outcomeIsDeliveredOnTheFeedsThread()
    {
        ReleaseServer server;
        server.setAnswer("[{\"tag_name\":\"1.0\",\"body\":\"b\"}]");
        ReleaseFeed feed(server.baseUrl());
        QThread *deliveredOn = nullptr;
        // A direct connection runs the lambda on whichever thread emits the signal. A queued one
        // would move it to the feed's thread and hide an emission from the wrong place.
        connect(&feed, &ReleaseFeed::releaseNotesLoaded, &feed, [&] { deliveredOn = QThread::currentThread(); },
                Qt::DirectConnection);
        feed.loadReleaseNotes();
        QTRY_VERIFY_WITH_TIMEOUT(deliveredOn != nullptr, 10000);
        QCOMPARE(deliveredOn, QThread::currentThread());
    }

    void destroyingTheFeedMidRequestDropsTheOutcome()
    {
        SilentServer server;
        auto feed = std::make_unique<ReleaseFeed>(server.baseUrl());
        bool delivered = false;
        connect(feed.get(), &ReleaseFeed::releaseNotesLoaded, this, [&] { delivered = true; });
        feed->loadReleaseNotes();
        QTest::qWait(100); // the request is on the wire and unanswered
        feed.reset();
        // Keeps the event loop running after the feed is gone, so a late completion would have its
        // chance to deliver.
        QTest::qWait(200);
        QVERIFY(!delivered);
    }

    void eachLoadMakesOneFreshRequest()
    {
        ReleaseServer server;
        server.setAnswer("[{\"tag_name\":\"1.0\",\"body\":\"first\"}]");
        ReleaseFeed feed(server.baseUrl());
        QSignalSpy loaded(&feed, &ReleaseFeed::releaseNotesLoaded);
        feed.loadReleaseNotes();
        QVERIFY(loaded.wait(10000));
        // The answer changes between the loads, so a result kept from the first one would show as
        // "first".
        server.setAnswer("[{\"tag_name\":\"1.0\",\"body\":\"second\"}]");
        feed.loadReleaseNotes();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(loaded.at(1).first().toString(), QStringLiteral("second"));
        QCOMPARE(server.requests().size(), 2);
    }

private:
    std::unique_ptr<TemporaryDefaults> m_defaults;
};

QTEST_GUILESS_MAIN(TestReleaseFeed)
#include "tst_releasefeed.moc"
