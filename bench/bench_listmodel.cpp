// One keystroke in the home screen's search field at 1k, 10k and 100k notes: the list
// model's re-filter alone (typing a letter, deleting one, the first letter), and the whole
// frame (re-filter, list layout and one rendered frame of the real home screen, software
// renderer, 390x844).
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

#include <memory>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Points the app's defaults store at a fresh file holding `count` stored notes.
void storeNotes(int count)
{
    static int files = 0;
    DefaultsStore::setStandardPath(tempDir().filePath(QStringLiteral("bench-%1.sqlite3").arg(++files)));
    DefaultsStore::standard().setData(QString::fromLatin1(NoteStore::notesKey),
                                      StoredForm::encodeNotes(makeNotes(count)));
}

// The texts typed, one keystroke apart; the cycle types "meet" and deletes it again.
const QStringList typing = { QStringLiteral("m"),   QStringLiteral("me"), QStringLiteral("mee"),
                             QStringLiteral("meet"), QStringLiteral("mee"), QStringLiteral("me"),
                             QStringLiteral("m"),   QString() };

void BM_ModelKeystroke(benchmark::State &state)
{
    storeNotes(int(state.range(0)));
    NoteStore store;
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
    storeNotes(int(state.range(0)));
    NoteStore store;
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
    storeNotes(int(state.range(0)));
    NoteStore store;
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

// The real home screen: set the search text, then render one frame.
void BM_HomeKeystrokeFrame(benchmark::State &state)
{
    storeNotes(int(state.range(0)));
    QQmlEngine engine;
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
BENCHMARK(BM_HomeKeystrokeFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DefaultsStore::setStandardPath(QStringLiteral(":memory:"));
    return 0;
}
