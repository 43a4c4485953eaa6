#include "appsettings.h"

#include "defaultsstore.h"
#include "localization.h"

#include <QCoreApplication>

namespace {
const QString firstLaunchKey = QStringLiteral("isFirstLaunch");
}

AppSettings::AppSettings(QObject *parent) : QObject(parent)
{
    connect(&DefaultsStore::standard(), &DefaultsStore::valueChanged, this, [this](const QString &key) {
        if (key == firstLaunchKey)
            emit isFirstLaunchChanged();
        else if (key == QLatin1String(Localization::languageKey))
            emit selectedLanguageChanged();
    });
}

bool AppSettings::isFirstLaunch() const
{
    return DefaultsStore::standard().boolean(firstLaunchKey).value_or(true);
}

void AppSettings::setIsFirstLaunch(bool value)
{
    DefaultsStore::standard().setBool(firstLaunchKey, value);
}

QString AppSettings::selectedLanguage() const
{
    return Localization::shared().selectedLanguage();
}

void AppSettings::setSelectedLanguage(const QString &code)
{
    DefaultsStore::standard().setText(QString::fromLatin1(Localization::languageKey), code);
}

QString AppSettings::appVersion() const
{
    return QCoreApplication::applicationVersion();
}
