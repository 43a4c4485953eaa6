// Note store costs at 1k, 10k and 100k notes: one change with its committed save, the first
// change after a load, opening the settings file, a load into a fresh store, and one search
// pass (Latin, Cyrillic and CJK queries, and two under a Turkish locale); each beside the
// naive pipeline (Qt's JSON classes + QSettings) in the same run, as the baseline.
//
// At 100k notes, the same store with 10,000 notes in Recently Deleted and 100,000 earlier
// versions beside the one without them: opening the file, open and load (first batch, whole), the first delete
// after a load and a later one, the first edit that keeps a version and a later one, a
// restore from Recently Deleted, and the removal of expired notes at start; a table of their
// ratios (with / without) ends the run.
//
// `bench_notestore [REPETITIONS] [benchmark flags]`: each case runs REPETITIONS times (3 by
// default) and is reported as mean, median and spread.
#include "benchargs.h"
#include "benchdata.h"
#include "transfer.h"
#include "defaultsstore.h"
#include "notestore.h"
#include "storedform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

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


// What the stores of the history cases hold beside their notes.
constexpr BenchHistory fullHistory { 10000, 100000 };

// A defaults store file holding `count` notes, with fullHistory beside them when `history`;
// made once and never changed (the cases work on copies of it).
QString pristineDatabase(int count, bool history)
{
    const QString path = tempDir().filePath(QStringLiteral("history-%1-%2.sqlite3").arg(count).arg(int(history)));
    if (!QFile::exists(path)) {
        const QList<Note> notes = makeNotes(count);
        DefaultsStore store(path);
        if (!store.setDataParts(notesKey, storedParts(notes))
            || (history && !writeHistory(store, notes, fullHistory)))
            qFatal("could not write the benchmark's notes");
    }
    return path;
}

// A fresh copy of the pristine file for one case, so that what one case leaves behind
// (deleted notes, versions) never reaches the next.
QString workingCopy(int count, bool history)
{
    const QString path = tempDir().filePath(QStringLiteral("work-%1-%2.sqlite3").arg(count).arg(int(history)));
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
    if (!QFile::copy(pristineDatabase(count, history), path))
        qFatal("could not copy the benchmark's notes");
    return path;
}

bool withHistory(const benchmark::State &state) { return state.range(1) != 0; }

// The clock of the edits: moved on by more than the interval between two kept versions
// before each edit, so that every edit keeps one (also in later repetitions on the same
// notes).
QDateTime editClock = QDateTime::currentDateTimeUtc();
QDateTime nextEditTime()
{
    editClock = editClock.addMSecs(NoteStore::versionIntervalMs + 60 * 1000);
    return editClock;
}

// The note edited by the `k`-th edit: in the store with history, one that already holds the
// most versions a note keeps (so the edit also drops its oldest); the same positions in the
// store without.
int editedPosition(int notes, int k)
{
    const VersionSpread spread(notes, fullHistory.versions);
    return spread.fullNote(k % std::max(1, spread.fullNotes(fullHistory.versions))) % notes;
}

void editNote(NoteStore &store, int position)
{
    const Note &n = store.notes()[position];
    store.updateNote(n.id, n.title + QLatin1Char('!'), n.content, n.category);
}

// Opening the file alone (with its check of the table of single values).
void BM_Open(benchmark::State &state)
{
    const QString path = workingCopy(int(state.range(0)), withHistory(state));
    for (auto _ : state) {
        auto defaults = std::make_unique<DefaultsStore>(path);
        benchmark::DoNotOptimize(defaults->isOpen());
        state.PauseTiming();
        defaults.reset();
        state.ResumeTiming();
    }
}

