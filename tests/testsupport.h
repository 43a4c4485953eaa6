#pragma once

#include "defaultsstore.h"

#include <QTemporaryDir>
#include <QTest>

// Points the application's defaults store at a file in a fresh temporary folder, so no
// test ever reads or writes the user's own settings. Each call starts from an empty store.
class TemporaryDefaults
{
public:
    TemporaryDefaults()
    {
        QVERIFY2(m_dir.isValid(), "cannot make a temporary folder");
        DefaultsStore::setStandardPath(m_dir.filePath(QStringLiteral("defaults.sqlite3")));
    }
    ~TemporaryDefaults() { DefaultsStore::setStandardPath(QStringLiteral(":memory:")); }

    QString path() const { return m_dir.filePath(QStringLiteral("defaults.sqlite3")); }
    QString dir() const { return m_dir.path(); }
    DefaultsStore &store() const { return DefaultsStore::standard(); }

private:
    QTemporaryDir m_dir;
};
