/*
 * Moves the file work of imports, exports, restores and backups off the controller's thread. A
 * public call refuses while a job runs, gathers what the worker needs from the store and settings,
 * and passes run() two steps: `work` for the new thread and `done`, which comes back to this one.
 * The two share results through shared pointers, while progress and Cancel cross over in atomics.
 * What was read goes through merge(), and end() frees the controller for the next job. Two timers
 * run beside this: one polls progress, one checks whether a backup is due.
 */
#include "transfercontroller.h"

#include "appdata.h"
#include "importsummary.h"
#include "localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QThread>

Q_LOGGING_CATEGORY(lcTransfer, "plovi.transfer", QtInfoMsg)

namespace {

QString localized(const char *id, int n = -1)
{
    return Localization::shared().string(QString::fromLatin1(id), n);
}

// A URL without a scheme, such as a bare "notes.json", does not count as a local file; toString()
// then gives back the text as it stands, so it still works as a path.
QString localPath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::PreferLocalFile);
}

constexpr qint64 day = 24 * 60 * 60;

// A backup of `content` with every earlier version kept in the store file, to `file`.
Transfer::Written writeWithVersions(const QString &file, BackupForm::Backup &content, const QString &storePath,
                                    const Transfer::Progress &progress = {})
{
    // Fills in `content` in place, which is why it is not const: snapshot() leaves the versions
    // out, and reading them from the store file here keeps that work on the job's thread.
    content.versions = Transfer::readVersions(storePath);
    return Transfer::writeBackup(file, content, progress);
}

// Makes `folder` if missing, readable by its owner only; a folder that is there already (one
// the user chose) keeps its own permissions.
bool makePrivateFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace

TransferController::TransferController(AppData &app, QObject *parent) : QObject(parent), m_app(app)
{
    m_progressTimer.setInterval(50);
    // The worker stores its counts and emits nothing; this poll turns them into a signal on the
    // controller's thread, at most once per 50 ms and only when the value has moved. With 30 of
    // 120 done it gives 0.25; a total still at 0 gives -1.
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        const qint64 total = m_total.load(), done = m_doneCount.load();
        const double progress = total > 0 ? double(done) / double(total) : -1;
        if (progress != m_progress) {
            m_progress = progress;
            emit progressChanged();
        }
    });
    // Checked every hour, so that a day's backup is not missed across a suspend.
    m_backupTimer.setInterval(60 * 60 * 1000);
    connect(&m_backupTimer, &QTimer::timeout, this, &TransferController::backUpIfDue);
    findLastBackup();
    // A folder chosen in the settings has backups of its own (or none yet); backups turned on
    // start where they are due.
    connect(m_app.settings(), &AppSettings::backupsChanged, this, [this] {
        // The signal does not say which backup setting changed, so the folder is compared with the
        // one last looked at, and the newest backup is searched for again only when they differ.
        const QDateTime before = m_lastBackup;
        if (m_folderSeen != backupFolder()) {
            findLastBackup();
            emit backupFolderChanged();
            if (m_lastBackup != before)
                emit lastBackupChanged();
        }
        // The timer runs only after startAutomaticBackups(), so a setting changed before that
        // starts no backup.
        if (m_backupTimer.isActive())
            backUpIfDue();
    });
}

void TransferController::findLastBackup()
{
    m_folderSeen = backupFolder();
    const auto last = Transfer::lastBackupTime(m_folderSeen);
    // No backup found leaves an invalid time, which backUpIfDue() takes as due.
    m_lastBackup = last ? *last : QDateTime();
}

void TransferController::backUpIfDue()
{
    // Skipping while busy loses nothing, as the next hourly check asks again. With the last backup
    // at 09:00, a check at 08:59 the next day sees 86,340 seconds and waits; the one at 09:59 sees
    // 89,940 and writes.
    if (m_app.settings()->automaticBackups() && !busy()
        && (!m_lastBackup.isValid() || m_lastBackup.secsTo(QDateTime::currentDateTimeUtc()) >= day))
        backUpNow();
}

TransferController::~TransferController()
{
    // Set directly, since cancel() does nothing once m_canCancel is false. The worker reports into
    // this object's members, so it must have ended before they are destroyed; the flag also makes
    // the `done` step of an import or restore end as cancelled instead of merging.
    m_cancel = true;
    waitForJob();
}

QString TransferController::backupFolder() const
{
    const QString chosen = m_app.settings()->backupFolder();
    if (!chosen.isEmpty())
        return chosen;
    return QFileInfo(m_app.defaults().path()).dir().filePath(QStringLiteral("backups"));
}

QUrl TransferController::documentsFolder() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(folder);
}

