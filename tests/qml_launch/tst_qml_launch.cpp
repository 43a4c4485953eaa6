// Runs every tst_*.qml in this folder: the splash and its timeline, the language choice,
// What's New, and the screenshots of the launch screens. Each file's engine is served an
// AppData of its own on a temporary file of this run, the string tables answer qsTrId(), and
// What's New only ever talks to servers on 127.0.0.1.
#include "appdata.h"
#include "launchtestsupport.h"
#include "localizationtranslator.h"
#include "qmltestsupport.h"
#include "releasenotes.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("PloviTest"));
        QCoreApplication::setApplicationName(QStringLiteral("PloviLaunchTests"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        QCoreApplication::installTranslator(&m_translator);
        // Before any screen exists: no What's New made by these tests asks the real host.
        ReleaseNotes::setBaseUrlForTesting(QUrl(QStringLiteral("http://127.0.0.1:9")));
        qmlRegisterSingletonType<TestSupport>("PloviTest", 1, 0, "TestSupport",
                                              [](QQmlEngine *engine, QJSEngine *) { return new TestSupport(engine); });
        qmlRegisterSingletonType<LaunchTestSupport>("PloviLaunchTest", 1, 0, "LaunchTestSupport",
                                                    [](QQmlEngine *, QJSEngine *) { return new LaunchTestSupport; });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Each test file gets its own engine and its own app data on a fresh defaults file,
        // gone with the engine.
        auto *data = new AppData(m_dir.filePath(QStringLiteral("defaults-%1.sqlite3").arg(++m_files)), engine);
        data->serve(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        // As in the app: a language choice redraws every looked-up text.
        connect(data->settings(), &AppSettings::selectedLanguageChanged, engine, [engine] { engine->retranslate(); });
    }

private:
    QTemporaryDir m_dir;
    LocalizationTranslator m_translator;
    int m_files = 0;
};

QUICK_TEST_MAIN_WITH_SETUP(plovi_qml_launch, Setup)

#include "tst_qml_launch.moc"
