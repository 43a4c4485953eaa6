/*
 * Lets QML tests set up and inspect the app's stored state and fake what surrounds it: desktop
 * settings, failing disk writes, the clock, pipes and file drags. State goes through the AppData
 * of the QML engine, so a test and the screens it drives work on the same defaults.
 * resetDefaults() brings notes, categories, settings and desktop back to a known start and ends
 * the life of every store given out by newStore(). It does not itself undo failWrites(), so a test
 * that turns failures on has to turn them off again.
 */
#include "qmltestsupport.h"

#include "appdata.h"
#include "defaultsstore.h"
#include "notestore.h"
#include "storedform.h"
#include "faultinjection.h"
#include "fakedesktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TestSupport::TestSupport(QQmlEngine *engine, QObject *parent) : QObject(parent), m_engine(engine) { }

TestSupport::~TestSupport() = default;

AppData &TestSupport::appData() const
{
    AppData *data = AppData::of(m_engine);
    Q_ASSERT(data); // every test runner serves its engines an AppData
    return *data;
}

QString TestSupport::screenshotDir() const
{
    const QString dir = QStringLiteral(PLOVI_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir;
}

void TestSupport::resetDefaults(bool isFirstLaunch)
{
    // The stores of the case before go first, so nothing they held is saved over the reset.
    m_stores.clear();
    appData().restartNoteStore();
    DefaultsStore &d = appData().defaults();
    d.setData(QString::fromLatin1(NoteStore::notesKey), StoredForm::encodeNotes({}));
    QList<DefaultsStore::Write> history { DefaultsStore::Write::removal(QString::fromLatin1(NoteStore::recentlyDeletedKey)),
                                          DefaultsStore::Write::removal(QString::fromLatin1(NoteStore::retentionKey)),
                                          DefaultsStore::Write::removal(QString::fromLatin1(AppSettings::textSizeKey)),
                                          DefaultsStore::Write::removal(QString::fromLatin1(AppSettings::increaseContrastKey)) };
    // Version keys share a prefix and vary in number, so they are looked up and join the same
    // batch of removals.
    for (const QString &key : d.keys(QString::fromLatin1(NoteStore::versionKeyPrefix)))
        history.append(DefaultsStore::Write::removal(key));
    d.write(history);
    d.setData(QString::fromLatin1(NoteStore::categoriesKey), StoredForm::encodeCategories(Category::builtIns()));
    d.setBool(QStringLiteral("isFirstLaunch"), isFirstLaunch);
    setLanguage(QStringLiteral("en"));
    setDesktop(0, false);
}

// A size of 0 or less means the desktop reports no font size. The source's new owner is the app's
// desktop settings; m_desktop only points at it, so that setDesktopScheme() can change it later.
void TestSupport::setDesktop(double fontPoints, bool highContrast)
{
    auto desktop = std::make_unique<FakeDesktop>(fontPoints > 0 ? std::optional<qreal>(fontPoints) : std::nullopt);
    desktop->setContrast(highContrast ? 1 : 0);
    m_desktop = desktop.get();
    appData().desktop().setSource(std::move(desktop));
}

void TestSupport::setDesktopScheme(int scheme)
{
    // Without a fake in place there is nothing to send the scheme through, so a plain one is
    // installed first.
    if (!m_desktop)
        setDesktop(0, false);
    m_desktop->setSetting(QString::fromLatin1(DesktopSettings::appearanceNamespace),
                              QString::fromLatin1(DesktopSettings::colorSchemeKey), QVariant(uint(scheme)));
}

void TestSupport::setLanguage(const QString &code)
{
    appData().settings()->setSelectedLanguage(code);
    if (m_engine)
        m_engine->retranslate();
}

// An invalid QVariant means nothing is stored, which a test can tell apart from a stored false.
QVariant TestSupport::storedBool(const QString &key) const
{
    const auto value = appData().defaults().boolean(key);
    return value ? QVariant(*value) : QVariant();
}

void TestSupport::storeBool(const QString &key, bool value)
{
    appData().defaults().setBool(key, value);
}

// Reads through a fresh store, so the result shows what was saved, not what a live store still
// holds in memory.
QVariantList TestSupport::storedNotes() const
{
    NoteStore store(appData().defaults());
    store.loadNotes();
    QVariantList list;
    for (const Note &n : store.notes())
        list.append(QVariant::fromValue(n));
    return list;
}

QVariantList TestSupport::storedCategories() const
{
    NoteStore store(appData().defaults());
    store.loadCategories();
    QVariantList list;
    for (const Category &c : store.categories())
        list.append(QVariant::fromValue(c));
    return list;
}

NoteStore *TestSupport::newStore()
{
    m_stores.push_back(std::make_unique<NoteStore>(appData().defaults()));
    // The engine would otherwise take ownership of a parentless object returned to QML and could
    // garbage-collect it, while m_stores deletes it too.
    QJSEngine::setObjectOwnership(m_stores.back().get(), QJSEngine::CppOwnership);
    return m_stores.back().get();
}

QString TestSupport::hexOf(const QVariant &category) const
{
    return category.value<Category>().color().toHex();
}

double TestSupport::alphaOf(const QVariant &category) const
{
    return category.value<Category>().color().alpha;
}

bool TestSupport::isStandardBlue(const QVariant &category) const
{
    return category.value<Category>().color() == Color::standardBlue();
}

bool TestSupport::fileExists(const QString &path) const
{
    return QFileInfo::exists(path);
}

// "full" and "error" pick the failure; any other text makes writes work again. The setting is
// process-wide and acts only on databases opened through FaultyVfs. With "full", writes report
// SQLITE_FULL but syncs report SQLITE_IOERR_FSYNC.
void TestSupport::failWrites(const QString &how)
{
    FaultyVfs::failWrites(how == QLatin1String("full") ? SQLITE_FULL
                              : how == QLatin1String("error") ? SQLITE_IOERR_WRITE
                                                              : SQLITE_OK);
}

void TestSupport::storeRaw(const QString &key, int type, const QString &bytes)
{
    appData().defaults().write({ { key, DefaultsStore::Type(type), bytes.toUtf8() } });
}

// Builds the stored array piece by piece, bypassing NoteStore. Each text is 600 times one letter:
// note 27 gets 'b' (27 % 26 = 1) and, being odd, the work category. A count of 0 stores "[]".
void TestSupport::storeManyNotes(int count)
{
    QList<QByteArray> parts { "[" };
    for (int i = 0; i < count; ++i) {
        if (i)
            parts.append(",");
        parts.append(StoredForm::encode(Note(QStringLiteral("note %1").arg(i), QString(600, QChar(u'a' + i % 26)),
                                             i % 2 ? Category::work() : Category::personal())));
    }
    parts.append("]");
    appData().defaults().setDataParts(QString::fromLatin1(NoteStore::notesKey), parts);
}

// The store's clock holds the pointer, not the time, so advanceClock() moves it later. The time is
// shared: setting it for one store changes it for each store already on this clock. An invalid
// time gives the store an empty clock instead.
void TestSupport::setClock(NoteStore *store, const QDateTime &time)
{
    if (!store)
        return;
    if (!time.isValid()) {
        store->setClock({});
        return;
    }
    *m_now = time.toUTC();
    store->setClock([now = m_now] { return *now; });
}

// Minutes are widened before multiplying, as 35,791,395 of them would overflow an int once turned
// into seconds.
void TestSupport::advanceClock(int minutes)
{
    *m_now = m_now->addSecs(qint64(minutes) * 60);
}

void TestSupport::storeSampleNotes()
{
    NoteStore store(appData().defaults());
    store.loadNotes();
    store.loadCategories();
    store.addNote(QStringLiteral("Groceries"), QStringLiteral("Milk, eggs"), Category::personal());
    store.addNote(QStringLiteral("Roadmap"), QStringLiteral("Ship it"), Category::work());
    store.addNote(QStringLiteral("Dentist"), QStringLiteral("Tuesday"), Category::personal());
    store.addNote(QStringLiteral("Budget"), QStringLiteral("Numbers"), Category::work());
}

QString TestSupport::makeTempDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        return {};
    const QString path = dir->path();
    // QTemporaryDir deletes its folder when destroyed, so it is kept here for the path to stay
    // usable.
    m_dirs.push_back(std::move(dir));
    return path;
}

