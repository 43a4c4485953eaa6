// Note store costs at 1k, 10k and 100k notes: one change with its committed save, the first
// change after a load, opening the settings file, a load into a fresh store, and one search
// pass (Latin, Cyrillic and CJK queries, and two under a Turkish locale); each beside the
// naive pipeline (Qt's JSON classes + QSettings) in the same run, as the baseline.
//
// `bench_notestore [REPETITIONS] [benchmark flags]`: each case runs REPETITIONS times (3 by
// default) and is reported as mean, median and spread.
#include "benchargs.h"
#include "benchdata.h"
#include "defaultsstore.h"
#include "notestore.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString notesKey = QStringLiteral("notes");

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Writes `notes` the way the store leaves them after a save: one part per note.
void writeNotes(DefaultsStore &defaults, const QList<Note> &notes)
{
    defaults.setDataParts(notesKey, storedParts(notes));
}

// A defaults store file already holding `count` notes.
QString preparedDatabase(int count)
{
    const QString path = tempDir().filePath(QStringLiteral("ours-%1.sqlite3").arg(count));
    if (!QFile::exists(path)) {
        DefaultsStore store(path);
        writeNotes(store, makeNotes(count));
    }
    return path;
}

// The naive pipeline: Qt's JSON classes and QSettings.
struct Naive
{
    static QJsonObject toJson(const Note &n)
    {
        QJsonObject category;
        if (n.category.isCustom()) {
            const CustomCategory &c = n.category.customCategory();
            category[QStringLiteral("custom")] = QJsonObject { { QStringLiteral("_0"),
                QJsonObject { { QStringLiteral("id"), c.id.toString(QUuid::WithoutBraces).toUpper() },
                              { QStringLiteral("name"), c.name }, { QStringLiteral("icon"), c.icon },
                              { QStringLiteral("color"), c.color.toHex() } } } };
        } else {
            category[QLatin1String(Category::caseKey(n.category.kind()))] = QJsonObject();
        }
        return QJsonObject { { QStringLiteral("id"), n.id.toString(QUuid::WithoutBraces).toUpper() },
                             { QStringLiteral("title"), n.title },
                             { QStringLiteral("content"), n.content },
                             { QStringLiteral("category"), category } };
    }
    static Note fromJson(const QJsonObject &o)
    {
        Note n(QUuid::fromString(o.value(QStringLiteral("id")).toString()), o.value(QStringLiteral("title")).toString(),
               o.value(QStringLiteral("content")).toString(), Category::personal());
        const QJsonObject category = o.value(QStringLiteral("category")).toObject();
        for (Category::Kind kind : { Category::Personal, Category::Work, Category::Ideas, Category::Other }) {
            if (category.contains(QLatin1String(Category::caseKey(kind)))) {
                n.category = Category(kind);
                return n;
            }
        }
        const QJsonObject c = category.value(QStringLiteral("custom")).toObject().value(QStringLiteral("_0")).toObject();
        n.category = Category::custom(CustomCategory(QUuid::fromString(c.value(QStringLiteral("id")).toString()),
                                                     c.value(QStringLiteral("name")).toString(),
                                                     c.value(QStringLiteral("icon")).toString(),
                                                     Color::fromHex(c.value(QStringLiteral("color")).toString())));
        return n;
    }

