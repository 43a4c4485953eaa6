#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>

// A release listing served on 127.0.0.1 only, so tests of the release feed never reach the
// internet. Answers the listing's path with whatever body and status the test sets, and
// records every request it gets.
class ReleaseServer
{
public:
    struct Request
    {
        QByteArray method;
        QString path;
        QString query;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    // With `certificate` and `key`, the server speaks HTTPS with that certificate.
    ReleaseServer() { setUp(); }
    ReleaseServer(const QSslCertificate &certificate, const QSslKey &key)
    {
        m_server.sslSetup(certificate, key);
        setUp();
    }

    bool isListening() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

    void setAnswer(const QByteArray &body, QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok)
    {
        m_body = body;
        m_status = status;
    }

    const QList<Request> &requests() const { return m_requests; }

private:
    void setUp()
    {
        m_server.route(QStringLiteral("/repos/Brakwold/Plovi.Notes/releases"),
                       [this](const QHttpServerRequest &request) {
                           m_requests.append({ methodName(request.method()), request.url().path(),
                                               request.url().query(), request.headers() });
                           return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), m_body,
                                                      m_status);
                       });
        m_port = m_server.listen(QHostAddress::LocalHost);
    }

    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get: return "GET";
        case QHttpServerRequest::Method::Head: return "HEAD";
        case QHttpServerRequest::Method::Post: return "POST";
        default: return "OTHER";
        }
    }

    QHttpServer m_server;
    quint16 m_port = 0;
    QByteArray m_body = "[]";
    QHttpServerResponse::StatusCode m_status = QHttpServerResponse::StatusCode::Ok;
    QList<Request> m_requests;
};

// A port on 127.0.0.1 that accepts connections and never answers: a request to it stays in
// flight until the client gives up or is destroyed.
class SilentServer
{
public:
    SilentServer() { m_server.listen(QHostAddress::LocalHost); }
    QUrl baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// A loopback port that nothing listens on: connecting to it is refused at once.
inline QUrl closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}
