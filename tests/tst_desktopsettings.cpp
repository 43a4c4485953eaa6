// What the desktop asks for (its font size, high contrast) and the stored choices that go
// with it: the text size and Increase contrast. The settings portal is read over a private
// D-Bus bus of the test's own, from a stand-in portal that answers as the real one does.
#include "appsettings.h"
#include "desktopsettings.h"
#include "fakedesktop.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString appearance = QString::fromLatin1(DesktopSettings::appearanceNamespace);

// org.freedesktop.portal.Settings as xdg-desktop-portal serves it: Read answers the value
// wrapped in one more variant, an unknown key is an error, and changes come as SettingChanged.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QHash<QString, QVariant> values; // by "namespace key"
    int reads = 0;

public slots:
    QDBusVariant Read(const QString &ns, const QString &key)
    {
        ++reads;
        const auto it = values.constFind(ns + u' ' + key);
        if (it == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(it.value())));
    }
};

} // namespace

class TestDesktopSettings : public QObject
{
    Q_OBJECT
    std::unique_ptr<TemporaryDefaults> m_defaults;
    QProcess m_bus;
    QString m_busAddress;

    // Connects to the test's bus under `name`; the connection is dropped at cleanup().
    QDBusConnection connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_busAddress, name);
    }
    QStringList m_connections;

