// What a screen reader is told on the AT-SPI bus, the way Orca hears it: each change that
// takes no focus (a count after a search, "Note deleted", a storage notice, the outcome of
// Undo, Recover and What's New, the announcements of Recently Deleted and Earlier Versions)
// must reach the bus as a notification that starts showing, with the message as its name.
// Orca 43 reads such a notification out and leaves the focus where it is; it reads no other
// kind of object that merely appears or renames itself away from the focus.
//
// The program runs twice. Started plainly, it is the supervisor: it starts an X server, a
// session bus, an accessibility bus with the AT-SPI registry on it, tells the session bus
// where that is (the org.a11y.Bus service a desktop has, saying a screen reader runs),
// registers for the events Orca registers for, runs itself again on them as the test proper,
// and ends them all, however the test ends. The second run shows the real screens in a
// window on that X server; Qt's AT-SPI bridge finds the accessibility bus the way it does on
// a desktop, and the test listens there for what the bridge sends. (Qt 6.4's bridge stays
// off when the bus is named by AT_SPI_BUS_ADDRESS alone: it turns itself on before it
// listens for that.)
#include "appdata.h"
#include "localizationtranslator.h"
#include "faultinjection.h"
#include "note.h"
#include "notestore.h"
#include "qmltestsupport.h"
#include "releasenotes.h"
#include "releaseserver.h"

#include <QAccessible>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <csignal>
#include <memory>

#include <sys/prctl.h>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

// Set in the second run's environment: that it is the test, and the accessibility bus.
constexpr char childVariable[] = "PLOVI_ATSPI_TEST";
constexpr char busVariable[] = "PLOVI_ATSPI_BUS";
// What was missing to start the bus, for the second run to skip with.
constexpr char missingVariable[] = "PLOVI_ATSPI_MISSING";
constexpr char registryService[] = "org.a11y.atspi.Registry";
constexpr int startLimitMs = 60000;

// ---------------------------------------------------------------------------------------
// The supervisor

// A helper program that dies with the supervisor even when that is killed, and is ended
// when it goes out of scope.
class Service
{
public:
    Service(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessEnvironment(env);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
    }
    ~Service()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The first line the program writes to its standard output, once it has written it;
    // empty when it ends or takes longer than the limit.
    QString firstLine()
    {
        QDeadlineTimer deadline(startLimitMs);
        while (!m_out.contains('\n') && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            m_out += m_process.readAllStandardOutput();
        }
        return m_out.contains('\n') ? QString::fromLocal8Bit(m_out.left(m_out.indexOf('\n')).trimmed()) : QString();
    }

    QProcess &process() { return m_process; }
    QByteArray log()
    {
        m_out += m_process.readAllStandardOutput();
        return m_out + m_process.readAllStandardError();
    }

private:
    QProcess m_process;
    QByteArray m_out;
};

QString registryProgram()
{
    for (const char *path : { "/usr/libexec/at-spi2-registryd", "/usr/lib/at-spi2-core/at-spi2-registryd",
                              "/usr/lib/at-spi2/at-spi2-registryd" }) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QString::fromLatin1(path);
    }
    return QStandardPaths::findExecutable(QStringLiteral("at-spi2-registryd"));
}

// A bus of the given kind that listens only in `dir` and starts nothing by itself: the
// registry on the accessibility bus is the one started here.
QString writeBusConfig(const QString &dir, const QString &type)
{
    const QString path = dir + QStringLiteral("/%1.conf").arg(type);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig>\n"
                       "  <type>%2</type>\n"
                       "  <listen>unix:dir=%1</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "  </policy>\n"
                       "  <limit name=\"max_replies_per_connection\">50000</limit>\n"
                       "  <limit name=\"max_match_rules_per_connection\">50000</limit>\n"
                       "</busconfig>\n")
                       .arg(dir, type)
                       .toUtf8());
    return path;
}

} // namespace

// What a desktop's session bus offers as org.a11y.Bus at /org/a11y/bus: where the
// accessibility bus is, and that a screen reader is on.
class A11yBusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")

public:
    A11yBusAdaptor(QObject *parent, const QString &address) : QDBusAbstractAdaptor(parent), m_address(address) { }

public slots:
    QString GetAddress() const { return m_address; }

private:
    QString m_address;
};

class A11yStatusAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ isEnabled)

public:
    explicit A11yStatusAdaptor(QObject *parent) : QDBusAbstractAdaptor(parent) { }
    bool isEnabled() const { return true; }
};

