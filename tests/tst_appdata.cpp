// The owner of the app's data: the settings it keeps and the language they set on
// Localization, and how QML engines reach it (each its own, through the AppData and
// AppSettings singletons).
#include "appdata.h"
#include "backupform.h"
#include "transfer.h"
#include "faultinjection.h"
#include "localization.h"
#include "testsupport.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

class TestAppData : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;

    // An object made by `engine` that holds what QML sees of the owner.
    std::unique_ptr<QObject> seenFrom(QQmlEngine &engine)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Plovi\n"
                          "QtObject { property NoteStore store: AppData.noteStore; property var settings: AppSettings }",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

private slots:
    void initTestCase() { FaultyVfs::install(); }
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    void cleanup()
    {
        FaultyVfs::failWrites(SQLITE_OK);
        m_defaults.reset();
    }

    void defaultIsNotWritten()
    {
        AppData data(m_defaults->path());
        QCOMPARE(data.settings()->selectedLanguage(), QStringLiteral("en"));
        QCOMPARE(Localization::shared().string(QStringLiteral("save")), QStringLiteral("Save"));
        QVERIFY(!data.defaults().raw(QStringLiteral("selectedLanguage")));
        data.defaults().setText(QStringLiteral("selectedLanguage"), QStringLiteral("fr"));
        QCOMPARE(Localization::shared().language(), Language::English);
        QCOMPARE(data.settings()->selectedLanguage(), QStringLiteral("fr")); // stays untouched
    }

    // Whoever writes the choice, and whenever, the next lookup is in that language and the
    // screens are told once.
    void languageFollowsTheStoredChoice_data()
    {
        QTest::addColumn<QString>("how"); // "before start", "settings", "store" or "failing write"
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("personal");
        QTest::newRow("stored before start") << "before start" << "ru" << "Личное";
        QTest::newRow("through the settings") << "settings" << "zh" << "个人";
        QTest::newRow("straight into the store") << "store" << "ru" << "Личное";
        QTest::newRow("a code of no language") << "settings" << "fr" << "Personal";
        // A write that did not commit stays in force for this run.
        QTest::newRow("write that did not commit") << "failing write" << "zh" << "个人";
    }
    void languageFollowsTheStoredChoice()
    {
        QFETCH(QString, how);
        QFETCH(QString, code);
        QFETCH(QString, personal);
        if (how == QLatin1String("before start"))
            QVERIFY(m_defaults->store().setText(QStringLiteral("selectedLanguage"), code));
        AppData data(m_defaults->path());
        QSignalSpy changed(data.settings(), &AppSettings::selectedLanguageChanged);
        if (how == QLatin1String("settings")) {
            data.settings()->setSelectedLanguage(code);
        } else if (how == QLatin1String("store")) {
            QVERIFY(data.defaults().setText(QStringLiteral("selectedLanguage"), code));
        } else if (how == QLatin1String("failing write")) {
            FaultyVfs::failWrites(SQLITE_FULL);
            QVERIFY(!data.defaults().setText(QStringLiteral("selectedLanguage"), code));
        }
        QCOMPARE(changed.size(), how == QLatin1String("before start") ? 0 : 1);
        QCOMPARE(data.settings()->selectedLanguage(), code);
        QCOMPARE(Category::personal().name(), personal);
    }

    // Each engine reaches the owner it was handed, and follows its fresh note store.
    void servesEachEngineItsOwn()
    {
        AppData first(m_defaults->path());
        AppData second(QStringLiteral(":memory:"));
        QQmlEngine firstEngine;
        QQmlEngine secondEngine;
        first.serve(&firstEngine);
        second.serve(&secondEngine);
        const auto seenFirst = seenFrom(firstEngine);
        const auto seenSecond = seenFrom(secondEngine);
        QVERIFY(seenFirst && seenSecond);
        QCOMPARE(seenFirst->property("store").value<NoteStore *>(), first.noteStore());
        QCOMPARE(seenFirst->property("settings").value<AppSettings *>(), first.settings());
        QCOMPARE(seenSecond->property("store").value<NoteStore *>(), second.noteStore());

        first.noteStore()->addNote(QStringLiteral("kept"), QString(), Category::work());
        const NoteStore *before = first.noteStore();
        first.restartNoteStore();
        QVERIFY(first.noteStore() != before);
        QCOMPARE(seenFirst->property("store").value<NoteStore *>(), first.noteStore());
        QCOMPARE(first.noteStore()->noteCount(), 0);
        first.noteStore()->loadNotes();
        QCOMPARE(first.noteStore()->noteCount(), 1); // what was saved is there
    }

    // A job started as another ends (an import handed over while the daily backup ran
    // waits for it so) runs to its own end; and an export right after start, while the list
    // is still loading in the background, writes every note.
    void aJobStartedAsAnotherEndsRuns()
    {
        {
            NoteStore store(m_defaults->store());
            for (int i = 0; i < 3000; ++i)
                store.restoreNote(Note(QStringLiteral("n%1").arg(i), QString(), Category::work()), i);
        }
        AppData data(m_defaults->path());
        data.noteStore()->loadNotesInBackground();
        TransferController *transfer = data.transfer();
        const QString exported = m_defaults->dir() + QStringLiteral("/out.json");
        QVERIFY(transfer->exportTo(QUrl::fromLocalFile(exported)));
        QList<TransferController::Job> ended;
        QMetaObject::Connection next =
            connect(transfer, &TransferController::busyChanged, transfer, [&] {
                if (!transfer->busy() && ended.isEmpty())
                    QVERIFY(transfer->importFrom({ QUrl::fromLocalFile(exported) }));
            });
        connect(transfer, &TransferController::finished, transfer,
                [&](TransferController::Job job, const QString &, bool) { ended.append(job); });
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, 60000);
        disconnect(next);
        QCOMPARE(ended, (QList<TransferController::Job> { TransferController::Job::Export, TransferController::Job::Import }));
        QTRY_VERIFY(!transfer->busy());
        ImportSet set;
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(BackupForm::read(file.readAll(), QStringLiteral("out.json"), set));
        QCOMPARE(set.notes.size(), 3000);
    }

    // The backup settings: stored under keys of their own, checked, and followed by the
    // backups (their folder, how many are kept, whether the daily one is written).
    void backupSettings()
    {
        AppData data(m_defaults->path());
        AppSettings &settings = *data.settings();
        TransferController &transfer = *data.transfer();
        QVERIFY(settings.automaticBackups());
        QCOMPARE(settings.backupFolder(), QString());
        QCOMPARE(settings.backupsKept(), 7);
        QCOMPARE(transfer.backupFolder(), m_defaults->dir() + QStringLiteral("/backups"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not an absolute folder"));
        settings.setBackupFolder(QStringLiteral("relative/place"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("backups cannot be kept"));
        settings.setBackupsKept(0);
        QCOMPARE(settings.backupFolder(), QString());
        QCOMPARE(settings.backupsKept(), 7);

        const QString folder = m_defaults->dir() + QStringLiteral("/elsewhere");
        QSignalSpy moved(&transfer, &TransferController::backupFolderChanged);
        settings.setBackupFolder(folder + QStringLiteral("/"));
        settings.setBackupsKept(2);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(transfer.backupFolder(), folder);
        QCOMPARE(m_defaults->store().text(QStringLiteral("backupsKept")), std::optional<QString>(QStringLiteral("2")));
        QVERIFY(QDir().mkpath(folder));
        for (int day = 1; day <= 3; ++day)
            QVERIFY(QFile(folder + QStringLiteral("/") + Transfer::backupFileName(QDateTime(QDate(2026, 1, day), QTime(9, 0), Qt::UTC)))
                        .open(QIODevice::WriteOnly));
        QVERIFY(transfer.backUpNow());
        QTRY_VERIFY(!transfer.busy());
        QCOMPARE(Transfer::backupsIn(folder).size(), 2);
        QVERIFY(transfer.lastBackup().secsTo(QDateTime::currentDateTimeUtc()) < 3600);

        // Off: starting the daily backups writes none, even with none today.
        settings.setAutomaticBackups(false);
        settings.setBackupFolder(folder + QStringLiteral("/off"));
        transfer.startAutomaticBackups();
        QCoreApplication::processEvents();
        QVERIFY(!transfer.busy());
        QVERIFY(Transfer::backupsIn(folder + QStringLiteral("/off")).isEmpty());
        // On again: the day's backup is due and written.
        settings.setAutomaticBackups(true);
        QTRY_COMPARE(Transfer::backupsIn(folder + QStringLiteral("/off")).size(), 1);
    }

    // An engine nobody serves says so, rather than reaching some other store.
    void unservedEngineFindsNoOwner()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Plovi\nQtObject { property NoteStore store: AppData.noteStore }", QUrl());
        QTest::ignoreMessage(QtCriticalMsg, "no AppData serves this QML engine: the app's data cannot be reached");
        const std::unique_ptr<QObject> seen(component.create());
        QVERIFY(!seen || !seen->property("store").value<NoteStore *>());
    }
};

QTEST_MAIN(TestAppData)
#include "tst_appdata.moc"
