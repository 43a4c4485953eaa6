#include "defaultsstore.h"
#include "localization.h"
#include "localizationtranslator.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Plovi"));
    QGuiApplication::setApplicationName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PLOVI_VERSION));

    LocalizationTranslator translator;
    QCoreApplication::installTranslator(&translator);

    QQmlApplicationEngine engine;
    // The Plovi module lives in the resources at :/Plovi.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Texts are looked up when drawn; a language change redraws every qsTrId() binding.
    QObject::connect(&DefaultsStore::standard(), &DefaultsStore::valueChanged, &engine, [&engine](const QString &key) {
        if (key == QLatin1String(Localization::languageKey))
            engine.retranslate();
    });
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Plovi/Main.qml")));
    return app.exec();
}