namespace {

int supervise(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    // Nothing of the desktop this runs on: no session bus, no screen reader's settings.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.path() + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));

    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString registry = registryProgram();
    QStringList missing;
    if (xvfb.isEmpty())
        missing << QStringLiteral("Xvfb (package xvfb)");
    if (daemon.isEmpty())
        missing << QStringLiteral("dbus-daemon (package dbus-daemon)");
    if (registry.isEmpty())
        missing << QStringLiteral("at-spi2-registryd (package at-spi2-core)");

    std::unique_ptr<Service> x, session, bus, registryd;
    QDBusConnection listener(QString{});
    QDBusConnection desktop(QString{});
    QObject busObject;
    if (missing.isEmpty()) {
        // -displayfd 1: the server picks a free display and writes its number.
        x = std::make_unique<Service>(xvfb, QStringList { "-displayfd", "1", "-screen", "0", "1024x900x24",
                                                          "-nolisten", "tcp" },
                                      env);
        const QString display = x->firstLine();
        if (display.isEmpty())
            missing << QStringLiteral("an X server (Xvfb did not start: %1)").arg(QString::fromLocal8Bit(x->log()));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    }
    if (missing.isEmpty()) {
        const auto startBus = [&](std::unique_ptr<Service> &service, const QString &type) {
            service = std::make_unique<Service>(daemon, QStringList { "--nofork", "--print-address=1",
                                                                      "--config-file=" + writeBusConfig(dir.path(), type) },
                                                env);
            const QString address = service->firstLine();
            if (address.isEmpty())
                missing << QStringLiteral("a %1 bus (dbus-daemon did not start: %2)")
                                   .arg(type, QString::fromLocal8Bit(service->log()));
            return address;
        };
        env.insert(QString::fromLatin1(busVariable), startBus(bus, QStringLiteral("accessibility")));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), startBus(session, QStringLiteral("session")));
    }
    if (missing.isEmpty()) {
        desktop = QDBusConnection::connectToBus(env.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")),
                                                QStringLiteral("plovi-desktop"));
        new A11yBusAdaptor(&busObject, env.value(QString::fromLatin1(busVariable)));
        new A11yStatusAdaptor(&busObject);
        if (!desktop.registerObject(QStringLiteral("/org/a11y/bus"), &busObject, QDBusConnection::ExportAdaptors)
            || !desktop.registerService(QStringLiteral("org.a11y.Bus")))
            missing << QStringLiteral("the org.a11y.Bus service (%1)").arg(desktop.lastError().message());
    }
    if (missing.isEmpty()) {
        QProcessEnvironment registryEnv = env;
        registryEnv.insert(QStringLiteral("AT_SPI_BUS_ADDRESS"), env.value(QString::fromLatin1(busVariable)));
        registryd = std::make_unique<Service>(registry, QStringList(), registryEnv);
        listener = QDBusConnection::connectToBus(env.value(QString::fromLatin1(busVariable)),
                                                 QStringLiteral("plovi-supervisor"));
        const QString name = QString::fromLatin1(registryService);
        QDeadlineTimer deadline(startLimitMs);
        while (listener.isConnected() && !listener.interface()->isServiceRegistered(name) && !deadline.hasExpired()
               && registryd->process().state() != QProcess::NotRunning)
            registryd->process().waitForReadyRead(100);
        if (!listener.isConnected() || !listener.interface()->isServiceRegistered(name))
            missing << QStringLiteral("the AT-SPI registry (it did not start: %1)")
                               .arg(QString::fromLocal8Bit(registryd->log()));
    }
    // What Orca registers for to hear notifications appear and the focus move. Qt's bridge
    // sends only the kinds of event someone registered for; these registrations last while
    // this connection does, the whole run.
    for (const QString event : { QStringLiteral("object:state-changed:showing"),
                                 QStringLiteral("object:state-changed:focused") }) {
        if (!missing.isEmpty())
            break;
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(registryService),
                                                           QStringLiteral("/org/a11y/atspi/registry"),
                                                           QString::fromLatin1(registryService),
                                                           QStringLiteral("RegisterEvent"));
        call << event << QStringList() << QString();
        const QDBusMessage reply = listener.call(call, QDBus::Block, startLimitMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            missing << QStringLiteral("a registration with the AT-SPI registry (%1)").arg(reply.errorMessage());
    }
    if (!missing.isEmpty()) {
        env.insert(QString::fromLatin1(missingVariable), missing.join(QStringLiteral(", ")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Drawn in software: the test is about what is said, not about how it is drawn.
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    }
    env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), QStringLiteral("Basic"));

    // Run with an event loop: the session bus service answers the test's bridge meanwhile.
    QProcess test;
    test.setProcessEnvironment(env);
    test.setProcessChannelMode(QProcess::ForwardedChannels);
    test.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    QEventLoop loop;
    QObject::connect(&test, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&test, &QProcess::errorOccurred, &loop, [&] {
        if (test.state() == QProcess::NotRunning)
            loop.quit();
    });
    test.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    if (test.state() != QProcess::NotRunning)
        loop.exec();
    const int code = test.exitStatus() == QProcess::NormalExit ? test.exitCode() : 1;
    if (code != 0 && missing.isEmpty()) {
        qWarning().noquote() << "AT-SPI registry said:" << QString::fromLocal8Bit(registryd->log());
        if (test.exitStatus() != QProcess::NormalExit)
            qWarning() << "the test ended abnormally:" << test.error();
    }
    return code;
}

