#include "desktopsettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDesktop, "plovi.desktop", QtInfoMsg)

namespace {

constexpr char portalService[] = "org.freedesktop.portal.Desktop";
constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
constexpr char settingsInterface[] = "org.freedesktop.portal.Settings";

// The portal's Read wraps the value in one more variant than its signature says (ReadOne of
// newer portals does not): take off every layer.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<uint> asNumber(const QVariant &value)
{
    bool ok = false;
    const uint n = value.toUInt(&ok);
    return ok ? std::optional<uint>(n) : std::nullopt;
}

class PortalSource : public DesktopSettings::Source
{
    Q_OBJECT
public:
    explicit PortalSource(const QString &connectionName);

    void watch(const QString &ns, const QString &key) override;
    std::optional<qreal> fontPointSize() const override;

private slots:
    void portalSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    QString m_connectionName;
    bool m_subscribed = false;
};

} // namespace

PortalSource::PortalSource(const QString &connectionName) : m_connectionName(connectionName)
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontChanged, this, &DesktopSettingsSource::fontChanged);
}

void PortalSource::watch(const QString &ns, const QString &key)
{
    QDBusConnection bus = m_connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                                     : QDBusConnection(m_connectionName);
    if (!bus.isConnected()) {
        qCDebug(lcDesktop, "no session bus: the desktop's %s is not followed", qPrintable(key));
        return;
    }
    if (!m_subscribed) {
        // The slot's argument types are looked up by name: QDBusVariant must be known by then.
        qRegisterMetaType<QDBusVariant>();
        // Any sender: the portal's signals are taken whoever owns its name at the time (a
        // restarted portal has a new one), and without first asking the bus who that is.
        m_subscribed = bus.connect(QString(), QString::fromLatin1(portalPath),
                                   QString::fromLatin1(settingsInterface), QStringLiteral("SettingChanged"), this,
                                   SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
        if (!m_subscribed)
            qCWarning(lcDesktop, "cannot watch the settings portal: changes of the desktop's settings are not followed");
    }
    QDBusMessage read = QDBusMessage::createMethodCall(QString::fromLatin1(portalService),
                                                       QString::fromLatin1(portalPath),
                                                       QString::fromLatin1(settingsInterface), QStringLiteral("Read"));
    read << ns << key;
    // Not waited for: a slow or missing portal must not hold up the window. The value is
    // taken when it comes; until then the desktop counts as asking for nothing.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, ns, key](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isError()) {
            qCDebug(lcDesktop, "the settings portal gives no %s: %s", qPrintable(key),
                    qPrintable(reply.error().message()));
            return;
        }
        emit settingChanged(ns, key, unwrapped(QVariant::fromValue(reply.value())));
    });
}

std::optional<qreal> PortalSource::fontPointSize() const
{
    // Only a font the platform theme gives is the desktop's: without one (the offscreen and
    // minimal platforms) Qt's fallback size says nothing about the user's choice.
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    const QFont *systemFont = theme ? theme->font(QPlatformTheme::SystemFont) : nullptr;
    if (!systemFont)
        return std::nullopt;
    const QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    if (font.pixelSize() > 0)
        return font.pixelSize() * 72.0 / 96.0;
    return std::nullopt;
}

void PortalSource::portalSettingChanged(const QString &ns, const QString &key,
                                                          const QDBusVariant &value)
{
    emit settingChanged(ns, key, unwrapped(value.variant()));
}

std::unique_ptr<DesktopSettings::Source> DesktopSettings::portalSource(const QString &connectionName)
{
    return std::make_unique<PortalSource>(connectionName);
}

DesktopSettings::DesktopSettings(std::unique_ptr<Source> source, QObject *parent) : QObject(parent)
{
    setSource(source ? std::move(source) : portalSource());
}

DesktopSettings::~DesktopSettings() = default;

void DesktopSettings::setSource(std::unique_ptr<Source> source)
{
    m_source = std::move(source);
    connect(m_source.get(), &Source::settingChanged, this, &DesktopSettings::take);
    connect(m_source.get(), &Source::fontChanged, this, &DesktopSettings::fontMayHaveChanged);
    // A new source knows nothing yet: back to "asks for nothing" until it says otherwise.
    take(QString::fromLatin1(appearanceNamespace), QString::fromLatin1(contrastKey), 0);
    take(QString::fromLatin1(appearanceNamespace), QString::fromLatin1(colorSchemeKey), 0);
    fontMayHaveChanged();
    m_source->watch(QString::fromLatin1(appearanceNamespace), QString::fromLatin1(contrastKey));
    m_source->watch(QString::fromLatin1(appearanceNamespace), QString::fromLatin1(colorSchemeKey));
}

qreal DesktopSettings::textScale() const
{
    return m_textScale;
}

qreal DesktopSettings::textScaleFor(std::optional<qreal> points)
{
    if (!points || !(*points > 0))
        return 1;
    return std::clamp(*points / normalFontPoints, minimumTextScale, maximumTextScale);
}

void DesktopSettings::take(const QString &ns, const QString &key, const QVariant &value)
{
    if (ns != QLatin1String(appearanceNamespace))
        return;
    const std::optional<uint> number = asNumber(value);
    if (key == QLatin1String(contrastKey)) {
        // 1 is "higher contrast"; 0, anything unknown and a value that is no number ask for
        // nothing.
        const bool high = number == 1u;
        if (high != m_highContrast) {
            m_highContrast = high;
            emit highContrastChanged();
        }
    } else if (key == QLatin1String(colorSchemeKey)) {
        const ColorScheme scheme = number == 1u ? ColorScheme::Dark
                                 : number == 2u ? ColorScheme::Light
                                                : ColorScheme::NoPreference;
        if (scheme != m_colorScheme) {
            m_colorScheme = scheme;
            emit colorSchemeChanged();
        }
    }
}

void DesktopSettings::fontMayHaveChanged()
{
    const qreal scale = textScaleFor(m_source->fontPointSize());
    if (!qFuzzyCompare(scale, m_textScale)) {
        m_textScale = scale;
        emit textScaleChanged();
    }
}

#include "desktopsettings.moc"
