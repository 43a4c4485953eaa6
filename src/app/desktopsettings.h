#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// Where DesktopSettings takes the desktop's values from.
class DesktopSettingsSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts reading `key` of namespace `ns` and watching it: every value, the first and
    // each change, comes through settingChanged(). A key nobody answers stays unknown.
    virtual void watch(const QString &ns, const QString &key) = 0;
    // The point size of the desktop's default font, or nothing when the platform has no
    // desktop font (no platform theme that gives one).
    virtual std::optional<qreal> fontPointSize() const = 0;

signals:
    void settingChanged(const QString &ns, const QString &key, const QVariant &value);
    void fontChanged();
};

// What the desktop says about how apps should look: how large its default font is (as a
// text scale for the app's text styles) and whether it asks for high contrast, and its
// preferred colour scheme for a later appearance setting. The values come from a Source:
// on Linux the freedesktop settings portal on the session bus and the platform theme's font;
// tests put a stand-in in its place. Without a portal the desktop asks for nothing.
class DesktopSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    Q_PROPERTY(bool highContrast READ highContrast NOTIFY highContrastChanged)
    Q_PROPERTY(ColorScheme colorScheme READ colorScheme NOTIFY colorSchemeChanged)

public:
    // The portal's values of "color-scheme".
    enum class ColorScheme { NoPreference = 0, Dark = 1, Light = 2 };
    Q_ENUM(ColorScheme)

    // The size most desktops give their default font (KDE's 10 pt, and GNOME's 11 pt close to it).
    static constexpr qreal normalFontPoints = 10;
    // The text scale never goes below the app's own sizes (a theme without a desktop, such as
    // Qt's generic one, reports 9 pt, which no user chose) nor beyond what still lays out.
    static constexpr qreal minimumTextScale = 1.0;
    static constexpr qreal maximumTextScale = 3.0;

    static constexpr const char *appearanceNamespace = "org.freedesktop.appearance";
    static constexpr const char *contrastKey = "contrast";
    static constexpr const char *colorSchemeKey = "color-scheme";

    // Where the desktop's values come from.
    using Source = DesktopSettingsSource;

    // The freedesktop settings portal (org.freedesktop.portal.Settings), read without
    // blocking, on the session bus or on the bus connection named `connectionName` (made with
    // QDBusConnection::connectToBus), and the font the platform theme gives the application.
    static std::unique_ptr<Source> portalSource(const QString &connectionName = {});

    // Reads from `source`, or from the portal and the platform when none is given.
    explicit DesktopSettings(std::unique_ptr<Source> source = {}, QObject *parent = nullptr);
    ~DesktopSettings() override;

    // Reads from `source` from now on (tests); the values become what it says.
    void setSource(std::unique_ptr<Source> source);

    qreal textScale() const;
    bool highContrast() const { return m_highContrast; }
    ColorScheme colorScheme() const { return m_colorScheme; }

    // The text scale for a desktop font of `points` (nothing: no desktop font).
    static qreal textScaleFor(std::optional<qreal> points);

signals:
    void textScaleChanged();
    void highContrastChanged();
    void colorSchemeChanged();

private:
    void take(const QString &ns, const QString &key, const QVariant &value);
    void fontMayHaveChanged();

    std::unique_ptr<Source> m_source;
    qreal m_textScale = 1;
    bool m_highContrast = false;
    ColorScheme m_colorScheme = ColorScheme::NoPreference;
};
