// One keystroke in the home screen's search field at 1k, 10k and 100k notes: the list
// model's re-filter alone (typing a letter, deleting one, the first letter, the first
// keystroke after a load), and the whole frame (re-filter, list layout and one rendered
// frame of the real home screen with its ListView of note cards, 390x844), for a keystroke
// that extends the query (only listed rows are tested) and one that tests every note; and
// one frame of scrolling the home list.
//
// `bench_listmodel [REPETITIONS] [benchmark flags]` (1 repetition by default).
#include "benchargs.h"
#include "appdata.h"
#include "benchdata.h"
#include "defaultsstore.h"
#include "notelistmodel.h"
#include "notestore.h"
#include "storedform.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The app's data on a fresh defaults file holding `count` stored notes.
std::unique_ptr<AppData> storeNotes(int count)
{
    static int files = 0;
    auto data = std::make_unique<AppData>(tempDir().filePath(QStringLiteral("bench-%1.sqlite3").arg(++files)));
    data->defaults().setData(QString::fromLatin1(NoteStore::notesKey), StoredForm::encodeNotes(makeNotes(count)));
    return data;
}

// The texts typed, one keystroke apart; the cycle types "meet" and deletes it again.
const QStringList typing = { QStringLiteral("m"),   QStringLiteral("me"), QStringLiteral("mee"),
                             QStringLiteral("meet"), QStringLiteral("mee"), QStringLiteral("me"),
                             QStringLiteral("m"),   QString() };

void BM_ModelKeystroke(benchmark::State &state)
{
    const auto data = storeNotes(int(state.range(0)));
    NoteStore store(data->defaults());
    store.loadNotes();
    NoteListModel model;
    model.setStore(&store);
    // Warm the store's folded texts as the first search of a run does.
    model.setSearchQuery(QStringLiteral("x"));
    model.setSearchQuery(QString());
    qsizetype i = 0;
    for (auto _ : state) {
        model.setSearchQuery(typing[i % typing.size()]);
        benchmark::DoNotOptimize(model.count());
        ++i;
    }
    state.SetLabel("cycle: m, me, mee, meet and back to empty");
}

// Only the keystrokes that add a letter to a non-empty text (re-checks listed rows only).
void BM_ModelKeystroke_Narrowing(benchmark::State &state)
{
    const auto data = storeNotes(int(state.range(0)));
    NoteStore store(data->defaults());
    store.loadNotes();
    NoteListModel model;
    model.setStore(&store);
    model.setSearchQuery(QStringLiteral("x"));
    for (auto _ : state) {
        state.PauseTiming();
        model.setSearchQuery(QStringLiteral("m"));
        state.ResumeTiming();
        model.setSearchQuery(QStringLiteral("me"));
        benchmark::DoNotOptimize(model.count());
    }
}

// Deleting a letter: every note is tested again.
void BM_ModelKeystroke_Widening(benchmark::State &state)
{
    const auto data = storeNotes(int(state.range(0)));
    NoteStore store(data->defaults());
    store.loadNotes();
    NoteListModel model;
    model.setStore(&store);
    model.setSearchQuery(QStringLiteral("x"));
    for (auto _ : state) {
        state.PauseTiming();
        model.setSearchQuery(QStringLiteral("meet"));
        state.ResumeTiming();
        model.setSearchQuery(QStringLiteral("mee"));
        benchmark::DoNotOptimize(model.count());
    }
}

// The first keystroke after a load costs what a later full pass does: the search texts
// are prepared while loading.
void BM_ModelFirstKeystrokeAfterLoad(benchmark::State &state)
{
    const auto data = storeNotes(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<NoteStore>(data->defaults());
        store->loadNotes();
        auto model = std::make_unique<NoteListModel>();
        model->setStore(store.get());
        state.ResumeTiming();
        model->setSearchQuery(QStringLiteral("m"));
        benchmark::DoNotOptimize(model->count());
        state.PauseTiming();
        model.reset();
        store.reset();
        state.ResumeTiming();
    }
}

