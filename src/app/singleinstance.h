#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

Q_DECLARE_LOGGING_CATEGORY(lcInstance)

// Keeps to one running copy of the app per data folder, so two copies never write over each
// other's store. The first copy holds a lock file in the folder for its whole run and listens
// on a local socket named after the folder; a later start finds the lock held, asks that copy
// to come to the front and reports HandedOver, and the caller quits without opening anything.
//
// A lock left by a copy that crashed or was killed is taken over at once: its owner's process
// is gone. The lock's age says nothing (a copy may run for days), so it never goes stale by age.
// A lock file that does not say who holds it (empty, garbage, unreadable: a crash between
// making and writing it, or damage) is taken over too, unless a live copy holds it.
//
// The data folder is made private (700) and the lock file is readable by its owner only.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Primary,    // this copy holds the folder's lock and listens for later starts
        HandedOver, // a running copy holds the lock and was asked to come to the front
        Unlocked,   // the lock cannot be made (folder not writable): run without it
        Refused,    // a live copy holds the lock but does not answer: this start must not run
    };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder's lock or hands over to the copy that holds it. Call once, before
    // anything reads or writes the folder.
    Outcome start();
    // Without listening, a later start finds this copy holding the lock but not answering,
    // and is refused with a message (the command line, which runs no event loop, sets this
    // before start()).
    void setListens(bool listens) { m_listens = listens; }
    // What a later start asks the running copy instead of coming to the front: to import
    // these files (absolute paths). Set before start().
    void askToImport(const QStringList &paths);

    QString lockFilePath() const;
    // Why start() refused, in a sentence for the terminal; empty otherwise.
    QString refusal() const { return m_refusal; }
    // The local socket name for a data folder: a short hash of its absolute path, so
    // different profiles never meet and the name stays well within socket path limits.
    static QString serverName(const QString &dataFolder);

signals:
    // A later start asked this copy to come to the front.
    void activationRequested();
    // A later start (the command line) asked this copy to import these files.
    void importRequested(const QStringList &paths);

private:
    void listen();
    bool askRunningCopy() const;
    enum class Takeover { Removed, HeldByLiveCopy, Failed };
    Takeover removeUnreadableLock(QString *why) const;
    void readRequest(QLocalSocket *socket);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_refusal;
    QByteArray m_request;
    bool m_listens = true;
};
