#pragma once

#include "note.h"

class AppData;
class NoteStore;
class QQuickItem;

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

// What the Qt Quick tests need beyond the app's own types: putting the app's data (the
// AppData serving the test's engine) back to a fresh state, switching the language, reading
// what was stored, note stores of their own, and where screenshots go. Imported as `PloviTest`.
class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit TestSupport(QQmlEngine *engine, QObject *parent = nullptr);
    ~TestSupport() override;

    // Made on first use.
    QString screenshotDir() const;

    // Empties the stored notes, Recently Deleted and earlier versions, stores the four
    // built-in categories and the given first-launch flag, and selects English; AppData.noteStore is then a fresh store, as at
    // a new start of the app (what the one before held only in memory is gone).
    Q_INVOKABLE void resetDefaults(bool isFirstLaunch = false);
    // A note store of its own on the same defaults store, as another run of the app has:
    // for writing what an earlier run would have left. Kept until the next resetDefaults().
    Q_INVOKABLE NoteStore *newStore();
    // Makes the desktop one with a default font of `fontPoints` (none when 0) that asks for
    // high contrast or not; resetDefaults() puts back one with neither.
    Q_INVOKABLE void setDesktop(double fontPoints, bool highContrast);
    // The desktop's colour-scheme setting: 0 no preference, 1 dark, 2 light (as the portal's).
    Q_INVOKABLE void setDesktopScheme(int scheme);
    // Stores `code` as the language and redraws every looked-up text.
    Q_INVOKABLE void setLanguage(const QString &code);
    // The Boolean stored under `key`, or undefined.
    Q_INVOKABLE QVariant storedBool(const QString &key) const;
    Q_INVOKABLE void storeBool(const QString &key, bool value);
    // The notes and categories as a fresh store reads them back.
    Q_INVOKABLE QVariantList storedNotes() const;
    Q_INVOKABLE QVariantList storedCategories() const;
    // The stored form of a colour ("#rrggbb") and its opacity, for checks.
    Q_INVOKABLE QString hexOf(const QVariant &category) const;
    Q_INVOKABLE double alphaOf(const QVariant &category) const;
    Q_INVOKABLE bool isStandardBlue(const QVariant &category) const;
    Q_INVOKABLE bool fileExists(const QString &path) const;
    // Makes every write of the settings file fail as a full disk ("full") or a failing
    // disk ("error") does, until called with "".
    Q_INVOKABLE void failWrites(const QString &how);
    // Stores `bytes` (UTF-8) under `key` with any type code, as a damaged or newer file would.
    Q_INVOKABLE void storeRaw(const QString &key, int type, const QString &bytes);
    // Stores `count` notes in parts, as the app leaves them, in one write: titled "note <i>",
    // with 600-character bodies, in Work when i is odd and Personal otherwise.
    Q_INVOKABLE void storeManyNotes(int count);
    // Four notes in two categories, as the accessibility tests read them: Groceries and
    // Dentist (personal), Roadmap and Budget (work).
    void storeSampleNotes();
    // Sets the clock of `store` (deletions, versions, days left go by it) to `time`, where
    // it stays until moved again; a null time gives it the real clock back.
    Q_INVOKABLE void setClock(NoteStore *store, const QDateTime &time);
    // Moves the clock set by setClock() on by `minutes` (back when negative).
    Q_INVOKABLE void advanceClock(int minutes);

    // Files for the import and export tests. A fresh empty folder, kept until the tests end.
    Q_INVOKABLE QString makeTempDir();
    // Writes `text` (UTF-8) to `path`, whole; false when it cannot.
    Q_INVOKABLE bool writeFile(const QString &path, const QString &text);
    Q_INVOKABLE QUrl fileUrl(const QString &path) const { return QUrl::fromLocalFile(path); }
    // The names of the files in `folder`, sorted; none when it is missing.
    Q_INVOKABLE QStringList filesIn(const QString &folder) const;
    Q_INVOKABLE bool removeFile(const QString &path) { return QFile::remove(path); }
    // A named pipe at `path`: a reader of it waits until feedPipe() writes `text` into it and
    // closes it. An import of it is thus held running for as long as a test needs.
    Q_INVOKABLE bool makePipe(const QString &path);
    // False when no reader opened the pipe within ten seconds.
    Q_INVOKABLE bool feedPipe(const QString &path, const QString &text);
    // Drags files from another program over the window of `item`, at (x, y) of `item`:
    // "enter" brings the drag in (moving it there), "drop" lets go, "leave" takes it away.
    // Returns whether the window took the drag (enter) or the drop.
    Q_INVOKABLE bool dragFiles(QQuickItem *item, const QList<QUrl> &urls, qreal x, qreal y, const QString &phase);

private:
    AppData &appData() const;

    QPointer<QQmlEngine> m_engine;
    // The stand-in desktop that setDesktop() gave the app's data (owned there).
    class FakeDesktop *m_desktop = nullptr;
    // The stores newStore() made since the last resetDefaults().
    std::vector<std::unique_ptr<NoteStore>> m_stores;
    // The time the clocks set by setClock() tell; shared, so advanceClock() moves them all.
    std::shared_ptr<QDateTime> m_now = std::make_shared<QDateTime>();
    std::vector<std::unique_ptr<QTemporaryDir>> m_dirs;
    // What the drag in progress carries; a drop target reads it until the drag ends.
    QMimeData m_dragData;
};