// ---------------------------------------------------------------------------------------
// The test proper

// An object that started or stopped showing (or took the focus), as the bus told it, with
// what the bridge answers about it.
struct Shown
{
    QString service;
    QString path;
    bool showing = false;
    bool focused = false;
    QString role;
    QString name;
    QString description;
    bool answered = false;
    // Why a question got no answer.
    QString error;
};

} // namespace

// Listens on the accessibility bus for objects that start or stop showing, and asks the
// sender about each one. Every question is asked without blocking: the sender is this very
// process, which answers while the test waits.
class Listener : public QObject
{
    Q_OBJECT

public:
    explicit Listener(const QDBusConnection &bus) : m_bus(bus)
    {
        m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                      QStringLiteral("StateChanged"), this, SLOT(stateChanged(QDBusMessage)));
    }

    QList<Shown> seen;

    // Every notification seen to start showing from `from` on, and how many other objects
    // that started showing could not be asked (gone already).
    QString describe(qsizetype from = 0) const
    {
        QStringList lines;
        int gone = 0;
        for (qsizetype i = from; i < seen.size(); ++i) {
            const Shown &s = seen.at(i);
            if (s.showing && !s.error.isEmpty())
                ++gone;
            else if (s.showing && s.role == QLatin1String("notification"))
                lines << QStringLiteral("\"%1\" [%2]%3").arg(s.name, s.description,
                                                           s.answered ? QString() : QStringLiteral(" (no answer yet)"));
        }
        if (gone)
            lines << QStringLiteral("%1 objects gone before they were asked").arg(gone);
        return lines.isEmpty() ? QStringLiteral("(no notification showed)") : lines.join(QStringLiteral("; "));
    }

    // Where the last focus change from `from` on is in what was seen, or -1.
    qsizetype lastFocus(qsizetype from) const
    {
        for (qsizetype i = seen.size() - 1; i >= from; --i) {
            if (seen.at(i).focused)
                return i;
        }
        return -1;
    }

    // Where the first focus change from `from` on to an object described by `text` is in what
    // was seen, or -1: a result said with the control that takes the focus for it.
    qsizetype focusDescribedBy(const QString &text, qsizetype from) const
    {
        for (qsizetype i = from; i < seen.size(); ++i) {
            const Shown &s = seen.at(i);
            if (s.answered && s.focused && s.description == text)
                return i;
        }
        return -1;
    }

    // Where the first notification from `from` on that started showing with this name is in
    // what was seen, or -1.
    qsizetype notification(const QString &name, qsizetype from) const
    {
        for (qsizetype i = from; i < seen.size(); ++i) {
            const Shown &s = seen.at(i);
            if (s.answered && s.showing && s.role == QLatin1String("notification") && s.name == name)
                return i;
        }
        return -1;
    }

