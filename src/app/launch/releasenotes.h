#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>

class ReleaseFeed;

// The What's New screen's link to the release feed: load() asks for the running version's
// release notes and loaded() brings the text to show (the notes or a failure sentence), on
// the GUI thread. Destroying the object (closing the screen) drops an answer still on its way.
class ReleaseNotes : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)

public:
    explicit ReleaseNotes(QObject *parent = nullptr);
    ~ReleaseNotes() override;

    QString loadingText() const;

    // Makes one fresh request; loaded() follows exactly once.
    Q_INVOKABLE void load();

    // The REST API host every new ReleaseNotes asks: https://api.github.com unless a test
    // runner pointed it at a loopback server. The app never changes it.
    static QUrl baseUrl();
    static void setBaseUrlForTesting(const QUrl &url);

signals:
    void loaded(const QString &text);

private:
    ReleaseFeed *m_feed = nullptr;
};
