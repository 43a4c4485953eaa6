#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

class DefaultsStore;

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

public:
    static constexpr const char *languageKey = "selectedLanguage";
    static constexpr const char *firstLaunchKey = "isFirstLaunch";

    explicit AppSettings(DefaultsStore &defaults, QObject *parent = nullptr);

    // The settings of the AppData serving `engine` (see AppData::serve()).
    static AppSettings *create(QQmlEngine *engine, QJSEngine *);

    bool isFirstLaunch() const;
    void setIsFirstLaunch(bool value);
    // The stored code, "en" while nothing is stored (the default is not written). A code
    // that is not one of ours stays as stored and selects English.
    QString selectedLanguage() const;
    void setSelectedLanguage(const QString &code);
    QString appVersion() const;

signals:
    void isFirstLaunchChanged();
    // Sent after Localization has taken the new language.
    void selectedLanguageChanged();

private:
    DefaultsStore &m_defaults;
};