    explicit Naive(int count)
        : settings(tempDir().filePath(QStringLiteral("naive-%1.ini").arg(count)), QSettings::IniFormat)
    {
        if (!settings.contains(notesKey)) {
            notes = makeNotes(count);
            save();
        }
    }
    void save()
    {
        QJsonArray array;
        for (const Note &n : notes)
            array.append(toJson(n));
        settings.setValue(notesKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
        settings.sync();
    }
    void load()
    {
        QSettings fresh(settings.fileName(), QSettings::IniFormat);
        const QJsonArray array = QJsonDocument::fromJson(fresh.value(notesKey).toByteArray()).array();
        QList<Note> loaded;
        loaded.reserve(array.size());
        for (const QJsonValue &v : array)
            loaded.append(fromJson(v.toObject()));
        notes = std::move(loaded);
    }
    int search(const QString &query) const
    {
        int found = 0;
        for (const Note &n : notes)
            found += n.title.contains(query, Qt::CaseInsensitive) || n.content.contains(query, Qt::CaseInsensitive);
        return found;
    }

    QSettings settings;
    QList<Note> notes;
};

enum Change { Add, Update, Delete };

void changeOurs(benchmark::State &state, Change change)
{
    const int count = int(state.range(0));
    DefaultsStore defaults(preparedDatabase(count));
    NoteStore store(defaults);
    store.loadNotes();
    store.saveNotes(); // encode every note once, as a running app has after its first change
    QRandomGenerator random(7);
    for (auto _ : state) {
        switch (change) {
        case Add:
            store.addNote(QStringLiteral("new"), QStringLiteral("body"), Category::work());
            break;
        case Update: {
            const Note &n = store.notes()[int(random.bounded(store.noteCount()))];
            store.updateNote(n.id, n.title + QLatin1Char('!'), n.content, n.category);
            break;
        }
        case Delete:
            store.deleteNote({ int(random.bounded(store.noteCount())) });
            // Keep the list at its size, untimed, so every iteration deletes a real note.
            state.PauseTiming();
            store.addNote(QStringLiteral("refill"), QStringLiteral("body"), Category::work());
            state.ResumeTiming();
            break;
        }
    }
    // Put the file back the way the next benchmark expects it.
    writeNotes(defaults, makeNotes(count));
}

void changeNaive(benchmark::State &state, Change change)
{
    const int count = int(state.range(0));
    Naive naive(count);
    naive.load();
    QRandomGenerator random(7);
    for (auto _ : state) {
        switch (change) {
        case Add:
            naive.notes.append(Note(QStringLiteral("new"), QStringLiteral("body"), Category::work()));
            break;
        case Update: {
            Note &n = naive.notes[int(random.bounded(naive.notes.size()))];
            n.title += QLatin1Char('!');
            break;
        }
        case Delete:
            naive.notes.removeAt(int(random.bounded(naive.notes.size())));
            naive.notes.append(Note(QStringLiteral("refill"), QStringLiteral("body"), Category::work()));
            break;
        }
        naive.save();
    }
    naive.notes = makeNotes(count);
    naive.save();
}

void BM_AddNote(benchmark::State &s) { changeOurs(s, Add); }
void BM_AddNote_Naive(benchmark::State &s) { changeNaive(s, Add); }
void BM_UpdateNote(benchmark::State &s) { changeOurs(s, Update); }
void BM_UpdateNote_Naive(benchmark::State &s) { changeNaive(s, Update); }
void BM_DeleteNote(benchmark::State &s) { changeOurs(s, Delete); }
void BM_DeleteNote_Naive(benchmark::State &s) { changeNaive(s, Delete); }

// The first add of a session: the store has just loaded the list and has written nothing
// yet. Compare with BM_AddNote (an add after others): the first save must also write only
// what changed.
void BM_AddNoteFirstAfterLoad(benchmark::State &state)
{
    const QString path = preparedDatabase(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        store->loadNotes();
        state.ResumeTiming();
        store->addNote(QStringLiteral("new"), QStringLiteral("body"), Category::work());
        state.PauseTiming();
        // Back to `count` notes for the next round (an incremental save of its own).
        store->deleteNote({ store->noteCount() - 1 });
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

// Opening the settings file that holds the notes (its integrity check included).
void BM_OpenDefaults(benchmark::State &state)
{
    const QString path = preparedDatabase(int(state.range(0)));
    for (auto _ : state) {
        auto defaults = std::make_unique<DefaultsStore>(path);
        benchmark::DoNotOptimize(defaults->isOpen());
        state.PauseTiming();
        defaults.reset();
        state.ResumeTiming();
    }
}

void BM_LoadNotes(benchmark::State &state)
{
    const QString path = preparedDatabase(int(state.range(0)));
    for (auto _ : state) {
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        store->loadNotes();
        benchmark::DoNotOptimize(store->noteCount());
        state.PauseTiming(); // freeing the store is not part of loading
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

void BM_LoadNotes_Naive(benchmark::State &state)
{
    Naive naive(int(state.range(0)));
    for (auto _ : state) {
        naive.load();
        benchmark::DoNotOptimize(naive.notes.size());
    }
}

// "zqxjv" matches nothing (every note scanned to the end); "MEETING" is in many notes; the
// Cyrillic and CJK words are in many notes too (the Cyrillic one typed in capitals).
const QString noMatch = QStringLiteral("zqxjv");
const QString common = QStringLiteral("MEETING");
const QString cyrillic = QStringLiteral("ВСТРЕЧА");
const QString cjk = QStringLiteral("会议");

// Searches as under `locale` when given, else under the device's locale.
void searchOurs(benchmark::State &state, const QString &query, const std::optional<QLocale> &locale = std::nullopt)
{
    NoteQuery::setLocale(locale);
    DefaultsStore defaults(preparedDatabase(int(state.range(0))));
    NoteStore store(defaults);
    store.loadNotes();
    store.searchPositions(query); // the first search after a load folds every text once
    qsizetype found = 0;
    for (auto _ : state) {
        found = store.searchPositions(query).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
    NoteQuery::setLocale(std::nullopt);
}

void searchNaive(benchmark::State &state, const QString &query)
{
    Naive naive(int(state.range(0)));
    naive.load();
    int found = 0;
    for (auto _ : state) {
        found = naive.search(query);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void BM_SearchNoMatch(benchmark::State &s) { searchOurs(s, noMatch); }
void BM_SearchNoMatch_Naive(benchmark::State &s) { searchNaive(s, noMatch); }
void BM_SearchCommon(benchmark::State &s) { searchOurs(s, common); }
void BM_SearchCommon_Naive(benchmark::State &s) { searchNaive(s, common); }
void BM_SearchCyrillic(benchmark::State &s) { searchOurs(s, cyrillic); }
void BM_SearchCyrillic_Naive(benchmark::State &s) { searchNaive(s, cyrillic); }
void BM_SearchCJK(benchmark::State &s) { searchOurs(s, cjk); }
void BM_SearchCJK_Naive(benchmark::State &s) { searchNaive(s, cjk); }
// Under a Turkish locale (its own folding table; "MEETİNG" with the dotted İ finds what
// "MEETING" finds elsewhere).
void BM_SearchNoMatchTurkish(benchmark::State &s) { searchOurs(s, noMatch, QLocale(QLocale::Turkish)); }
void BM_SearchCommonTurkish(benchmark::State &s) { searchOurs(s, QStringLiteral("MEET\u0130NG"), QLocale(QLocale::Turkish)); }

// The first search after a load, which folds every title and body once.
void BM_SearchFirstAfterLoad(benchmark::State &state)
{
    DefaultsStore defaults(preparedDatabase(int(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<NoteStore>(defaults);
        store->loadNotes();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->searchPositions(noMatch).size());
        state.PauseTiming(); // freeing the store is not part of searching
        store.reset();
        state.ResumeTiming();
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_AddNote)->Apply(sizes);
BENCHMARK(BM_AddNote_Naive)->Apply(sizes);
BENCHMARK(BM_UpdateNote)->Apply(sizes);
BENCHMARK(BM_UpdateNote_Naive)->Apply(sizes);
BENCHMARK(BM_DeleteNote)->Apply(sizes);
BENCHMARK(BM_DeleteNote_Naive)->Apply(sizes);
BENCHMARK(BM_AddNoteFirstAfterLoad)->Apply(sizes);
BENCHMARK(BM_OpenDefaults)->Apply(sizes);
BENCHMARK(BM_LoadNotes)->Apply(sizes);
BENCHMARK(BM_LoadNotes_Naive)->Apply(sizes);
BENCHMARK(BM_SearchNoMatch)->Apply(sizes);
BENCHMARK(BM_SearchNoMatch_Naive)->Apply(sizes);
BENCHMARK(BM_SearchCommon)->Apply(sizes);
BENCHMARK(BM_SearchCommon_Naive)->Apply(sizes);
BENCHMARK(BM_SearchCyrillic)->Apply(sizes);
BENCHMARK(BM_SearchCyrillic_Naive)->Apply(sizes);
BENCHMARK(BM_SearchCJK)->Apply(sizes);
BENCHMARK(BM_SearchCJK_Naive)->Apply(sizes);
BENCHMARK(BM_SearchNoMatchTurkish)->Apply(sizes);
BENCHMARK(BM_SearchCommonTurkish)->Apply(sizes);
BENCHMARK(BM_SearchFirstAfterLoad)->Apply(sizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args = withRepetitions(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