private slots:
    void stateChanged(const QDBusMessage &message)
    {
        const QVariantList args = message.arguments();
        if (args.size() < 2)
            return;
        if (args.at(0).toString() == QLatin1String("focused") && args.at(1).toInt() == 1) {
            // A reader says the focused object's name and description: ask for the latter.
            const qsizetype index = seen.size();
            seen.append({ message.service(), message.path(), false, true });
            ask(index, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                { QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Description") },
                [](Shown &s, const QDBusMessage &reply) {
                    s.description = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
                });
            return;
        }
        if (args.at(0).toString() != QLatin1String("showing"))
            return;
        const qsizetype index = seen.size();
        seen.append({ message.service(), message.path(), args.at(1).toInt() == 1 });
        if (!seen.last().showing) {
            seen.last().answered = true;
            return;
        }
        // Its role first; what it says only for a notification, as Orca does.
        ask(index, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"), {},
            [this, index](Shown &s, const QDBusMessage &reply) {
                s.role = reply.arguments().value(0).toString();
                if (s.role != QLatin1String("notification"))
                    return;
                for (const QString property : { QStringLiteral("Name"), QStringLiteral("Description") }) {
                    ask(index, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                        { QStringLiteral("org.a11y.atspi.Accessible"), property },
                        [property](Shown &s, const QDBusMessage &reply) {
                            const QString value = reply.arguments().value(0).value<QDBusVariant>().variant().toString();
                            (property == QLatin1String("Name") ? s.name : s.description) = value;
                        });
                }
            });
    }

private:
    void ask(qsizetype index, const QString &interface, const QString &method, const QVariantList &args,
             std::function<void(Shown &, const QDBusMessage &)> take)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(seen.at(index).service, seen.at(index).path, interface, method);
        call.setArguments(args);
        ++m_pending[index];
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, index, take](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            Shown &s = seen[index];
            if (!w->isError())
                take(s, w->reply());
            else
                s.error = w->error().message();
            s.answered = --m_pending[index] == 0;
        });
    }

    QDBusConnection m_bus;
    QHash<qsizetype, int> m_pending;
};

namespace {

// Every object under `iface`, shown or not, as (role, name, invisible).
void collectAll(QAccessibleInterface *iface, QList<std::tuple<QAccessible::Role, QString, bool>> &out, int depth = 0)
{
    if (!iface || !iface->isValid() || depth > 64)
        return;
    out.append({ iface->role(), iface->text(QAccessible::Name), bool(iface->state().invisible) });
    for (int i = 0; i < iface->childCount(); ++i)
        collectAll(iface->child(i), out, depth + 1);
}

} // namespace

class tst_Atspi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void changesAreAnnounced_data();
    void changesAreAnnounced();
    void hiddenNoticesLeaveTheTree_data();
    void hiddenNoticesLeaveTheTree();

private:
    bool show(const QString &screen);
    QAccessibleInterface *find(QAccessible::Role role, const QString &name) const;
    bool press(QAccessible::Role role, const QString &name, const QString &action);
    NoteStore *store() const;
    QObject *named(const char *objectName) const;

    QTemporaryDir m_dir;
    LocalizationTranslator m_translator;
    std::unique_ptr<Listener> m_listener;
    std::unique_ptr<ReleaseServer> m_releases;
    std::unique_ptr<AppData> m_data;
    std::unique_ptr<QQuickView> m_view;
    int m_files = 0;
};

void tst_Atspi::initTestCase()
{
    if (qEnvironmentVariableIsSet(missingVariable))
        QSKIP(qPrintable(QStringLiteral("No AT-SPI bus to listen on; missing: %1. scripts/setup installs them.")
                                 .arg(qEnvironmentVariable(missingVariable))));
    QVERIFY(m_dir.isValid());
    QCoreApplication::installTranslator(&m_translator);
    FaultyVfs::install();
    const QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable(busVariable),
                                                              QStringLiteral("plovi-listener"));
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    m_listener = std::make_unique<Listener>(bus);
    // Qt's bridge turns itself on once it has asked the session bus where the accessibility
    // bus is: wait for that, or the first screen's events would go nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 60000);
    m_releases = std::make_unique<ReleaseServer>();
    QVERIFY(m_releases->isListening());
    ReleaseNotes::setBaseUrlForTesting(m_releases->baseUrl());
}

void tst_Atspi::cleanupTestCase()
{
    m_view.reset();
    m_data.reset();
}

void tst_Atspi::init()
{
    m_data = std::make_unique<AppData>(m_dir.filePath(QStringLiteral("defaults-%1.sqlite3").arg(++m_files)));
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    m_data->serve(m_view->engine());
    TestSupport support(m_view->engine());
    support.resetDefaults(false);
    support.storeSampleNotes();
}

