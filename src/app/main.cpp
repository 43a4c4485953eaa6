#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Plovi"));
    QGuiApplication::setApplicationName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PLOVI_VERSION));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Plovi/Main.qml")));
    return app.exec();
}