void TransferController::waitForJob()
{
    if (m_thread)
        m_thread->wait();
    // The worker has ended by now, but its `done` step is still queued to this object. This
    // delivers it without handling events meant for other objects.
    QCoreApplication::sendPostedEvents(this);
    // The ending runs from the thread's finished signal, queued to this thread.
    while (m_job != Job::None && m_thread) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
}

void TransferController::setCanCancel(bool can)
{
    if (can == m_canCancel)
        return;
    m_canCancel = can;
    emit canCancelChanged();
}

Transfer::Progress TransferController::progressFor()
{
    // The callback runs on the worker's thread, so it touches nothing but the two atomics. The
    // pointer to m_cancel lets the file code see a Cancel while it works.
    return Transfer::Progress { &m_cancel, [this](qint64 done, qint64 total) {
                                   m_total = total;
                                   m_doneCount = done;
                               } };
}

// Callers check busy() first: replacing m_thread while its thread still runs would destroy a
// running QThread, which Qt treats as fatal.
void TransferController::run(Job job, std::function<void()> work, std::function<void()> done)
{
    m_job = job;
    // Cleared for each job, or a Cancel left from the last one would stop this one as well.
    m_cancel = false;
    m_total = 0;
    m_doneCount = 0;
    m_progress = -1;
    emit busyChanged();
    emit progressChanged();
    // backUpNow() gives its worker no Progress, so a Cancel could not reach it.
    setCanCancel(job != Job::Backup);
    m_progressTimer.start();
    m_thread.reset(QThread::create(std::move(work)));
    // Connected before the start, so that even a very short job cannot finish unheard. The queued
    // connection with `this` as context brings `done` to the controller's thread.
    connect(m_thread.get(), &QThread::finished, this, [this, done = std::move(done)] {
        m_progressTimer.stop();
        // Taken out first: what `done` sets off (a job waiting for this one) may start the next.
        std::unique_ptr<QThread> thread = std::move(m_thread);
        // finished() is emitted shortly before the thread has really ended, and deleting it in
        // that gap would be fatal.
        thread->wait();
        thread.release()->deleteLater();
        done();
    }, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void TransferController::end(Job job, const QString &message, bool ok)
{
    // Cleared before any signal goes out, and finished() comes last, so a slot on finished() finds
    // the controller free and can start another job.
    m_job = Job::None;
    setCanCancel(false);
    emit busyChanged();
    if (ok)
        qCInfo(lcTransfer, "%s", qPrintable(message));
    else
        qCWarning(lcTransfer, "%s", qPrintable(message));
    emit finished(job, message, ok);
}

void TransferController::cancel()
{
    // Only raises a flag: the job stays busy until the worker has returned and its `done` step has
    // called end().
    if (m_canCancel)
        m_cancel = true;
}

// Called before run(), on the controller's thread, so the worker has a fixed state to write while
// the user goes on editing.
BackupForm::Backup TransferController::snapshot() const
{
    NoteStore &store = *m_app.noteStore();
    // The lists are shared, not copied (a later change copies them on write); the whole list,
    // also while a background load is still bringing it in.
    return BackupForm::Backup { store.categories(), store.allNotes(), store.recentlyDeleted(), {},
                                QDateTime::currentDateTimeUtc() };
}

bool TransferController::exportTo(const QUrl &target)
{
    if (busy())
        return false;
    const QString path = localPath(target);
    const bool backup = Transfer::isBackupPath(path);
    // Both steps hold these pointers. The worker fills `written` and has ended before the second
    // step reads it, so no lock is needed.
    auto content = std::make_shared<BackupForm::Backup>(snapshot());
    auto written = std::make_shared<Transfer::Written>();
    const QString storePath = m_app.defaults().path();
    run(Job::Export,
        [=, progress = progressFor()] {
            if (backup) {
                *written = writeWithVersions(path, *content, storePath, progress);
            } else {
                *written = Transfer::writeMarkdown(path, content->notes, progress);
            }
        },
        [=, this] {
            // Success is tested first: a Cancel that came too late to stop the writing still
            // reports the finished export.
            if (written->ok)
                end(Job::Export, localized("export_done", written->notes).arg(QDir::toNativeSeparators(path)), true);
            else if (written->cancelled)
                end(Job::Export, localized("export_cancelled"), false);
            else
                end(Job::Export, localized("export_failed").arg(QDir::toNativeSeparators(path), written->error), false);
        });
    return true;
}

bool TransferController::importFrom(const QList<QUrl> &sources)
{
    if (busy() || sources.isEmpty())
        return false;
    QStringList paths;
    for (const QUrl &url : sources)
        paths << localPath(url);
    auto set = std::make_shared<ImportSet>();
    run(Job::Import, [=, progress = progressFor()] { *set = Transfer::read(paths, progress); },
        [=, this] {
            // Looked at again here, because a Cancel may arrive after the reading has ended but
            // before this step runs; nothing has been merged yet.
            if (m_cancel) {
                end(Job::Import, localized("import_cancelled"), false);
                return;
            }
            merge(Job::Import, *set, false);
        });
    return true;
}

bool TransferController::restoreBackup(const QUrl &backup, bool replace)
{
    if (busy())
        return false;
    const QString path = localPath(backup);
    auto set = std::make_shared<ImportSet>();
    auto before = std::make_shared<Transfer::Written>();
    // Null when merging, which tells the worker that no backup of the current notes is needed
    // first.
    auto current = replace ? std::make_shared<BackupForm::Backup>(snapshot()) : nullptr;
    const QString storePath = m_app.defaults().path();
    const QString beforeFile =
        QDir(backupFolder()).filePath(Transfer::beforeRestoreFileName(QDateTime::currentDateTimeUtc()));
    const QString folder = backupFolder();
    run(Job::Restore,
        [=, progress = progressFor()] {
            *set = Transfer::read({ path }, progress);
            if (progress.cancelled() || !current)
                return;
            // Everything that is about to be replaced is kept first.
            makePrivateFolder(folder);
            *before = writeWithVersions(beforeFile, *current, storePath, progress);
        },
        [=, this] {
            // Comes before the check of `before`, which a cancelled worker may have left unfilled;
            // the other order would report a cancelled restore as a failed backup.
            if (m_cancel) {
                end(Job::Restore, localized("import_cancelled"), false);
                return;
            }
            // Without a written copy of the current notes nothing is replaced, so a full disk, for
            // example, ends the restore with the store as it was.
            if (replace && !before->ok) {
                end(Job::Restore, localized("restore_backup_before_failed").arg(before->error), false);
                return;
            }
            // Nothing readable in the file replaces nothing.
            if (replace && set->notes.isEmpty() && set->categories.isEmpty()) {
                end(Job::Restore, ImportSummary::text({}, *set), false);
                return;
            }
            merge(Job::Restore, *set, replace);
        });
    return true;
}

// Called from the `done` steps, so the store is changed on the controller's thread. Ends the job
// on both paths.
void TransferController::merge(Job job, const ImportSet &set, bool replace)
{
    // From here the import lands whole or not at all.
    setCanCancel(false);
    NoteStore &store = *m_app.noteStore();
    const NoteStore::ImportOutcome outcome = replace ? store.replaceWith(set) : store.importSet(set);
    if (!outcome.saved)
        end(job, ImportSummary::notSaved(store.storageProblem()), false);
    else
        end(job, ImportSummary::text(outcome, set), outcome.notes + outcome.alreadyThere > 0);
}

bool TransferController::backUpNow()
{
    if (busy())
        return false;
    auto content = std::make_shared<BackupForm::Backup>(snapshot());
    auto written = std::make_shared<Transfer::Written>();
    const QString storePath = m_app.defaults().path();
    const QString folder = backupFolder();
    const int kept = m_app.settings()->backupsKept();
    // One time serves for both the file name and m_lastBackup, however long the writing takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    run(Job::Backup,
        [=, this] {
            if (!makePrivateFolder(folder)) {
                written->error = QStringLiteral("cannot make the folder");
                return;
            }
            *written = writeWithVersions(QDir(folder).filePath(Transfer::backupFileName(now)), *content, storePath);
            // Older backups are pruned only after the new one is written, so a failed backup costs
            // none of them.
            if (written->ok)
                Transfer::pruneBackups(folder, kept);
        },
        [=, this] {
            if (!written->ok) {
                end(Job::Backup, localized("backup_failed").arg(QDir::toNativeSeparators(folder), written->error), false);
                return;
            }
            // Set only on success: after a failure the old time stays, and the next hourly check
            // tries again.
            m_lastBackup = now;
            emit lastBackupChanged();
            end(Job::Backup, QStringLiteral("backup of %1 notes written to %2").arg(written->notes).arg(folder), true);
        });
    return true;
}

void TransferController::startAutomaticBackups()
{
    if (m_backupTimer.isActive())
        return;
    m_backupTimer.start();
    // Runs from the event loop, after the caller has returned.
    QTimer::singleShot(0, this, &TransferController::backUpIfDue);
}

// Judges by the kind of URL without opening anything; a single web address among local files turns
// down the whole drop.
bool TransferController::canImport(const QList<QUrl> &urls) const
{
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            return false;
    }
    return !urls.isEmpty();
}