bool TestSupport::writeFile(const QString &path, const QString &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    // commit() also fails when the write before it did, and the file at the path is replaced only
    // on success.
    return file.commit();
}

// Hidden files are listed too, so leftover dot files show up; subfolders are not.
QStringList TestSupport::filesIn(const QString &folder) const
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool TestSupport::makePipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool TestSupport::feedPipe(const QString &path, const QString &text)
{
    // Not blocking: a pipe nobody reads fails to open (ENXIO) until its reader comes.
    int fd = -1;
    const QDeadlineTimer deadline(10000);
    while ((fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || deadline.hasExpired())
            return false;
        // Keeps the event loop turning, so a reader started from this thread can still open its
        // end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const QByteArray bytes = text.toUtf8();
    qsizetype written = 0;
    // The pipe is blocking again by now, so text beyond its buffer waits for the reader, which
    // must then be draining it outside this thread. One write may take only part of the bytes, and
    // an interrupted one is repeated.
    while (written < bytes.size()) {
        const auto n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    return written == bytes.size();
}

// Sends drag events straight to the item's window, with x and y in the item's own coordinates.
// Call "enter" before "drop": Qt Quick delivers a drop only to items that took the drag. Any other
// phase sends a leave and returns true.
bool TestSupport::dragFiles(QQuickItem *item, const QList<QUrl> &urls, qreal x, qreal y, const QString &phase)
{
    if (!item || !item->window())
        return false;
    QQuickWindow *window = item->window();
    const QPoint at = item->mapToScene(QPointF(x, y)).toPoint();
    m_dragData.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    if (phase == QLatin1String("enter")) {
        QDragEnterEvent enter(at, actions, &m_dragData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, actions, &m_dragData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &move);
        return move.isAccepted();
    }
    if (phase == QLatin1String("drop")) {
        QDropEvent drop(at, actions, &m_dragData, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &drop);
        return drop.isAccepted();
    }
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return true;
}