// Opening the file and loading the notes in the background until the first batch is in.
void BM_OpenLoadFirstBatch(benchmark::State &state)
{
    const QString path = workingCopy(int(state.range(0)), withHistory(state));
    for (auto _ : state) {
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        store->loadNotesInBackground();
        benchmark::DoNotOptimize(store->noteCount());
        state.PauseTiming(); // the rest of the load and freeing the store are not timed
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

// Opening the file and loading every note.
void BM_OpenLoadWhole(benchmark::State &state)
{
    const QString path = workingCopy(int(state.range(0)), withHistory(state));
    for (auto _ : state) {
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        store->loadNotes();
        benchmark::DoNotOptimize(store->noteCount());
        state.PauseTiming();
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

// The first delete of a session, committed: the store has just loaded the notes and has not
// read Recently Deleted yet.
void BM_DeleteFirstAfterLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = workingCopy(count, withHistory(state));
    QRandomGenerator random(7);
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        QEventLoop looking;
        QObject::connect(store.get(), &NoteStore::historyScanned, &looking, &QEventLoop::quit);
        store->loadNotes();
        // As in the app, whose first delete comes after the look at the history that
        // follows the load on another thread.
        looking.exec();
        const int position = int(random.bounded(store->noteCount()));
        const QUuid id = store->notes()[position].id;
        state.ResumeTiming();
        store->deleteNote({ position });
        state.PauseTiming();
        // Back where it was, so that every round starts from the same file.
        store->restoreDeleted(id);
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

// A delete after others, committed; the note is restored untimed.
void BM_DeleteLater(benchmark::State &state)
{
    DefaultsStore defaults(workingCopy(int(state.range(0)), withHistory(state)));
    NoteStore store(defaults);
    store.loadNotes();
    store.restoreDeleted(store.notes()[0].id); // nothing to restore: reads Recently Deleted
    store.saveNotes();
    QRandomGenerator random(7);
    for (auto _ : state) {
        const int position = int(random.bounded(store.noteCount()));
        const QUuid id = store.notes()[position].id;
        store.deleteNote({ position });
        state.PauseTiming();
        store.restoreDeleted(id);
        state.ResumeTiming();
    }
}

// A restore from Recently Deleted to the note's old position, committed; the note was
// deleted untimed just before.
void BM_RestoreDeleted(benchmark::State &state)
{
    DefaultsStore defaults(workingCopy(int(state.range(0)), withHistory(state)));
    NoteStore store(defaults);
    store.loadNotes();
    store.restoreDeleted(store.notes()[0].id);
    store.saveNotes();
    QRandomGenerator random(7);
    for (auto _ : state) {
        state.PauseTiming();
        const int position = int(random.bounded(store.noteCount()));
        const QUuid id = store.notes()[position].id;
        store.deleteNote({ position });
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.restoreDeleted(id));
    }
}

// The first edit of a session, committed with the earlier version it keeps.
void BM_EditFirstAfterLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = workingCopy(count, withHistory(state));
    int k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        store->setClock([time = nextEditTime()] { return time; });
        store->loadNotes();
        const int position = editedPosition(count, k++);
        state.ResumeTiming();
        editNote(*store, position);
        state.PauseTiming();
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

// An edit after others, committed with the earlier version it keeps.
void BM_EditLater(benchmark::State &state)
{
    const int count = int(state.range(0));
    DefaultsStore defaults(workingCopy(count, withHistory(state)));
    NoteStore store(defaults);
    store.setClock([] { return editClock; });
    store.loadNotes();
    nextEditTime();
    editNote(store, count - 1);
    int k = 0;
    for (auto _ : state) {
        nextEditTime();
        editNote(store, editedPosition(count, k++));
    }
}

// What runs once the notes are in at start: removing the deleted notes and versions kept
// too long (here none is: the cost of looking).
void BM_RemoveExpiredAtStart(benchmark::State &state)
{
    const QString path = workingCopy(int(state.range(0)), withHistory(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        store->loadNotes();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->removeExpired());
        state.PauseTiming();
        store.reset();
        defaults.reset();
        state.ResumeTiming();
    }
}

// 100k notes, without (history:0) and with (history:1) Recently Deleted and versions.
void historySizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({ "notes", "history" })->Args({ 100000, 0 })->Args({ 100000, 1 });
    b->Unit(benchmark::kMillisecond)->DisplayAggregatesOnly(true);
}

// The same for cases that load the whole list, untimed, before each timed operation: a
// fixed few rounds, as the timed part alone would ask for hundreds.
void historySizesAfterLoad(benchmark::internal::Benchmark *b)
{
    historySizes(b);
    b->Iterations(5);
}


// Export and import at the sizes above, each measured against BM_LoadNotes of the same size
// (the ratios are printed at the end): the whole list written as a backup file (with the
// versions read from the store file, as the app does), and that file read and merged again,
// into the store it came from (every note already there) and into an empty store.
QString preparedBackup(int count)
{
    const QString path = tempDir().filePath(QStringLiteral("backup-%1.json").arg(count));
    if (!QFile::exists(path)) {
        DefaultsStore defaults(preparedDatabase(count));
        NoteStore store(defaults);
        store.loadNotes();
        store.loadCategories();
        Transfer::writeBackup(path, { store.categories(), store.notes(), {}, {}, QDateTime::currentDateTimeUtc() });
    }
    return path;
}

void BM_ExportBackup(benchmark::State &state)
{
    const QString db = preparedDatabase(int(state.range(0)));
    DefaultsStore defaults(db);
    NoteStore store(defaults);
    store.loadNotes();
    store.loadCategories();
    const QString out = tempDir().filePath(QStringLiteral("export.json"));
    for (auto _ : state) {
        BackupForm::Backup backup { store.categories(), store.notes(), store.recentlyDeleted(),
                                    Transfer::readVersions(db), QDateTime::currentDateTimeUtc() };
        const Transfer::Written written = Transfer::writeBackup(out, backup);
        if (!written.ok)
            state.SkipWithError("the export failed");
    }
}

void BM_ReimportBackup(benchmark::State &state)
{
    const QString backup = preparedBackup(int(state.range(0)));
    DefaultsStore defaults(preparedDatabase(int(state.range(0))));
    NoteStore store(defaults);
    store.loadNotes();
    store.loadCategories();
    // The merge alone is what the app runs on its GUI thread (the file is read on another).
    double mergeMs = 0;
    for (auto _ : state) {
        const ImportSet set = Transfer::read({ backup });
        QElapsedTimer merge;
        merge.start();
        const NoteStore::ImportOutcome outcome = store.importSet(set);
        mergeMs = std::max(mergeMs, merge.nsecsElapsed() / 1e6);
        if (!outcome.saved || outcome.alreadyThere != state.range(0))
            state.SkipWithError("the import did not find every note there");
    }
    state.counters["mergeMs"] = mergeMs;
}

void BM_ImportBackupIntoEmptyStore(benchmark::State &state)
{
    const QString backup = preparedBackup(int(state.range(0)));
    int round = 0;
    double longestStallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = tempDir().filePath(QStringLiteral("empty-%1.sqlite3").arg(round++));
        auto defaults = std::make_unique<DefaultsStore>(path);
        auto store = std::make_unique<NoteStore>(*defaults);
        state.ResumeTiming();
        const ImportSet set = Transfer::read({ backup });
        // The longest the event loop waits while the import is merged and saved (a large
        // save runs on another thread while this one keeps serving events): how long the
        // app would stop drawing.
        QElapsedTimer sinceLast;
        sinceLast.start();
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(2);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, sinceLast.restart()); });
        tick.start();
        const NoteStore::ImportOutcome outcome = store->importSet(set);
        longest = std::max(longest, sinceLast.elapsed());
        longestStallMs = std::max(longestStallMs, double(longest));
        if (!outcome.saved || outcome.notes != state.range(0))
            state.SkipWithError("the import did not add every note");
        state.PauseTiming();
        store.reset();
        defaults.reset();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["longestStallMs"] = longestStallMs;
}