// The real home screen in a window, loaded with `count` notes and drawn once.
struct Home
{
    explicit Home(int count) : data(storeNotes(count))
    {
        data->serve(&engine);
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Plovi\nContentView { width: 390; height: 844 }", QUrl());
        object.reset(component.create());
        item = qobject_cast<QQuickItem *>(object.get());
        if (!item) {
            error = component.errorString();
            return;
        }
        window.resize(390, 844);
        item->setParentItem(window.contentItem());
        window.show();
        window.grabWindow(); // first frame builds the visible rows
        for (QQuickItem *child : item->findChildren<QQuickItem *>()) {
            if (child->inherits("QQuickListView") && child->property("model").value<QObject *>()
                && child->property("model").value<QObject *>()->inherits("NoteListModel"))
                list = child;
        }
    }
    void type(const QString &text) { item->setProperty("searchQuery", text); }

    std::unique_ptr<AppData> data;
    QQmlEngine engine;
    std::unique_ptr<QObject> object;
    QQuickItem *item = nullptr;
    QQuickItem *list = nullptr;
    QQuickWindow window;
    QString error;
};

// A keystroke that extends the query ("m" to "me"): only the listed rows are tested.
void BM_HomeKeystrokeFrame_Extend(benchmark::State &state)
{
    Home home(int(state.range(0)));
    if (!home.item) {
        state.SkipWithError(qPrintable(home.error));
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        home.type(QStringLiteral("m"));
        home.window.grabWindow();
        state.ResumeTiming();
        home.type(QStringLiteral("me"));
        benchmark::DoNotOptimize(home.window.grabWindow());
    }
    state.SetLabel("m -> me: re-filter + layout + one frame");
}

// A keystroke that tests every note: the first letter, and a Backspace.
void BM_HomeKeystrokeFrame_FullPass(benchmark::State &state)
{
    Home home(int(state.range(0)));
    if (!home.item) {
        state.SkipWithError(qPrintable(home.error));
        return;
    }
    qsizetype i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool first = i++ % 2 == 0;
        home.type(first ? QString() : QStringLiteral("meet"));
        home.window.grabWindow();
        state.ResumeTiming();
        home.type(first ? QStringLiteral("m") : QStringLiteral("mee"));
        benchmark::DoNotOptimize(home.window.grabWindow());
    }
    state.SetLabel("'' -> m and meet -> mee: re-filter + layout + one frame");
}

// One frame of scrolling the full list by a wheel step's worth.
void BM_HomeScrollFrame(benchmark::State &state)
{
    Home home(int(state.range(0)));
    if (!home.item || !home.list) {
        state.SkipWithError("no home list");
        return;
    }
    qreal y = 0;
    for (auto _ : state) {
        y += 120;
        if (y > home.list->property("contentHeight").toReal() - home.list->height())
            y = 0;
        home.list->setProperty("contentY", y);
        benchmark::DoNotOptimize(home.window.grabWindow());
    }
    state.SetLabel("contentY += 120 + one frame");
}

// A note with a 20 MB body: its detail screen built and drawn, then one frame of
// scrolling it and one keystroke in its editor.
QString longBody()
{
    static QString body;
    if (body.isEmpty()) {
        const QList<Note> notes = makeNotes(1000);
        while (body.size() < 10 * 1024 * 1024) // 10 M characters of UTF-16: 20 MB
            for (const Note &note : notes)
                body += note.content + QLatin1Char('\n');
    }
    return body;
}

struct Detail
{
    Detail()
    {
        data = storeNotes(0);
        store = std::make_unique<NoteStore>(data->defaults());
        store->addNote(QStringLiteral("Long"), longBody(), Category::work());
        engine.addImportPath(QStringLiteral("qrc:/"));
        component = std::make_unique<QQmlComponent>(&engine);
        component->setData("import QtQuick\nimport Plovi\nNoteDetailView { width: 390; height: 844 }", QUrl());
        window.resize(390, 844);
        window.show();
    }
    // Builds the screen for the note and draws it.
    void open()
    {
        // In the window from the start, as the app builds it.
        object.reset(component->beginCreate(engine.rootContext()));
        item = qobject_cast<QQuickItem *>(object.get());
        if (!item)
            return;
        item->setParentItem(window.contentItem());
        component->setInitialProperties(
            object.get(), { { QStringLiteral("noteStore"), QVariant::fromValue(store.get()) },
                            { QStringLiteral("note"), QVariant::fromValue(store->notes().constFirst()) } });
        component->completeCreate();
        window.grabWindow();
    }

    std::unique_ptr<AppData> data;
    std::unique_ptr<NoteStore> store;
    QQmlEngine engine;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QObject> object;
    QQuickItem *item = nullptr;
    QQuickWindow window;
};

