#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The persisted settings the screens bind to, backed by the defaults store: reading gives
// the stored value or the default (never written by a read); writing stores at once.
// A write from anywhere (C++ or QML) notifies every binding.
class AppSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isFirstLaunch READ isFirstLaunch WRITE setIsFirstLaunch NOTIFY isFirstLaunchChanged)
    Q_PROPERTY(QString selectedLanguage READ selectedLanguage WRITE setSelectedLanguage NOTIFY selectedLanguageChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    explicit AppSettings(QObject *parent = nullptr);

    bool isFirstLaunch() const;
    void setIsFirstLaunch(bool value);
    QString selectedLanguage() const;
    void setSelectedLanguage(const QString &code);
    QString appVersion() const;

signals:
    void isFirstLaunchChanged();
    void selectedLanguageChanged();
};