// Prints what the console reporter prints, and keeps each case's median (or its only run)
// for the table of ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : run.repetitions <= 1;
            if (!run.error_occurred && median)
                medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The ratio of every history case to the same case without history; and the removal at
    // start against the whole load it follows.
    void printRatios() const
    {
        bool header = false;
        const auto line = [&](const std::string &what, const std::string &of, const std::string &to) {
            const auto a = medians.find(of), b = medians.find(to);
            if (a == medians.end() || b == medians.end() || b->second <= 0)
                return;
            if (!header) {
                std::printf("\nmedians (ms) and their ratios in this run: a case with 10,000 deleted notes and\n"
                            "100,000 versions to the same case without them; export and import to loading\n");
                header = true;
            }
            std::printf("%-52s %10.3f %10.3f %8.2fx\n", what.c_str(), a->second, b->second, a->second / b->second);
        };
        const std::string with = "history:1";
        for (const auto &[name, ms] : medians) {
            const auto at = name.find(with);
            if (at != std::string::npos)
                line(name, name, std::string(name).replace(at, with.size(), "history:0"));
        }
        line("RemoveExpiredAtStart / OpenLoadWhole (history)", "BM_RemoveExpiredAtStart/notes:100000/history:1",
             "BM_OpenLoadWhole/notes:100000/history:1");
        for (const char *size : { "1000", "10000", "100000" }) {
            for (const char *job : { "BM_ExportBackup", "BM_ReimportBackup", "BM_ImportBackupIntoEmptyStore" })
                line(std::string(job) + "/" + size + " / LoadNotes", std::string(job) + "/" + size,
                     std::string("BM_LoadNotes/") + size);
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> medians;
};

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
BENCHMARK(BM_ExportBackup)->Apply(sizes);
BENCHMARK(BM_ReimportBackup)->Apply(sizes);
BENCHMARK(BM_ImportBackupIntoEmptyStore)->Apply(sizes)->Iterations(3);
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
BENCHMARK(BM_Open)->Apply(historySizes);
BENCHMARK(BM_OpenLoadFirstBatch)->Apply(historySizes);
BENCHMARK(BM_OpenLoadWhole)->Apply(historySizes);
BENCHMARK(BM_DeleteFirstAfterLoad)->Apply(historySizesAfterLoad);
BENCHMARK(BM_DeleteLater)->Apply(historySizes);
BENCHMARK(BM_RestoreDeleted)->Apply(historySizes);
BENCHMARK(BM_EditFirstAfterLoad)->Apply(historySizesAfterLoad);
BENCHMARK(BM_EditLater)->Apply(historySizes);
BENCHMARK(BM_RemoveExpiredAtStart)->Apply(historySizesAfterLoad);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> args = withRepetitions(argc, argv);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