void BM_DetailOpen20MB(benchmark::State &state)
{
    Detail detail;
    for (auto _ : state) {
        detail.open();
        if (!detail.item) {
            state.SkipWithError(qPrintable(detail.component->errorString()));
            return;
        }
        state.PauseTiming();
        detail.object.reset();
        state.ResumeTiming();
    }
    state.SetLabel("build + first frame of the detail screen, 20 MB body");
}

void BM_DetailScrollFrame20MB(benchmark::State &state)
{
    Detail detail;
    detail.open();
    QQuickItem *scroller = nullptr;
    for (QQuickItem *child : detail.item->findChildren<QQuickItem *>()) {
        if (!scroller && child->inherits("QQuickFlickable"))
            scroller = child;
    }
    if (!scroller) {
        state.SkipWithError("no scroller");
        return;
    }
    qreal y = 0;
    for (auto _ : state) {
        y += 120;
        scroller->setProperty("contentY", y);
        benchmark::DoNotOptimize(detail.window.grabWindow());
    }
}

void BM_DetailEditKeystroke20MB(benchmark::State &state)
{
    Detail detail;
    detail.open();
    QMetaObject::invokeMethod(detail.item, "edit");
    detail.window.grabWindow();
    // Repeated pieces are found through the item tree, not the object tree.
    QQuickItem *editor = nullptr;
    std::function<void(QQuickItem *)> find = [&](QQuickItem *at) {
        if (!editor && at->objectName() == QLatin1String("bodyPieceEditor") && at->isVisible())
            editor = at;
        for (QQuickItem *child : at->childItems())
            find(child);
    };
    find(detail.item);
    if (!editor) {
        state.SkipWithError("no editor");
        return;
    }
    for (auto _ : state) {
        QMetaObject::invokeMethod(editor, "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("x")));
        benchmark::DoNotOptimize(detail.window.grabWindow());
    }
    // Saving the edited body (after the timed loop).
    QMetaObject::invokeMethod(detail.item, "done");
}

// "done" after editing the 20 MB body: the body joined, saved and shown again.
void BM_DetailSave20MB(benchmark::State &state)
{
    Detail detail;
    detail.open();
    for (auto _ : state) {
        state.PauseTiming();
        QMetaObject::invokeMethod(detail.item, "edit");
        detail.window.grabWindow();
        state.ResumeTiming();
        QMetaObject::invokeMethod(detail.item, "done");
        benchmark::DoNotOptimize(detail.window.grabWindow());
    }
}

// The real home screen: set the search text, then render one frame.
void BM_HomeKeystrokeFrame(benchmark::State &state)
{
    const auto data = storeNotes(int(state.range(0)));
    QQmlEngine engine;
    data->serve(&engine);
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Plovi\nContentView { width: 390; height: 844 }", QUrl());
    std::unique_ptr<QObject> object(component.create());
    auto *home = qobject_cast<QQuickItem *>(object.get());
    if (!home) {
        state.SkipWithError(qPrintable(component.errorString()));
        return;
    }
    QQuickWindow window;
    window.resize(390, 844);
    home->setParentItem(window.contentItem());
    window.show();
    window.grabWindow(); // first frame builds the visible rows
    // The first search after a load folds every text once; measure the keystrokes after it.
    home->setProperty("searchQuery", QStringLiteral("x"));
    home->setProperty("searchQuery", QString());
    window.grabWindow();
    qsizetype i = 0;
    for (auto _ : state) {
        home->setProperty("searchQuery", typing[i % typing.size()]);
        benchmark::DoNotOptimize(window.grabWindow());
        ++i;
    }
    state.SetLabel("re-filter + layout + one software-rendered frame");
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_ModelKeystroke)->Apply(sizes);
BENCHMARK(BM_ModelKeystroke_Narrowing)->Apply(sizes);
BENCHMARK(BM_ModelKeystroke_Widening)->Apply(sizes);
BENCHMARK(BM_ModelFirstKeystrokeAfterLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeKeystrokeFrame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeKeystrokeFrame_Extend)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeKeystrokeFrame_FullPass)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeScrollFrame)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailOpen20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailScrollFrame20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailEditKeystroke20MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSave20MB)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> args = withRepetitions(argc, argv, 1);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
