// Runs every tst_*.qml in this folder. Each file's engine is served an AppData of its own on
// a temporary file made for this run, the string tables answer qsTrId(), and the Plovi
// module is linked in.
#include "appdata.h"
#include "localizationtranslator.h"
#include "faultinjection.h"
#include "fakedesktop.h"
#include "qmltestsupport.h"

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
        QCoreApplication::setApplicationName(QStringLiteral("PloviQmlTests"));
        QCoreApplication::installTranslator(&m_translator);
        // Before any settings file is opened, so tests can make its writes fail.
        FaultyVfs::install();
        qmlRegisterSingletonType<TestSupport>("PloviTest", 1, 0, "TestSupport",
                                              [](QQmlEngine *engine, QJSEngine *) { return new TestSupport(engine); });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Each test file gets its own engine and its own app data on a fresh defaults file,
        // gone with the engine.
        auto *data = new AppData(m_dir.filePath(QStringLiteral("defaults-%1.sqlite3").arg(++m_files)), engine);
        // A desktop that asks for nothing, whatever the machine's own desktop says.
        data->desktop().setSource(std::make_unique<FakeDesktop>());
        data->serve(engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
    }

private:
    QTemporaryDir m_dir;
    LocalizationTranslator m_translator;
    int m_files = 0;
};

QUICK_TEST_MAIN_WITH_SETUP(plovi_qml, Setup)

#include "tst_qml.moc"
