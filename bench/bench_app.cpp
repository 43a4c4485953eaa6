// The app end to end, timed inside the process by the window's frame swaps:
//
//   bench_app make COUNT FILE     writes a settings file holding COUNT notes (as the app
//                                 leaves them after a save), past the first launch; with
//                                 BENCH_HISTORY="DELETED VERSIONS" also that many notes in
//                                 Recently Deleted and earlier versions of the notes
//   bench_app app FILE COUNT      starts the app's own window (Main.qml, set up as main.cpp
//                                 does) on FILE and measures it
//   bench_app blank               a blank Qt Quick window started the same way, measured
//                                 the same way where that means anything
//   bench_app makelong FILE       writes a settings file holding one note with a 20 MB body
//   bench_app done FILE           starts the app on FILE, opens that note, edits it and
//                                 presses Done while the window is asked for a frame after
//                                 every frame
//
// Figures, one "name value" line each (milliseconds, or MB for memory): exec to the first
// frame showing a note card (or the home screen when there are no notes); exec to the end
// of the background load of the notes (for a blank window: when it is measured), and the time
// between the two, also as the CPU time of all threads; the longest time without a frame in
// the second after that; keystroke to frame for a query that extends the last one and for one that
// tests every note; Save to frame for the first add of the session and for a later one; the
// same for a delete (into Recently Deleted) and an edit that keeps an earlier version; the
// median frame while
// scrolling the home list 120 px a frame; peak resident memory. "Exec" is the moment the
// calling script wrote into BENCH_EXEC_NS (CLOCK_REALTIME, ns) just before starting us.
//
// The Done figures: the longest time between two frames from Done to the first frame after
// the note is saved (for that long no frame is drawn: the window stands still), and the time
// from Done to the save being committed.
#include "appdata.h"
#include "benchdata.h"
#include "defaultsstore.h"
#include "localizationtranslator.h"
#include "notestore.h"
#include "storedform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <sys/resource.h>
#include <functional>
#include <optional>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

double realtimeMs()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// CPU time of the whole process (every thread) so far: on a machine shared with other work,
// what the app spends, apart from how long it waited for a core.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

void report(const char *name, double value)
{
    std::printf("%s %.2f\n", name, value);
    std::fflush(stdout);
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &test)
{
    if (!root)
        return nullptr;
    if (test(root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, test))
            return found;
    }
    return nullptr;
}

bool isType(QObject *object, const char *prefix)
{
    return QByteArray(object->metaObject()->className()).startsWith(prefix);
}

// Runs the event loop until the window has swapped a frame after `change` ran; the time
// from `change` to that swap, in ms.
double frameAfter(QQuickWindow *window, const std::function<void()> &change)
{
    QEventLoop loop;
    QElapsedTimer timer;
    double elapsed = -1;
    const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        elapsed = double(timer.nsecsElapsed()) / 1e6;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    timer.start();
    change();
    window->update();
    loop.exec();
    QObject::disconnect(c);
    return elapsed;
}

int make(int count, const QString &path, BenchHistory history)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    DefaultsStore store(path);
    store.setBool(QStringLiteral("isFirstLaunch"), false);
    store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("en"));
    const QList<Note> notes = makeNotes(count);
    if (count > 0 && !store.setDataParts(QString::fromLatin1(NoteStore::notesKey), storedParts(notes)))
        return 1;
    if (!history.isEmpty() && !writeHistory(store, notes, history))
        return 1;
    std::printf("json_mb %.2f\n", double(StoredForm::encodeNotes(notes).size()) / (1024 * 1024));
    return 0;
}

// One note with a body of 10 M UTF-16 units (20 MB): lines of the usual notes' words.
int makeLong(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    DefaultsStore store(path);
    store.setBool(QStringLiteral("isFirstLaunch"), false);
    store.setText(QStringLiteral("selectedLanguage"), QStringLiteral("en"));
    const QList<Note> lines = makeNotes(1000);
    QString body;
    body.reserve(10 * 1024 * 1024 + 400);
    while (body.size() < 10 * 1024 * 1024) {
        for (const Note &line : lines)
            body += line.content + QLatin1Char('\n');
    }
    const QList<Note> notes { Note(QStringLiteral("Long"), body, Category::work()) };
    return store.setDataParts(QString::fromLatin1(NoteStore::notesKey), storedParts(notes)) ? 0 : 1;
}

