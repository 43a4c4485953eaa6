/*
 * Points the static base URL of ReleaseNotes at an answering server, a silent one or a closed
 * port; the latest call wins. A new object starts on the answering server with an empty listing.
 * Requests are counted by that server alone, over its whole life, so tests should compare counts
 * before and after a step.
 */
#include "launchtestsupport.h"

#include "releasenotes.h"

#include <QCoreApplication>
#include <QFontInfo>

LaunchTestSupport::LaunchTestSupport(QObject *parent)
    : QObject(parent), m_server(std::make_unique<ReleaseServer>()), m_silent(std::make_unique<SilentServer>())
{
    serveReleases("[]");
}

LaunchTestSupport::~LaunchTestSupport() = default;

void LaunchTestSupport::serveReleases(const QByteArray &body, int status)
{
    m_server->setAnswer(body, QHttpServerResponse::StatusCode(status));
    ReleaseNotes::setBaseUrlForTesting(m_server->baseUrl());
}

void LaunchTestSupport::useClosedPort()
{
    ReleaseNotes::setBaseUrlForTesting(closedPortUrl());
}

void LaunchTestSupport::useSilentServer()
{
    ReleaseNotes::setBaseUrlForTesting(m_silent->baseUrl());
}

void LaunchTestSupport::setAppVersion(const QString &version)
{
    QCoreApplication::setApplicationVersion(version);
}

int LaunchTestSupport::requestCount() const
{
    return int(m_server->requests().size());
}

QString LaunchTestSupport::drawnStyle(const QFont &font) const
{
    return QFontInfo(font).styleName();
}
