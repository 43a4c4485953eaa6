#include "appsettings.h"

#include "appdata.h"
#include "defaultsstore.h"
#include "localization.h"

#include <QCoreApplication>

AppSettings::AppSettings(DefaultsStore &defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    Localization::shared().setLanguage(Languages::selectedBy(selectedLanguage()));
    connect(&m_defaults, &DefaultsStore::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(firstLaunchKey)) {
            emit isFirstLaunchChanged();
        } else if (key == QLatin1String(languageKey)) {
            Localization::shared().setLanguage(Languages::selectedBy(selectedLanguage()));
            emit selectedLanguageChanged();
        }
    });
}

AppSettings *AppSettings::create(QQmlEngine *engine, QJSEngine *)
{
    AppData *data = AppData::of(engine);
    if (!data)
        return nullptr;
    QJSEngine::setObjectOwnership(data->settings(), QJSEngine::CppOwnership);
    return data->settings();
}

bool AppSettings::isFirstLaunch() const
{
    return m_defaults.boolean(QString::fromLatin1(firstLaunchKey)).value_or(true);
}

void AppSettings::setIsFirstLaunch(bool value)
{
    m_defaults.setBool(QString::fromLatin1(firstLaunchKey), value);
}

QString AppSettings::selectedLanguage() const
{
    return m_defaults.text(QString::fromLatin1(languageKey)).value_or(QStringLiteral("en"));
}

void AppSettings::setSelectedLanguage(const QString &code)
{
    m_defaults.setText(QString::fromLatin1(languageKey), code);
}

QString AppSettings::appVersion() const
{
    return QCoreApplication::applicationVersion();
}