// Opens the one note, edits its body and presses Done while the window draws a frame after
// every frame; reports the longest time between two frames from Done to the first frame
// after the save, and the time the save took.
int measureDone(QQuickWindow *window, QQuickItem *home, NoteStore *store)
{
    if (!store || store->noteCount() != 1)
        return 1;
    QElapsedTimer clock;
    clock.start();
    QList<double> swaps;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        swaps << double(clock.nsecsElapsed()) / 1e6;
        window->update();
    });
    // Runs the event loop until `frames` more frames are drawn and `ready` holds.
    const auto waitFrames = [&](qsizetype frames, const std::function<bool()> &ready = {}) {
        QEventLoop loop;
        const qsizetype until = swaps.size() + frames;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (swaps.size() >= until && (!ready || ready()))
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
        return swaps.size() >= until && (!ready || ready());
    };

    const qsizetype length = store->notes().constFirst().content.size();
    home->setProperty("selectedNote", QVariant::fromValue(store->notes().constFirst()));
    QQuickItem *detail = nullptr;
    const auto detailShown = [&] {
        detail = findItem(window->contentItem(),
                          [](QQuickItem *i) { return isType(i, "NoteDetailView") && i->isVisible(); });
        return detail != nullptr;
    };
    // The sheet slides in; give it a second of frames to settle.
    if (!waitFrames(60, detailShown))
        return 1;
    QMetaObject::invokeMethod(detail, "edit");
    QQuickItem *editor = nullptr;
    const auto editorShown = [&] {
        editor = findItem(detail, [](QQuickItem *i) {
            return i->objectName() == QLatin1String("bodyPieceEditor") && i->isVisible();
        });
        return editor != nullptr;
    };
    if (!waitFrames(30, editorShown))
        return 1;
    QMetaObject::invokeMethod(editor, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("x")));
    waitFrames(30);

    // Done, pressed from the event loop as a click would.
    double doneAt = -1, savedAt = -1;
    QTimer::singleShot(0, detail, [&] {
        doneAt = double(clock.nsecsElapsed()) / 1e6;
        QMetaObject::invokeMethod(detail, "done");
        savedAt = double(clock.nsecsElapsed()) / 1e6;
    });
    const auto saved = [&] {
        return savedAt >= 0 && !store->hasUnsavedChanges() && !store->notes().isEmpty()
            && store->notes().constFirst().content.size() == length + 1;
    };
    if (!waitFrames(1, [&] { return savedAt >= 0; }) || !saved()) {
        std::fprintf(stderr, "the note was not saved\n");
        return 1;
    }
    waitFrames(10);
    // From the last frame before Done to the first frame after the save.
    double stall = 0;
    for (qsizetype i = 1; i < swaps.size(); ++i) {
        if (swaps[i] > doneAt && swaps[i - 1] < savedAt)
            stall = std::max(stall, swaps[i] - swaps[i - 1]);
        if (swaps[i - 1] > savedAt)
            break;
    }
    report("done_stall_ms", stall);
    report("done_saved_ms", savedAt - doneAt);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const double startedMs = qEnvironmentVariableIsSet("BENCH_EXEC_NS")
        ? qEnvironmentVariable("BENCH_EXEC_NS").toDouble() / 1e6
        : realtimeMs();
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "make" && argc == 4) {
        QCoreApplication app(argc, argv);
        const QList<QByteArray> sizes = qgetenv("BENCH_HISTORY").simplified().split(' ');
        BenchHistory history;
        history.deleted = sizes.value(0).toInt();
        history.versions = sizes.value(1).toInt();
        return make(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]), history);
    }
    if (mode == "makelong" && argc == 3) {
        QCoreApplication app(argc, argv);
        return makeLong(QString::fromLocal8Bit(argv[2]));
    }
    const bool done = mode == "done" && argc == 3;
    if (!(mode == "app" && argc == 4) && mode != "blank" && !done) {
        std::fprintf(stderr, "usage: bench_app make COUNT FILE | app FILE COUNT | blank | makelong FILE | done FILE\n");
        return 2;
    }
    const bool blank = mode == "blank";

    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Plovi"));
    QGuiApplication::setApplicationName(QStringLiteral("Plovi.Notes"));
    // The app's data on the given file, as main.cpp makes it; made before the engine so it
    // outlives it.
    std::optional<AppData> data;
    if (!blank)
        data.emplace(QString::fromLocal8Bit(argv[2]));
    LocalizationTranslator translator;
    if (!blank)
        QCoreApplication::installTranslator(&translator);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    if (data)
        data->serve(&engine);
    if (blank)
        engine.loadData("import QtQuick\nWindow { visible: true; width: 390; height: 844\n"
                        "Rectangle { objectName: \"probe\"; anchors.fill: parent } }");
    else
        engine.load(QUrl(QStringLiteral("qrc:/Plovi/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;

    // Exec to the first frame that shows what the user waits for.
    const int count = blank ? 0 : done ? 1 : QByteArray(argv[3]).toInt();
    double firstFrameMs = -1;
    double firstFrameCpuMs = 0;
    {
        QEventLoop loop;
        bool reported = false;
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            if (reported)
                return;
            const bool shown = blank
                || findItem(window->contentItem(), [&](QQuickItem *item) {
                       return isType(item, count ? "NoteCardView" : "ContentView") && item->isVisible()
                           && item->opacity() > 0;
                   });
            if (shown) {
                reported = true;
                firstFrameMs = realtimeMs() - startedMs;
                firstFrameCpuMs = cpuMs();
                report("first_frame_ms", firstFrameMs);
                loop.quit();
            }
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QQuickItem *home = blank ? findItem(window->contentItem(), [](QQuickItem *i) { return i->objectName() == "probe"; })
                             : findItem(window->contentItem(), [](QQuickItem *i) { return isType(i, "ContentView"); });
    if (!home)
        return 1;
    // A long list loads its later notes in the background after the first frame: the
    // figures below are taken once it is all in.
    NoteStore *store = blank ? nullptr : home->property("noteStore").value<NoteStore *>();
    if (store) {
        QEventLoop loop;
        QObject::connect(store, &NoteStore::loadingChanged, &loop, [&] {
            if (!store->isLoading())
                loop.quit();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        if (store->isLoading())
            loop.exec();
    }
    const double allLoadedMs = realtimeMs() - startedMs;
    report("all_loaded_ms", allLoadedMs);
    // From the first card to the whole list searchable: what a long list adds.
    report("rest_loaded_ms", allLoadedMs - firstFrameMs);
    report("rest_loaded_cpu_ms", cpuMs() - firstFrameCpuMs);
    if (done)
        return measureDone(window, home, store);

    // The longest time without a frame in the second after the list is in, while the window
    // is asked for a frame after every frame: work that starts once the notes are in and
    // holds up the window shows here.
    {
        QElapsedTimer clock;
        double last = 0, longest = 0;
        QEventLoop loop;
        const auto c = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            const double at = double(clock.nsecsElapsed()) / 1e6;
            longest = std::max(longest, at - last);
            last = at;
            if (at >= 1000)
                loop.quit();
            else
                window->update();
        });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        clock.start();
        window->update();
        loop.exec();
        QObject::disconnect(c);
        report("after_load_stall_ms", longest);
    }

    // Every figure below is the median of a few; a blank window gets a trivial change.
    const auto change = [&](const char *property, const QVariant &value) {
        return frameAfter(window, [&] { home->setProperty(blank ? "opacity" : property, blank ? QVariant(value.toString().size() % 2 ? 0.99 : 1.0) : value); });
    };
    QList<double> extend, full;
    for (int i = 0; i < 5; ++i) {
        full << change("searchQuery", QStringLiteral("m"));
        extend << change("searchQuery", QStringLiteral("me"));
        full << change("searchQuery", QStringLiteral("m"));
        change("searchQuery", QString());
    }
    report("keystroke_extend_ms", median(extend));
    report("keystroke_full_ms", median(full));

    const auto save = [&](int i) {
        return frameAfter(window, [&] {
            if (store)
                store->addNote(QStringLiteral("Bench %1").arg(i), QStringLiteral("added"), Category::work());
            else
                home->setProperty("opacity", i % 2 ? 0.99 : 1.0);
        });
    };
    report("save_first_ms", save(0));
    QList<double> later;
    for (int i = 1; i < 4; ++i)
        later << save(i);
    report("save_later_ms", median(later));
    if (store) {
        // The notes just added go again, into Recently Deleted: the first delete of the
        // session and later ones.
        QList<double> deletes;
        for (int i = 0; i < 4; ++i)
            deletes << frameAfter(window, [&] { store->deleteNote({ store->noteCount() - 1 }); });
        report("delete_first_ms", deletes.takeFirst());
        report("delete_later_ms", median(deletes));
        // Edits of notes spread over the list, each keeping the text before as a version.
        QList<double> edits;
        for (int i = 0; i < 4 && store->noteCount() > 0; ++i) {
            const Note n = store->notes()[int(qint64(store->noteCount() - 1) * i / 3)];
            edits << frameAfter(window, [&] { store->updateNote(n.id, n.title + QLatin1Char('!'), n.content, n.category); });
        }
        report("edit_first_ms", edits.value(0, -1));
        report("edit_later_ms", median(edits.mid(1)));
    }

    QQuickItem *list = blank ? home : findItem(home, [](QQuickItem *i) {
        const auto *model = i->inherits("QQuickListView") ? i->property("model").value<QObject *>() : nullptr;
        return model && model->inherits("NoteListModel");
    });
    QList<double> scroll;
    for (int i = 1; list && i <= 60; ++i) {
        scroll << frameAfter(window, [&] {
            if (blank)
                list->setY(i % 2);
            else
                list->setProperty("contentY", 120.0 * i);
        });
    }
    report("scroll_frame_ms", median(scroll));
    report("peak_mb", peakResidentMb());
    return 0;
}