void tst_Atspi::cleanup()
{
    FaultyVfs::failWrites(SQLITE_OK);
    m_view.reset();
    m_data.reset();
}

bool tst_Atspi::show(const QString &screen)
{
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(390, 844);
    m_view->setSource(QUrl(QStringLiteral("qrc:/Plovi/%1.qml").arg(screen)));
    if (m_view->status() != QQuickView::Ready) {
        qWarning() << m_view->errors();
        return false;
    }
    m_view->show();
    return QTest::qWaitForWindowExposed(m_view.get());
}

QAccessibleInterface *tst_Atspi::find(QAccessible::Role role, const QString &name) const
{
    // The last shown one: a sheet comes after the home screen it covers.
    QAccessibleInterface *found = nullptr;
    std::function<void(QAccessibleInterface *, int)> walk = [&](QAccessibleInterface *iface, int depth) {
        if (!iface || !iface->isValid() || depth > 64 || iface->state().invisible)
            return;
        if (iface->role() == role && iface->text(QAccessible::Name) == name)
            found = iface;
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), depth + 1);
    };
    walk(QAccessible::queryAccessibleInterface(m_view.get()), 0);
    return found;
}

bool tst_Atspi::press(QAccessible::Role role, const QString &name, const QString &action)
{
    QAccessibleInterface *target = find(role, name);
    if (!target || !target->actionInterface() || !target->actionInterface()->actionNames().contains(action))
        return false;
    target->actionInterface()->doAction(action);
    return true;
}

NoteStore *tst_Atspi::store() const
{
    return QQmlProperty::read(m_view->rootObject(), QStringLiteral("noteStore")).value<NoteStore *>();
}

QObject *tst_Atspi::named(const char *objectName) const
{
    return m_view->rootObject()->findChild<QObject *>(QString::fromLatin1(objectName));
}

// Presses the shown object with this role and name once it is there (pressing is not
// repeated: a wait repeats what it waits for).
#define PRESS(role, name) ACT(role, name, QAccessibleActionInterface::pressAction())
// The same with one of its other actions (a note card's "Delete").
#define ACT(role, name, action)                                                                               \
    do {                                                                                                      \
        QTRY_VERIFY2(find(role, name), qPrintable(name));                                                     \
        QVERIFY(press(role, name, action));                                                                   \
    } while (false)

void tst_Atspi::changesAreAnnounced_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("action");
    // The notification's name, and its description when it has one to say.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The action moves the focus too: the notification must come after that, or a screen
    // reader cuts it short to say where the focus went.
    QTest::addColumn<bool>("afterFocus");

    QTest::newRow("search settles") << "" << "ContentView" << "en" << "search Groc" << "1 note" << "" << false;
    QTest::newRow("search, Russian") << "" << "ContentView" << "ru" << "search zzz" << "0 заметок" << "" << false;
    QTest::newRow("chip chosen") << "" << "ContentView" << "en" << "chip Work" << "2 notes" << "" << false;
    QTest::newRow("delete") << "" << "ContentView" << "en" << "delete Roadmap" << "Note deleted"
                            << "Press Ctrl+Z to undo" << true;
    QTest::newRow("delete, Chinese") << "" << "ContentView" << "zh" << "delete Roadmap" << "笔记已删除"
                                     << "按 Ctrl+Z 撤销" << true;
    QTest::newRow("second delete") << "" << "ContentView" << "en" << "delete Roadmap, then Budget"
                                   << "Note deleted" << "Press Ctrl+Z to undo" << false;
    QTest::newRow("undo") << "" << "ContentView" << "en" << "delete Roadmap, then undo" << "Note restored" << "" << true;
    QTest::newRow("storage notice") << "" << "ContentView" << "en" << "save to a full disk"
                                    << "Couldn't save your changes: the disk is full. They are kept and will be "
                                       "saved when possible."
                                    << "" << false;
    QTest::newRow("unreadable notes at start") << "damaged notes" << "ContentView" << "en" << ""
                                               << "Some saved notes couldn't be read. A copy of them is kept."
                                               << "" << false;
    QTest::newRow("recover") << "damaged notes" << "ContentView" << "en" << "recover"
                             << "Recovered notes: 2, categories: 0. Couldn't be read: 1." << "" << false;
    QTest::newRow("recently deleted opens") << "" << "ContentView" << "en" << "open recently deleted"
                                            << "1 deleted note" << "" << false;
    QTest::newRow("deleted note restored") << "" << "ContentView" << "en" << "open recently deleted, then restore"
                                           << "Note restored" << "" << true;
    QTest::newRow("version restored") << "" << "ContentView" << "en" << "restore an earlier version"
                                      << "Version restored" << "" << true;
    QTest::newRow("what's new, notes") << "release notes" << "WhatsNewView" << "en" << "" << "Faster search."
                                       << "" << false;
    QTest::newRow("what's new, none") << "no release notes" << "WhatsNewView" << "en" << ""
                                      << "No release notes found for version 1.0." << "" << false;
}

