#pragma once

#include "releaseserver.h"

#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>

// What the launch screens' Qt Quick tests need: the release listing that What's New gets
// (always from a server on 127.0.0.1, never the internet), the running version, and the
// request count. Imported as `PloviLaunchTest`.
class LaunchTestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int requestCount READ requestCount)

public:
    explicit LaunchTestSupport(QObject *parent = nullptr);
    ~LaunchTestSupport() override;

    // Serves `body` with `status` for the listing, and points What's New at that server.
    Q_INVOKABLE void serveReleases(const QByteArray &body, int status = 200);
    // Points What's New at a loopback port nothing listens on (a refused connection).
    Q_INVOKABLE void useClosedPort();
    // Points What's New at a loopback server that accepts and never answers.
    Q_INVOKABLE void useSilentServer();
    // The running version the release notes are matched against ("" for none).
    Q_INVOKABLE void setAppVersion(const QString &version);

    // The style name of the face that actually draws `font` ("ExtraLight" when a light
    // weight is asked for and that is the nearest face installed).
    Q_INVOKABLE QString drawnStyle(const QFont &font) const;

    int requestCount() const;

private:
    std::unique_ptr<ReleaseServer> m_server;
    std::unique_ptr<SilentServer> m_silent;
};