private slots:
    void initTestCase()
    {
        // A bus of the test's own: a machine's session bus and its portal are never asked.
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is needed (scripts/setup installs it)");
        m_bus.start(daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address") });
        QVERIFY(m_bus.waitForStarted());
        QTRY_VERIFY(m_bus.canReadLine());
        m_busAddress = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY(!m_busAddress.isEmpty());
    }
    void cleanupTestCase()
    {
        m_bus.kill();
        m_bus.waitForFinished();
    }
    void init() { m_defaults = std::make_unique<TemporaryDefaults>(); }
    void cleanup()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        m_connections.clear();
        m_defaults.reset();
    }

    // The desktop's font against the usual 10 pt: never below the app's own sizes, at most 3x.
    void textScaleFollowsTheFont_data()
    {
        QTest::addColumn<double>("points"); // 0: the platform has no desktop font
        QTest::addColumn<double>("scale");
        QTest::newRow("no desktop font") << 0.0 << 1.0;
        QTest::newRow("Qt's generic 9 pt") << 9.0 << 1.0;
        QTest::newRow("usual 10 pt") << 10.0 << 1.0;
        QTest::newRow("GNOME's 11 pt") << 11.0 << 1.1;
        QTest::newRow("large 15 pt") << 15.0 << 1.5;
        QTest::newRow("huge 40 pt") << 40.0 << 3.0;
    }
    void textScaleFollowsTheFont()
    {
        QFETCH(double, points);
        QFETCH(double, scale);
        auto *fake = new FakeDesktop;
        DesktopSettings desktop { std::unique_ptr<DesktopSettings::Source>(fake) };
        QCOMPARE(desktop.textScale(), 1.0);
        QSignalSpy changed(&desktop, &DesktopSettings::textScaleChanged);
        fake->setFontPoints(points > 0 ? std::optional<qreal>(points) : std::nullopt);
        QCOMPARE(desktop.textScale(), scale);
        QCOMPARE(changed.size(), scale == 1.0 ? 0 : 1);
    }

    // The offscreen platform here has Qt's generic theme, whose 9 pt font is no user's choice:
    // the app keeps its own sizes. Without a bus nothing asks for high contrast.
    void genericThemeKeepsTheAppSizes()
    {
        QCOMPARE(DesktopSettings::portalSource(QStringLiteral("no such connection"))->fontPointSize(), 9.0);
        DesktopSettings desktop(DesktopSettings::portalSource(QStringLiteral("no such connection")));
        QCOMPARE(desktop.textScale(), 1.0);
        QVERIFY(!desktop.highContrast());
    }

    // The portal's values, as it may send them: 1 is high contrast, anything else is not.
    void contrastAndSchemeFromTheSource_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("high");
        QTest::addColumn<int>("scheme");
        QTest::newRow("contrast 1") << "contrast" << QVariant(1u) << true << 0;
        QTest::newRow("contrast 0") << "contrast" << QVariant(0u) << false << 0;
        QTest::newRow("contrast 2 (unknown)") << "contrast" << QVariant(2u) << false << 0;
        QTest::newRow("contrast as text") << "contrast" << QVariant(QStringLiteral("high")) << false << 0;
        QTest::newRow("dark scheme") << "color-scheme" << QVariant(1u) << false << 1;
        QTest::newRow("light scheme") << "color-scheme" << QVariant(2u) << false << 2;
        QTest::newRow("scheme 9 (unknown)") << "color-scheme" << QVariant(9u) << false << 0;
    }
    void contrastAndSchemeFromTheSource()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(bool, high);
        QFETCH(int, scheme);
        auto *fake = new FakeDesktop;
        DesktopSettings desktop { std::unique_ptr<DesktopSettings::Source>(fake) };
        fake->setSetting(appearance, key, value);
        QCOMPARE(desktop.highContrast(), high);
        QCOMPARE(int(desktop.colorScheme()), scheme);
        // Another namespace's key of the same name is not the desktop's appearance.
        fake->setSetting(QStringLiteral("org.example.other"), key, 1u);
        QCOMPARE(desktop.highContrast(), high);
    }

    // The real reader on a bus: the first value comes from Read (unwrapped), each change from
    // SettingChanged; keys the portal does not have, and a bus without any portal, ask for
    // nothing.
    void portalOnTheBus_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QVariant>("contrast"); // invalid: the portal lacks the key
        QTest::addColumn<bool>("high");
        QTest::newRow("high contrast") << true << QVariant(1u) << true;
        QTest::newRow("normal contrast") << true << QVariant(0u) << false;
        QTest::newRow("portal without the key") << true << QVariant() << false;
        QTest::newRow("no portal on the bus") << false << QVariant() << false;
    }
    void portalOnTheBus()
    {
        QFETCH(bool, portal);
        QFETCH(QVariant, contrast);
        QFETCH(bool, high);
        FakePortal fakePortal;
        QDBusConnection service = connect(QStringLiteral("portal"));
        QVERIFY(service.isConnected());
        if (portal) {
            if (contrast.isValid())
                fakePortal.values.insert(appearance + QStringLiteral(" contrast"), contrast);
            fakePortal.values.insert(appearance + QStringLiteral(" color-scheme"), 1u);
            QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &fakePortal,
                                           QDBusConnection::ExportAllSlots));
            QVERIFY(service.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        }
        QVERIFY(connect(QStringLiteral("app")).isConnected());

        DesktopSettings desktop(DesktopSettings::portalSource(QStringLiteral("app")));
        if (portal) {
            QTRY_COMPARE(fakePortal.reads, 2);
            QTRY_COMPARE(desktop.colorScheme(), DesktopSettings::ColorScheme::Dark); // the later answer
            QCOMPARE(desktop.highContrast(), high);
        } else {
            // The reads fail at the bus; until and after that nothing is asked for.
            QDBusMessage ping = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                               QStringLiteral("/org/freedesktop/DBus"),
                                                               QStringLiteral("org.freedesktop.DBus"),
                                                               QStringLiteral("GetId"));
            QCOMPARE(QDBusConnection(QStringLiteral("app")).call(ping).type(), QDBusMessage::ReplyMessage);
            QCoreApplication::processEvents();
            QVERIFY(!desktop.highContrast());
            return;
        }

        // The desktop's setting changes while the app runs.
        QSignalSpy changed(&desktop, &DesktopSettings::highContrastChanged);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << appearance << QStringLiteral("contrast") << QVariant::fromValue(QDBusVariant(high ? 0u : 1u));
        QVERIFY(service.send(signal));
        QVERIFY(changed.wait());
        QCOMPARE(desktop.highContrast(), !high);
    }

    // The stored text size, as found in the store, times the desktop's scale (12 pt: 1.2).
    void textSizeChoice_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("percent");
        QTest::addColumn<double>("scale");
        QTest::newRow("absent") << QVariant() << "default" << 100 << 1.2;
        QTest::newRow("default") << QVariant("default") << "default" << 100 << 1.2;
        QTest::newRow("130") << QVariant("130") << "130" << 130 << 1.56;
        QTest::newRow("smallest, 80") << QVariant("80") << "80" << 80 << 0.96;
        QTest::newRow("largest, 250, capped at 3") << QVariant("250") << "250" << 250 << 3.0;
        // What is no text size stays stored as found and counts as "default".
        for (const char *bad : { "79", "251", "abc", "", " 130", "+130", "130.5", "0130", "-100" })
            QTest::newRow(qPrintable(QStringLiteral("bad \"%1\"").arg(QLatin1String(bad))))
                    << QVariant(QString::fromLatin1(bad)) << QString::fromLatin1(bad) << 100 << 1.2;
    }
    void textSizeChoice()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, size);
        QFETCH(int, percent);
        QFETCH(double, scale);
        if (stored.isValid())
            QVERIFY(m_defaults->store().setText(QString::fromLatin1(AppSettings::textSizeKey), stored.toString()));
        DesktopSettings desktop(std::make_unique<FakeDesktop>(12.0));
        AppSettings settings(m_defaults->store(), &desktop);
        QCOMPARE(settings.textSize(), size);
        QCOMPARE(settings.textSizePercent(), percent);
        QCOMPARE(settings.textScale(), scale);
    }

    // Writing the text size: a valid one is stored and every binding hears of it once; one
    // that is not a text size changes nothing stored. A change of the desktop's font is
    // heard too.
    void writingTheTextSize()
    {
        auto *fake = new FakeDesktop(10.0);
        DesktopSettings desktop { std::unique_ptr<DesktopSettings::Source>(fake) };
        AppSettings settings(m_defaults->store(), &desktop);
        QSignalSpy scale(&settings, &AppSettings::textScaleChanged);
        QSignalSpy size(&settings, &AppSettings::textSizeChanged);

        settings.setTextSize(QStringLiteral("150"));
        QCOMPARE(m_defaults->store().text(QString::fromLatin1(AppSettings::textSizeKey)), QStringLiteral("150"));
        QCOMPARE(settings.textScale(), 1.5);
        QCOMPARE(scale.size(), 1);
        QCOMPARE(size.size(), 1);

        for (const QString &bad : { QStringLiteral("huge"), QStringLiteral("300"), QString() }) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a text size")));
            settings.setTextSize(bad);
        }
        QCOMPARE(m_defaults->store().text(QString::fromLatin1(AppSettings::textSizeKey)), QStringLiteral("150"));
        QCOMPARE(size.size(), 1);

        fake->setFontPoints(12.0);
        QCOMPARE(settings.textScale(), 1.8);
        QCOMPARE(scale.size(), 2);

        settings.setTextSize(QStringLiteral("default"));
        QCOMPARE(settings.textScale(), 1.2);
        QCOMPARE(settings.textSize(), QStringLiteral("default"));
    }

    // Increase contrast: a stored choice wins, without one the desktop's setting is followed,
    // also as it changes; dropping the choice follows the desktop again.
    void increaseContrast_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<bool>("desktopHigh");
        QTest::addColumn<bool>("on");
        QTest::newRow("no choice, normal desktop") << QVariant() << false << false;
        QTest::newRow("no choice, high-contrast desktop") << QVariant() << true << true;
        QTest::newRow("chose on, normal desktop") << QVariant(true) << false << true;
        QTest::newRow("chose off, high-contrast desktop") << QVariant(false) << true << false;
        // Stored as text by someone else: not a choice this version reads, so the desktop counts.
        QTest::newRow("text \"true\" stored") << QVariant("true") << false << false;
    }
    void increaseContrast()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, desktopHigh);
        QFETCH(bool, on);
        const QString key = QString::fromLatin1(AppSettings::increaseContrastKey);
        if (stored.typeId() == QMetaType::Bool)
            QVERIFY(m_defaults->store().setBool(key, stored.toBool()));
        else if (stored.isValid())
            QVERIFY(m_defaults->store().setText(key, stored.toString()));
        auto *fake = new FakeDesktop;
        fake->setContrast(desktopHigh ? 1u : 0u);
        DesktopSettings desktop { std::unique_ptr<DesktopSettings::Source>(fake) };
        AppSettings settings(m_defaults->store(), &desktop);
        QCOMPARE(settings.increaseContrast(), on);
        const bool chosen = stored.typeId() == QMetaType::Bool;
        QCOMPARE(settings.increaseContrastFollowsDesktop(), !chosen);

        QSignalSpy changed(&settings, &AppSettings::increaseContrastChanged);
        fake->setContrast(desktopHigh ? 0u : 1u);
        QCOMPARE(settings.increaseContrast(), chosen ? on : !desktopHigh);
        QCOMPARE(changed.size(), chosen ? 0 : 1);

        settings.setIncreaseContrast(!settings.increaseContrast());
        QCOMPARE(m_defaults->store().boolean(key), settings.increaseContrast());
        QVERIFY(!settings.increaseContrastFollowsDesktop());

        settings.followDesktopContrast();
        QVERIFY(!m_defaults->store().raw(key));
        QVERIFY(settings.increaseContrastFollowsDesktop());
        QCOMPARE(settings.increaseContrast(), !desktopHigh);
    }
};

QTEST_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
