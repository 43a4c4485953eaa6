#include "defaultsstore.h"
#include "framepacing.h"
#include "localization.h"
#include "localizationtranslator.h"
#include "singleinstance.h"
#include "windowgeometry.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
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
    // Before the first window: where no display paces the frames (Xvfb, VNC), animations
    // follow the wall clock rather than running fast.
    FramePacing::apply();

    // One copy per data folder: decided before anything opens the store. A second start
    // hands over to the running copy and quits. Where the lock cannot be made the app runs
    // anyway; the store reports on its own that changes cannot be kept.
    SingleInstance instance(QFileInfo(DefaultsStore::defaultPath()).absolutePath());
    if (instance.start() == SingleInstance::Outcome::HandedOver)
        return 0;

    LocalizationTranslator translator;
    QCoreApplication::installTranslator(&translator);

    // The window's place between runs; made before the engine so it outlives the window.
    QSettings settings;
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
    // The window opens where it was last closed, at the size it had.
    engine.setInitialProperties(WindowGeometry::initialProperties(settings));
    engine.load(QUrl(QStringLiteral("qrc:/Plovi/Main.qml")));
    const QList<QObject *> roots = engine.rootObjects();
    if (auto *window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first()))
        WindowGeometry::saveOnClose(window, &settings);
    // Tells a watching test (or a troubleshooter) that the window exists and requests are served.
    if (!engine.rootObjects().isEmpty())
        qCDebug(lcInstance, "window up");
    return app.exec();
}
