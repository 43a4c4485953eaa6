#include "defaultsstore.h"
#include "localization.h"
#include "localizationtranslator.h"
#include "singleinstance.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

// Brings the app's window to the front when a second start asked for it.
void bringToFront(const QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else if (!window->isVisible())
        window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Plovi"));
    QGuiApplication::setApplicationName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PLOVI_VERSION));
    // The desktop matches the window to its menu entry (org.plovi.Notes.desktop) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(PLOVI_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" PLOVI_APP_ID ".svg")));

    // One copy per data folder: decided before anything opens the store. A second start
    // hands over to the running copy and quits. Where the lock cannot be made the app runs
    // anyway; the store reports on its own that changes cannot be kept.
    SingleInstance instance(QFileInfo(DefaultsStore::defaultPath()).absolutePath());
    if (instance.start() == SingleInstance::Outcome::HandedOver)
        return 0;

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
    QObject::connect(&instance, &SingleInstance::activationRequested, &engine, [&engine] { bringToFront(engine); });
    engine.load(QUrl(QStringLiteral("qrc:/Plovi/Main.qml")));
    // Tells a watching test (or a troubleshooter) that the window exists and requests are served.
    if (!engine.rootObjects().isEmpty())
        qCDebug(lcInstance, "window up");
    return app.exec();
}