void tst_Atspi::changesAreAnnounced()
{
    QFETCH(QString, before);
    QFETCH(QString, screen);
    QFETCH(QString, language);
    QFETCH(QString, action);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, afterFocus);

    TestSupport support(m_view->engine());
    support.setLanguage(language);
    if (before == QLatin1String("damaged notes")) {
        // Two readable notes and one without a category.
        support.storeRaw(QStringLiteral("notes"), 0,
                         QStringLiteral(R"([{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"one","content":"1","category":{"work":{}}},)"
                                        R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3302","title":"no category","content":""},)"
                                        R"({"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3303","title":"three","content":"3","category":{"ideas":{}}}])"));
    } else if (before.endsWith(QLatin1String("release notes"))) {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
        m_releases->setAnswer(before == QLatin1String("release notes")
                                      ? R"([{"tag_name":"0.9","body":"old"},{"tag_name":"1.0","body":"Faster search."}])"
                                      : R"([{"tag_name":"0.9","body":"old"}])");
    }
    const qsizetype from = m_listener->seen.size();
    QVERIFY(show(screen));
    QQuickItem *home = m_view->rootObject();

    if (action.startsWith(QLatin1String("search "))) {
        home->setProperty("searchQuery", action.mid(7));
    } else if (action.startsWith(QLatin1String("chip "))) {
        PRESS(QAccessible::RadioButton, action.mid(5));
    } else if (action.startsWith(QLatin1String("delete "))) {
        ACT(QAccessible::Button, QStringLiteral("Roadmap"), qtTrId("delete"));
        if (action.endsWith(QLatin1String("then Budget"))) {
            // The second delete comes while the first one's notice shows still.
            QTRY_VERIFY2_WITH_TIMEOUT(m_listener->notification(name, from) >= 0, qPrintable(m_listener->describe(from)),
                                      20000);
            const qsizetype second = m_listener->seen.size();
            ACT(QAccessible::Button, QStringLiteral("Budget"), qtTrId("delete"));
            QTRY_VERIFY2_WITH_TIMEOUT(m_listener->notification(name, second) >= 0,
                                      qPrintable(m_listener->describe(second)), 20000);
        } else if (action.endsWith(QLatin1String("then undo"))) {
            PRESS(QAccessible::Button, qtTrId("undo"));
            QTRY_COMPARE(store()->noteCount(), 4);
        }
    } else if (action == QLatin1String("save to a full disk")) {
        FaultyVfs::failWrites(SQLITE_FULL);
        QTRY_VERIFY(store());
        store()->addNote(QStringLiteral("Kept"), QStringLiteral("in memory"), Category::work());
    } else if (action == QLatin1String("recover")) {
        PRESS(QAccessible::Button, qtTrId("recover"));
    } else if (action.startsWith(QLatin1String("open recently deleted"))) {
        QTRY_VERIFY(store());
        QVERIFY(store()->deleteNoteWithId(store()->notes().first().id));
        home->setProperty("isShowingRecentlyDeleted", true);
        if (action.endsWith(QLatin1String("then restore"))) {
            // As a user would: once the screen has said what it holds.
            QTRY_VERIFY2_WITH_TIMEOUT(m_listener->notification(QStringLiteral("1 deleted note"), from) >= 0,
                                      qPrintable(m_listener->describe(from)), 20000);
            PRESS(QAccessible::Button, qtTrId("restore_note_named").arg(QStringLiteral("Groceries")));
            QTRY_COMPARE(store()->noteCount(), 4);
        }
    } else if (action == QLatin1String("restore an earlier version")) {
        QTRY_VERIFY(store() && store()->noteCount() == 4);
        const Note first = store()->notes().first();
        store()->updateNote(first.id, QStringLiteral("Shopping"), QStringLiteral("Bread"), first.category);
        home->setProperty("selectedNote", QVariant::fromValue(store()->notes().first()));
        home->setProperty("isShowingVersions", true);
        PRESS(QAccessible::Button, qtTrId("restore_this_version"));
    }

    if (action == QLatin1String("recover")) {
        // The result takes the focus (its Dismiss button, described by the result): a reader
        // says it as the focus lands there.
        QTRY_VERIFY2_WITH_TIMEOUT(m_listener->focusDescribedBy(name, from) >= 0, qPrintable(m_listener->describe(from)),
                                  20000);
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(m_listener->notification(name, from) >= 0, qPrintable(m_listener->describe(from)), 20000);
    const qsizetype said = m_listener->notification(name, from);
    QCOMPARE(m_listener->seen.at(said).description, description);
    if (afterFocus) {
        QTRY_VERIFY2_WITH_TIMEOUT(m_listener->lastFocus(from) >= 0, "the focus did not move", 20000);
        QVERIFY2(m_listener->lastFocus(from) < said, "the focus moved after the notification showed");
    }
}

