#include "appdata.h"
#include "commandline.h"
#include "defaultsstore.h"
#include "framepacing.h"
#include "localizationtranslator.h"
#include "quitguard.h"
#include "quitsignals.h"
#include "singleinstance.h"
#include "windowgeometry.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>

#include <csignal>
#include <memory>

#include <sys/stat.h>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

Q_LOGGING_CATEGORY(lcShell, "plovi.shell", QtInfoMsg)

QQuickWindow *mainWindow(const QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

// Brings the app's window to the front when a second start asked for it.
void bringToFront(QQuickWindow *window)
{
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized)
        window->showNormal();
    else if (!window->isVisible())
        window->show();
    window->raise();
    window->requestActivate();
}

// Qt Quick draws with OpenGL here by default, and aborts the process when it cannot make an
// OpenGL context (no driver, a remote display, QT_XCB_GL_INTEGRATION=none). Where making
// one fails, the software renderer draws every screen instead; the screens switch their
// effects off under it. A renderer chosen through the environment is left alone.
void chooseRenderer()
{
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (surface.isValid() && context.create() && context.makeCurrent(&surface)) {
        context.doneCurrent();
        return;
    }
    qCInfo(lcShell, "no OpenGL context can be made here; drawing with the software renderer");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

const char *graphicsApiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "OpenGL";
    case QSGRendererInterface::Vulkan:
        return "Vulkan";
    default:
        return "other";
    }
}

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// SIGTERM, SIGINT and SIGHUP quit as the window's close button does: what is not saved is
// saved first, and where that fails the window stays and asks. The same signal again while
// it asks quits without those changes: whoever sent it insists, and was told on the first.
void quitOnSignal(int signalNumber, QQuickWindow *window)
{
    qCInfo(lcShell, "%s received: quitting", signalName(signalNumber));
    if (!window) {
        QCoreApplication::quit();
        return;
    }
    if (window->property("isAskingToQuit").toBool() && QuitGuard::unsavedStore(window)) {
        qCWarning(lcShell, "%s again: quitting without the changes that could not be saved", signalName(signalNumber));
        window->setProperty("quitsWithoutSaving", true);
    }
    if (window->close()) {
        QCoreApplication::quit();
        return;
    }
    if (window->property("isAskingToQuit").toBool()) {
        const NoteStore *store = QuitGuard::unsavedStore(window);
        qCWarning(lcShell,
                  "not quitting yet: some changes could not be saved (%s). The window asks whether to quit "
                  "without them; %s again quits without them.",
                  QuitGuard::problemText(store ? store->storageProblem() : NoteStore::StorageProblem::DiskError),
                  signalName(signalNumber));
        bringToFront(window);
    }
}

// Gives an existing file its owner's access only, as new ones get from the umask.
void makePrivate(const QString &path)
{
    if (QFileInfo::exists(path) && !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner))
        qCWarning(lcShell, "cannot make \"%s\" private to its owner", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    // Notes are private: every folder and file the app makes (the data folder, the store and
    // its journal files, the lock, the settings file) is its user's alone, whatever umask it
    // was started with.
    ::umask(::umask(077) | 077);

    // --export, --import, --help, --version: no window, and no display needed.
    if (CommandLine::wanted(argc, argv))
        return CommandLine::run(argc, argv);

    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Plovi"));
    QGuiApplication::setApplicationName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Plovi.Notes"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PLOVI_VERSION));
    // The desktop matches the window to its menu entry (org.plovi.Notes.desktop) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(PLOVI_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/" PLOVI_APP_ID ".svg")));
    // From here on a signal to quit waits for the event loop instead of ending the process.
    QuitSignals quitSignals;
    // Before the first window: where no display paces the frames (Xvfb, VNC), animations
    // follow the wall clock rather than running fast.
    FramePacing::apply();
    chooseRenderer();

    // One copy per data folder: decided before anything opens the store. A second start
    // hands over to the running copy and quits. Where the lock cannot be made the app runs
    // anyway; the store reports on its own that changes cannot be kept.
    SingleInstance instance(QFileInfo(DefaultsStore::defaultPath()).absolutePath());
    switch (instance.start()) {
    case SingleInstance::Outcome::HandedOver:
        return 0;
    case SingleInstance::Outcome::Refused:
        qCCritical(lcInstance, "not starting: %s", qPrintable(instance.refusal()));
        return 2;
    case SingleInstance::Outcome::Primary:
    case SingleInstance::Outcome::Unlocked:
        break;
    }

    LocalizationTranslator translator;
    QCoreApplication::installTranslator(&translator);

    // The app's data: the store (opened only now that this copy is the one), the notes on it,
    // and the settings, which set the language. Made before the engine so it outlives it.
    AppData appData(DefaultsStore::defaultPath());

    // The window's place between runs; made before the engine so it outlives the window.
    // A settings file made before under a looser umask is tightened.
    QSettings settings;
    makePrivate(settings.fileName());
    QQmlApplicationEngine engine;
    // The Plovi module lives in the resources at :/Plovi.
    engine.addImportPath(QStringLiteral("qrc:/"));
    appData.serve(&engine);
    // Texts are looked up when drawn; a language change redraws every qsTrId() binding.
    QObject::connect(appData.settings(), &AppSettings::selectedLanguageChanged, &engine,
                     [&engine] { engine.retranslate(); });
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
                     Qt::QueuedConnection);
    QObject::connect(&instance, &SingleInstance::activationRequested, &engine,
                     [&engine] { bringToFront(mainWindow(engine)); });
    // `plovi-notes --import` while this copy runs: imported here, and the window shows what
    // came of it. One that comes while another job runs waits for it.
    QObject::connect(&instance, &SingleInstance::importRequested, &engine, [&engine, &appData](const QStringList &paths) {
        bringToFront(mainWindow(engine));
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        TransferController *transfer = appData.transfer();
        if (transfer->importFrom(urls))
            return;
        auto pending = std::make_shared<QMetaObject::Connection>();
        *pending = QObject::connect(transfer, &TransferController::busyChanged, transfer, [transfer, urls, pending] {
            if (!transfer->busy() && transfer->importFrom(urls))
                QObject::disconnect(*pending);
        });
    });
    QObject::connect(&quitSignals, &QuitSignals::received, &engine,
                     [&engine](int signalNumber) { quitOnSignal(signalNumber, mainWindow(engine)); });
    // The window opens where it was last closed, at the size it had; the first time at its
    // own size, fitted to the screen and centred.
    engine.setInitialProperties(WindowGeometry::initialProperties(settings, WindowGeometry::defaultSize));
    engine.load(QUrl(QStringLiteral("qrc:/Plovi/Main.qml")));
    QQuickWindow *window = mainWindow(engine);
    if (window) {
        WindowGeometry::saveOnClose(window, &settings);
        // Tells a watching test (or a troubleshooter) that the window exists and requests are
        // served, and then that it has drawn, and with what.
        qCDebug(lcInstance, "window up");
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [window] {
                qCDebug(lcInstance, "first frame drawn (%s renderer)",
                        graphicsApiName(window->rendererInterface()->graphicsApi()));
            },
            Qt::ConnectionType(Qt::AutoConnection | Qt::SingleShotConnection));
    }
    const int code = app.exec();

    // The stores tried once more as the app quit; whatever is still unsaved is lost now.
    // That is a failure, also when the user chose it: say so, and end with a failure code.
    if (const NoteStore *store = QuitGuard::unsavedStore(window)) {
        qCWarning(lcShell, "quit with changes that could not be saved (%s); they are lost",
                  QuitGuard::problemText(store->storageProblem()));
        return code != 0 ? code : 1;
    }
    return code;
}
