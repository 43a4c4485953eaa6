#pragma once

#include "appsettings.h"
#include "defaultsstore.h"
#include "desktopsettings.h"
#include "notestore.h"
#include "transfercontroller.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>

// The one object that owns the app's data while it runs: the defaults store on its file,
// the note store that works on it, and the settings. main.cpp makes it (a test makes its
// own on a temporary file) and hands it to a QML engine with serve(); QML then reaches it
// as the AppData singleton, and its settings as the AppSettings singleton. Nothing else
// opens the defaults store: records and stores never reach it through a global.
class AppData : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(NoteStore *noteStore READ noteStore NOTIFY noteStoreChanged)
    Q_PROPERTY(AppSettings *settings READ settings CONSTANT)
    Q_PROPERTY(TransferController *transfer READ transfer CONSTANT)

public:
    // Opens (or creates) the defaults store at `defaultsPath`: DefaultsStore::defaultPath()
    // for the app.
    explicit AppData(const QString &defaultsPath, QObject *parent = nullptr);
    ~AppData() override;

    DefaultsStore &defaults() { return m_defaults; }
    NoteStore *noteStore() const { return m_noteStore.get(); }
    AppSettings *settings() { return &m_settings; }
    // Imports, exports and backups.
    TransferController *transfer() { return m_transfer.get(); }
    // What the desktop asks for (font size, high contrast); the settings follow it.
    DesktopSettings &desktop() { return m_desktop; }

    // Makes this the AppData (and its settings the AppSettings) of QML in `engine`, before
    // the engine creates anything that uses them. It must outlive what the engine creates.
    // Also gives the text fields the accessible text of textaccessible.h.
    void serve(QQmlEngine *engine);
    // The AppData serving `engine`, or null (logged) when none does.
    static AppData *of(const QJSEngine *engine);
    // QML's AppData singleton: the AppData serving `engine`.
    static AppData *create(QQmlEngine *engine, QJSEngine *);

    // Drops the note store, with whatever it holds only in memory, and makes a fresh one on
    // the same defaults store: what a new start of the app finds. Tests start each case so.
    void restartNoteStore();

signals:
    void noteStoreChanged();

private:
    DefaultsStore m_defaults;
    DesktopSettings m_desktop;
    AppSettings m_settings;
    std::unique_ptr<NoteStore> m_noteStore;
    // Goes first: a job it runs reads the note store.
    std::unique_ptr<TransferController> m_transfer;
};
