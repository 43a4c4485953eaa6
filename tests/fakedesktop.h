#pragma once

#include "desktopsettings.h"

#include <QHash>
#include <QPair>

#include <optional>

// A desktop that says what a test tells it: a font size, and settings-portal values that
// are answered when watched and sent again whenever a test changes them.
// It declares no signals of its own, so it needs no moc run in every test that uses it.
class FakeDesktop : public DesktopSettings::Source
{
public:
    explicit FakeDesktop(std::optional<qreal> fontPoints = std::nullopt) : m_fontPoints(fontPoints) { }

    void watch(const QString &ns, const QString &key) override
    {
        m_watched.insert({ ns, key }, true);
        const auto it = m_values.constFind({ ns, key });
        if (it != m_values.constEnd())
            emit settingChanged(ns, key, it.value());
    }
    std::optional<qreal> fontPointSize() const override { return m_fontPoints; }

    void setFontPoints(std::optional<qreal> points)
    {
        m_fontPoints = points;
        emit fontChanged();
    }
    // Sets a portal value; sent at once when it is watched, as the portal's SettingChanged.
    void setSetting(const QString &ns, const QString &key, const QVariant &value)
    {
        m_values.insert({ ns, key }, value);
        if (m_watched.contains({ ns, key }))
            emit settingChanged(ns, key, value);
    }
    void setContrast(const QVariant &value)
    {
        setSetting(QString::fromLatin1(DesktopSettings::appearanceNamespace),
                   QString::fromLatin1(DesktopSettings::contrastKey), value);
    }

private:
    std::optional<qreal> m_fontPoints;
    QHash<QPair<QString, QString>, QVariant> m_values;
    QHash<QPair<QString, QString>, bool> m_watched;
};
