#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

class DefaultsStore;
class DesktopSettings;

// The persisted settings the screens bind to, backed by the owner's defaults store: reading
// gives the stored value or the default (never written by a read); writing stores at once.
// A write from anywhere (C++ or QML) notifies every binding. The settings also keep
// Localization on the stored choice of language: from the start and after every write of it.
// QML reaches the settings of the AppData that serves its engine as the AppSettings singleton.
class AppSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch WRITE setIsFirstLaunch NOTIFY isFirstLaunchChanged)
    Q_PROPERTY(QString selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    // Text size: the stored choice ("default", or a percentage of the desktop's size such as
    // "130"), and the scale of the text styles it gives with the desktop's font size.
    Q_PROPERTY(QString textSize READ textSize WRITE setTextSize NOTIFY textSizeChanged)
    Q_PROPERTY(int textSizePercent READ textSizePercent NOTIFY textSizeChanged)
    Q_PROPERTY(qreal textScale READ textScale NOTIFY textScaleChanged)
    // Increase contrast: in force (the stored choice, else the desktop's high-contrast
    // setting); writing it stores a choice, followDesktopContrast() drops it.
    Q_PROPERTY(bool increaseContrast READ increaseContrast WRITE setIncreaseContrast NOTIFY increaseContrastChanged)
    Q_PROPERTY(bool increaseContrastFollowsDesktop READ increaseContrastFollowsDesktop NOTIFY increaseContrastChanged)
    // The automatic backups: on or off (on while nothing is stored), their folder (empty: the
    // "backups" folder beside the data file) and how many are kept (7 while nothing is stored).
    Q_PROPERTY(bool automaticBackups READ automaticBackups WRITE setAutomaticBackups NOTIFY backupsChanged)
    Q_PROPERTY(QString backupFolder READ backupFolder WRITE setBackupFolder NOTIFY backupsChanged)
    Q_PROPERTY(int backupsKept READ backupsKept WRITE setBackupsKept NOTIFY backupsChanged)
    // The look chosen: "system", "light" or "dark".
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    // The scheme to draw in: "light" or "dark" as chosen, or as the desktop's colour-scheme
    // setting says while "system" is chosen; empty when the desktop says nothing (then the
    // platform's palette decides).
    Q_PROPERTY(QString scheme READ scheme NOTIFY appearanceChanged)

public:
    static constexpr const char *languageKey = "selectedLanguage";
    static constexpr const char *firstLaunchKey = "isFirstLaunch";
    static constexpr const char *textSizeKey = "textSize";
    static constexpr const char *increaseContrastKey = "increaseContrast";
    static constexpr const char *appearanceKey = "appearance";
    static constexpr const char *automaticBackupsKey = "automaticBackups";
    static constexpr const char *backupFolderKey = "backupFolder";
    static constexpr const char *backupsKeptKey = "backupsKept";
    static constexpr int defaultBackupsKept = 7;
    static constexpr int maximumBackupsKept = 100;
    // The stored text size that follows the desktop's font size as it is.
    static constexpr const char *defaultTextSize = "default";
    // The percentages a text size choice can take.
    static constexpr int minimumTextSizePercent = 80;
    static constexpr int maximumTextSizePercent = 250;

    // `desktop` (when given, outliving these settings) supplies the desktop's font size and
    // high-contrast setting; without it the desktop asks for nothing.
    explicit AppSettings(DefaultsStore &defaults, DesktopSettings *desktop = nullptr, QObject *parent = nullptr);

    // The settings of the AppData serving `engine` (see AppData::serve()).
    static AppSettings *create(QQmlEngine *engine, QJSEngine *);

    bool isFirstLaunch() const;
    void setIsFirstLaunch(bool value);
    // The stored code, "en" while nothing is stored (the default is not written). A code
    // that is not one of ours stays as stored and selects English.
    QString selectedLanguage() const;
    void setSelectedLanguage(const QString &code);
    QString appVersion() const;

    // The stored text size: "default" while nothing is stored. A stored text that is no text
    // size stays as stored and counts as "default".
    QString textSize() const;
    // Stores `size` when it is a text size (else stores nothing and logs why).
    void setTextSize(const QString &size);
    // Whether `size` is "default" or a whole percentage in the allowed range.
    Q_INVOKABLE static bool isTextSize(const QString &size);
    // The chosen percentage, 100 for "default".
    int textSizePercent() const;
    // The desktop's text scale times the chosen percentage.
    qreal textScale() const;

    bool increaseContrast() const;
    void setIncreaseContrast(bool on);
    bool increaseContrastFollowsDesktop() const;
    // Drops the stored choice: the desktop's high-contrast setting is followed again.
    Q_INVOKABLE void followDesktopContrast();

    // The stored choice; "system" while absent or unreadable.
    QString appearance() const;
    void setAppearance(const QString &appearance);
    QString scheme() const;

    bool automaticBackups() const;
    void setAutomaticBackups(bool on);
    QString backupFolder() const;
    // An absolute folder, or empty for the default one.
    void setBackupFolder(const QString &folder);
    // 1 to maximumBackupsKept; a stored text that is no such number counts as the default.
    int backupsKept() const;
    void setBackupsKept(int count);

signals:
    void appearanceChanged();
    void backupsChanged();
    void isFirstLaunchChanged();
    // Sent after Localization has taken the new language.
    void selectedLanguageChanged();
    void textSizeChanged();
    void textScaleChanged();
    void increaseContrastChanged();

private:
    DefaultsStore &m_defaults;
    DesktopSettings *m_desktop;
};