void tst_Atspi::hiddenNoticesLeaveTheTree_data()
{
    QTest::addColumn<QString>("action");
    // The names that must show while the notice is up and be nowhere in the tree after.
    QTest::addColumn<QStringList>("names");

    QTest::newRow("nothing shown yet") << "" << QStringList();
    QTest::newRow("count announced") << "search Groc" << QStringList { "1 note" };
    QTest::newRow("deleted notice") << "delete" << QStringList { "Note deleted", "Undo" };
    QTest::newRow("storage notice") << "save to a full disk"
                                    << QStringList { "Couldn't save your changes: the disk is full. They are kept "
                                                     "and will be saved when possible.",
                                                     "Dismiss" };
}

void tst_Atspi::hiddenNoticesLeaveTheTree()
{
    QFETCH(QString, action);
    QFETCH(QStringList, names);
    QVERIFY(show(QStringLiteral("ContentView")));
    QQuickItem *home = m_view->rootObject();
    const auto tree = [this] {
        QList<std::tuple<QAccessible::Role, QString, bool>> all;
        collectAll(QAccessible::queryAccessibleInterface(m_view.get()), all);
        return all;
    };
    const auto shownNames = [&] {
        QStringList out;
        for (const auto &[role, name, invisible] : tree()) {
            if (!invisible)
                out << name;
        }
        return out;
    };
    // Nothing of a notice or an announcer that went is in the tree: no notification that
    // does not show, none with the names given, and nothing hidden with those names.
    const auto leftovers = [&] {
        QStringList out;
        for (const auto &[role, name, invisible] : tree()) {
            const bool notification = role == QAccessible::Notification || role == QAccessible::AlertMessage;
            if (notification && invisible)
                out << QStringLiteral("hidden notification \"%1\"").arg(name);
            else if (notification && names.contains(name))
                out << QStringLiteral("notification \"%1\"").arg(name);
            else if (invisible && names.contains(name))
                out << QStringLiteral("hidden \"%1\"").arg(name);
        }
        return out.join(QStringLiteral(", "));
    };
    QTRY_VERIFY(store() && store()->noteCount() == 4);
    if (action.isEmpty()) {
        QCOMPARE(leftovers(), QString());
        return;
    }

    if (action.startsWith(QLatin1String("search "))) {
        home->setProperty("searchQuery", action.mid(7));
    } else if (action == QLatin1String("delete")) {
        ACT(QAccessible::Button, QStringLiteral("Roadmap"), qtTrId("delete"));
    } else if (action == QLatin1String("save to a full disk")) {
        FaultyVfs::failWrites(SQLITE_FULL);
        store()->addNote(QStringLiteral("Kept"), QStringLiteral("in memory"), Category::work());
    }
    for (const QString &name : names)
        QTRY_VERIFY2(shownNames().contains(name), qPrintable(name));

    // Then it goes: its time is cut short (a running timer starts again on the new one),
    // or it is dismissed.
    if (action.startsWith(QLatin1String("search ")))
        named("announcer")->setProperty("holdTime", 100);
    else if (action == QLatin1String("delete"))
        named("deletedNotice")->setProperty("timeout", 100);
    else
        PRESS(QAccessible::Button, QStringLiteral("Dismiss"));
    QTRY_COMPARE(leftovers(), QString());
}

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet(childVariable))
        return supervise(argc, argv);
    QGuiApplication app(argc, argv);
    tst_Atspi test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atspi.moc"
