/*
 * Reads and writes the user's settings straight through the defaults store: a getter looks the
 * value up on each call and falls back when it is missing or unusable, and a setter with a limited
 * range refuses bad values with a warning. Setters emit nothing themselves; the constructor turns
 * the store's valueChanged into the signal for that key, so a write from elsewhere is announced
 * the same way. An optional desktop object supplies the contrast and colour scheme while the user
 * has chosen none, and a factor for the text scale.
 */
#include "appsettings.h"

#include <QDir>

#include "appdata.h"
#include "defaultsstore.h"
#include "desktopsettings.h"
#include "localization.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSettings, "plovi.settings")

AppSettings::AppSettings(DefaultsStore &defaults, DesktopSettings *desktop, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_desktop(desktop)
{
    // Without a desktop object the getters use a scale of 1, no high contrast and no colour
    // preference.
    if (m_desktop) {
        connect(m_desktop, &DesktopSettings::textScaleChanged, this, &AppSettings::textScaleChanged);
        // A chosen light or dark hides the desktop's scheme, so its change matters only under
        // "system".
        connect(m_desktop, &DesktopSettings::colorSchemeChanged, this, [this] {
            if (appearance() == QLatin1String("system"))
                emit appearanceChanged();
        });
        connect(m_desktop, &DesktopSettings::highContrastChanged, this, [this] {
            if (increaseContrastFollowsDesktop())
                emit increaseContrastChanged();
        });
    }
    // The stored language is applied here because the connection below reports only later changes.
    Localization::shared().setLanguage(Languages::selectedBy(selectedLanguage()));
    connect(&m_defaults, &DefaultsStore::valueChanged, this, [this](const QString &key) {
        if (key == QLatin1String(firstLaunchKey)) {
            emit isFirstLaunchChanged();
        } else if (key == QLatin1String(languageKey)) {
            // The language switches before the signal, so that whoever reacts to it already gets
            // texts in the new language.
            Localization::shared().setLanguage(Languages::selectedBy(selectedLanguage()));
            emit selectedLanguageChanged();
        } else if (key == QLatin1String(textSizeKey)) {
            emit textSizeChanged();
            // textScale() is computed from the text size, so it changes along with it.
            emit textScaleChanged();
        } else if (key == QLatin1String(increaseContrastKey)) {
            emit increaseContrastChanged();
        } else if (key == QLatin1String(appearanceKey)) {
            emit appearanceChanged();
        } else if (key == QLatin1String(automaticBackupsKey) || key == QLatin1String(backupFolderKey)
                   || key == QLatin1String(backupsKeptKey)) {
            emit backupsChanged();
        }
    });
}

AppSettings *AppSettings::create(QQmlEngine *engine, QJSEngine *)
{
    AppData *data = AppData::of(engine);
    if (!data)
        return nullptr;
    // The settings object is a member of AppData, not a heap object of its own, so the engine must
    // never delete it.
    QJSEngine::setObjectOwnership(data->settings(), QJSEngine::CppOwnership);
    return data->settings();
}

bool AppSettings::isFirstLaunch() const
{
    // A missing value counts as a first launch, which lasts until false is stored.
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

QString AppSettings::textSize() const
{
    return m_defaults.text(QString::fromLatin1(textSizeKey)).value_or(QString::fromLatin1(defaultTextSize));
}

void AppSettings::setTextSize(const QString &size)
{
    if (!isTextSize(size)) {
        qCWarning(lcSettings, "\"%s\" is not a text size (\"default\" or %d to %d): the text size stays \"%s\"",
                  qPrintable(size), minimumTextSizePercent, maximumTextSizePercent, qPrintable(textSize()));
        return;
    }
    m_defaults.setText(QString::fromLatin1(textSizeKey), size);
}

bool AppSettings::isTextSize(const QString &size)
{
    if (size == QLatin1String(defaultTextSize))
        return true;
    // Digits only: no sign, spaces or fraction, so the stored text reads back as written.
    if (size.isEmpty() || size.size() > 3
        || !std::all_of(size.cbegin(), size.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    // At most three ASCII digits get here, so toInt can neither fail nor overflow; only the range
    // is left to check.
    const int percent = size.toInt();
    return percent >= minimumTextSizePercent && percent <= maximumTextSizePercent;
}

int AppSettings::textSizePercent() const
{
    const QString size = textSize();
    // The stored text is checked again because it may not have come through setTextSize. Both
    // "default" and unusable text give 100.
    return isTextSize(size) && size != QLatin1String(defaultTextSize) ? size.toInt() : 100;
}

qreal AppSettings::textScale() const
{
    // The two factors multiply: a desktop scale of 1.25 with a text size of 120 gives 1.5, before
    // the cap.
    const qreal desktop = m_desktop ? m_desktop->textScale() : 1;
    // A large desktop font and a large choice together still leave room for the layouts.
    return std::min(desktop * textSizePercent() / 100.0, DesktopSettings::maximumTextScale);
}

bool AppSettings::increaseContrast() const
{
    // Being stored is what counts, not being true: a stored false overrides a desktop that asks
    // for high contrast.
    if (const std::optional<bool> chosen = m_defaults.boolean(QString::fromLatin1(increaseContrastKey)))
        return *chosen;
    return m_desktop && m_desktop->highContrast();
}

void AppSettings::setIncreaseContrast(bool on)
{
    m_defaults.setBool(QString::fromLatin1(increaseContrastKey), on);
}

bool AppSettings::increaseContrastFollowsDesktop() const
{
    return !m_defaults.boolean(QString::fromLatin1(increaseContrastKey)).has_value();
}

void AppSettings::followDesktopContrast()
{
    // Removes the value instead of storing false, since only its absence means that the desktop
    // decides.
    m_defaults.write({ DefaultsStore::Write::removal(QString::fromLatin1(increaseContrastKey)) });
}

namespace {
// Shared by the getter and the setter, so both accept the same three words, in lowercase only.
bool isAppearance(const QString &text)
{
    return text == QLatin1String("system") || text == QLatin1String("light") || text == QLatin1String("dark");
}
} // namespace

QString AppSettings::appearance() const
{
    const QString stored = m_defaults.text(QString::fromLatin1(appearanceKey)).value_or(QString());
    return isAppearance(stored) ? stored : QStringLiteral("system");
}

void AppSettings::setAppearance(const QString &appearance)
{
    if (!isAppearance(appearance)) {
        qCWarning(lcSettings, "\"%s\" is not an appearance (system, light or dark): it stays \"%s\"",
                  qPrintable(appearance), qPrintable(this->appearance()));
        return;
    }
    m_defaults.setText(QString::fromLatin1(appearanceKey), appearance);
}

// Resolves "system" to the desktop's scheme. An empty result means that neither the user nor the
// desktop prefers one, and callers have to handle it.
QString AppSettings::scheme() const
{
    const QString chosen = appearance();
    if (chosen != QLatin1String("system"))
        return chosen;
    switch (m_desktop ? m_desktop->colorScheme() : DesktopSettings::ColorScheme::NoPreference) {
    case DesktopSettings::ColorScheme::Dark:
        return QStringLiteral("dark");
    case DesktopSettings::ColorScheme::Light:
        return QStringLiteral("light");
    case DesktopSettings::ColorScheme::NoPreference:
        break;
    }
    return QString();
}

bool AppSettings::automaticBackups() const
{
    return m_defaults.boolean(QString::fromLatin1(automaticBackupsKey)).value_or(true);
}

void AppSettings::setAutomaticBackups(bool on)
{
    m_defaults.setBool(QString::fromLatin1(automaticBackupsKey), on);
}

QString AppSettings::backupFolder() const
{
    const QString folder = m_defaults.text(QString::fromLatin1(backupFolderKey)).value_or(QString());
    // A missing, empty or relative path comes back as an empty string, so a caller gets either a
    // clean absolute path or nothing.
    return QDir::isAbsolutePath(folder) ? QDir::cleanPath(folder) : QString();
}

void AppSettings::setBackupFolder(const QString &folder)
{
    // Empty text passes on purpose: it clears the chosen folder. Other paths are tidied before
    // storing, so "/a/../b/" is kept as "/b".
    if (!folder.isEmpty() && !QDir::isAbsolutePath(folder)) {
        qCWarning(lcSettings, "\"%s\" is not an absolute folder: the backups stay where they are", qPrintable(folder));
        return;
    }
    m_defaults.setText(QString::fromLatin1(backupFolderKey), folder.isEmpty() ? QString() : QDir::cleanPath(folder));
}

int AppSettings::backupsKept() const
{
    bool ok = false;
    // A missing value becomes empty text, which toInt rejects, so it ends at the default just as
    // "abc", "0" or a count above the maximum does.
    const int count = m_defaults.text(QString::fromLatin1(backupsKeptKey)).value_or(QString()).toInt(&ok);
    return ok && count >= 1 && count <= maximumBackupsKept ? count : defaultBackupsKept;
}

void AppSettings::setBackupsKept(int count)
{
    if (count < 1 || count > maximumBackupsKept) {
        qCWarning(lcSettings, "%d backups cannot be kept (1 to %d): %d stay", count, maximumBackupsKept, backupsKept());
        return;
    }
    // Stored as text because backupsKept() reads it with text().
    m_defaults.setText(QString::fromLatin1(backupsKeptKey), QString::number(count));
}
