#pragma once

#include "transfer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QThread>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>

class AppData;

// Runs the app's imports, exports and backups: reading and writing files on another thread
// with progress and Cancel, then merging an import into the note store on this one, and
// telling QML what came of it in the user's language. Also writes the automatic backups:
// one a day while the app runs (at start when the newest is older than a day), while the
// settings have them on, the number the settings say kept, in backupFolder.
class TransferController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app's transfers come from AppData.transfer")
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(Job job READ job NOTIFY busyChanged)
    // 0 to 1; -1 while the amount of work is not known yet.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    // False once an import is being saved: from then on it lands whole or not at all.
    Q_PROPERTY(bool canCancel READ canCancel NOTIFY canCancelChanged)
    // Where the automatic backups go: the folder chosen in the settings, else "backups" beside
    // the data file.
    Q_PROPERTY(QString backupFolder READ backupFolder NOTIFY backupFolderChanged)
    Q_PROPERTY(QDateTime lastBackup READ lastBackup NOTIFY lastBackupChanged)
    // Where the file dialogs of an export start: the user's documents folder (home when
    // the desktop names none).
    Q_PROPERTY(QUrl documentsFolder READ documentsFolder CONSTANT)

public:
    enum class Job { None, Import, Export, Restore, Backup };
    Q_ENUM(Job)

    explicit TransferController(AppData &app, QObject *parent = nullptr);
    ~TransferController() override;

    bool busy() const { return m_job != Job::None; }
    Job job() const { return m_job; }
    double progress() const { return m_progress; }
    bool canCancel() const { return m_canCancel; }
    QString backupFolder() const;
    QDateTime lastBackup() const { return m_lastBackup; }
    QUrl documentsFolder() const;

    // Exports every note: a backup file when `target` ends in ".json", else a folder of
    // Markdown files. Refused (false) while another job runs.
    Q_INVOKABLE bool exportTo(const QUrl &target);
    // Imports files, folders and archives (see Transfer::read) and merges them.
    Q_INVOKABLE bool importFrom(const QList<QUrl> &sources);
    // Imports a backup, merged, or in place of every note and category once a backup of the
    // current ones is written to the backups folder.
    Q_INVOKABLE bool restoreBackup(const QUrl &backup, bool replace);
    // Writes a backup now (the automatic backups call this).
    Q_INVOKABLE bool backUpNow();
    // Stops the running job; nothing it would change is changed.
    Q_INVOKABLE void cancel();
    // Whether `urls` hold anything an import can read (for a drop on the window).
    Q_INVOKABLE bool canImport(const QList<QUrl> &urls) const;

    // Starts the daily backups; the first when the newest is older than a day. Called once
    // the notes are loaded.
    Q_INVOKABLE void startAutomaticBackups();
    // Waits until the running job has ended (tests, the command line).
    void waitForJob();

signals:
    void busyChanged();
    void progressChanged();
    void canCancelChanged();
    void lastBackupChanged();
    void backupFolderChanged();
    // A job ended: what to tell the user, and whether it did what was asked.
    void finished(Job job, const QString &message, bool ok);

private:
    // Runs `work` on another thread, then `done` on this one.
    void run(Job job, std::function<void()> work, std::function<void()> done);
    void report(qint64 done, qint64 total);
    void setCanCancel(bool can);
    void end(Job job, const QString &message, bool ok);
    // Merges (or puts in place of everything) what an import read, and ends the job with what
    // came of it.
    void merge(Job job, const ImportSet &set, bool replace);
    BackupForm::Backup snapshot() const;
    // The newest backup in the backup folder, read again when the folder changes.
    void findLastBackup();
    // Writes the day's backup when backups are on and the newest is a day old.
    void backUpIfDue();
    Transfer::Progress progressFor();

    AppData &m_app;
    Job m_job = Job::None;
    double m_progress = -1;
    bool m_canCancel = false;
    std::atomic<bool> m_cancel { false };
    std::atomic<qint64> m_total { 0 };
    std::atomic<qint64> m_doneCount { 0 };
    std::unique_ptr<QThread> m_thread;
    QTimer m_progressTimer;
    QTimer m_backupTimer;
    QDateTime m_lastBackup;
    QString m_folderSeen;
};
