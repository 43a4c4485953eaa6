// Kills a process that is busy changing notes and categories, at random moments, and
// checks that the store then holds every change the process had reported finished, and
// still reads; also while other programs open the same file and close it again. (A kill
// leaves the kernel to write out what the process handed it; what a power cut does to
// unsynced writes is tst_powerloss's business.)
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <csignal>
#include <iostream>
#include <string>

#include <sqlite3.h>

namespace {

// Operation k, the same in the child (on a real store) and in the parent (on a model).
struct Operation
{
    enum Kind { Add, Update, Delete, AddCategory } kind;
    int position = 0; // of the note changed or deleted
    QString title;
    QString content;
    Category category; // of the note added or changed, or the category added
};

Operation operationAt(int k, qsizetype noteCount, const QList<Category> &categories)
{
    const Category category = categories[k % categories.size()];
    if (k % 7 == 6 && noteCount > 0)
        return { Operation::Delete, 0, {}, {}, {} };
    if (k % 5 == 4 && noteCount > 0)
        return { Operation::Update, int(k % noteCount), {}, QStringLiteral("u%1 обновлено 更新").arg(k), category };
    if (k % 11 == 10) {
        // Ids chosen here, so that parent and child agree on them.
        const QUuid id
            = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(k, 12, 10, QLatin1Char('0')));
        const CustomCategory custom(id, QStringLiteral("c%1 «категория»").arg(k), QStringLiteral("leaf.fill"),
                                    Color((k % 256) / 255.0, 0.2, 1.0));
        return { Operation::AddCategory, 0, {}, {}, Category::custom(custom) };
    }
    return { Operation::Add, 0, QStringLiteral("n%1").arg(k), QStringLiteral("body %1 — тело — 正文").arg(k), category };
}

// What the store should hold. A null note id stands for the id of a note whose adding
// was in flight when the process was killed: the child never got to report it.
struct Model
{
    QList<Note> notes;
    std::optional<QList<Category>> categories; // nothing: the key was never written
};

void apply(Model &model, int k, const QUuid &newNoteId)
{
    const Operation op = operationAt(k, model.notes.size(), model.categories.value_or(Category::builtIns()));
    switch (op.kind) {
    case Operation::Add: model.notes.append(Note(newNoteId, op.title, op.content, op.category)); break;
    case Operation::Update:
        model.notes[op.position].content = op.content;
        model.notes[op.position].category = op.category;
        break;
    case Operation::Delete: model.notes.removeAt(op.position); break;
    case Operation::AddCategory:
        model.categories = model.categories.value_or(Category::builtIns());
        model.categories->append(op.category);
        break;
    }
}

// Where `stored` differs from `model`; empty when it does not.
QString difference(const Model &model, const QList<Note> &notes, const std::optional<QList<Category>> &categories)
{
    if (notes.size() != model.notes.size())
        return QStringLiteral("%1 notes stored, %2 expected").arg(notes.size()).arg(model.notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Note &e = model.notes[i];
        const Note &s = notes[i];
        QStringList differs;
        if (!e.id.isNull() && s.id != e.id)
            differs << QStringLiteral("id");
        if (s.title != e.title)
            differs << QStringLiteral("title");
        if (s.content != e.content)
            differs << QStringLiteral("content");
        if (s.category != e.category)
            differs << QStringLiteral("category");
        if (!differs.isEmpty())
            return QStringLiteral("note %1 (\"%2\") differs in %3").arg(i).arg(e.title, differs.join(QLatin1Char(' ')));
    }
    if (categories.has_value() != model.categories.has_value())
        return categories ? QStringLiteral("categories stored before any was added")
                          : QStringLiteral("no categories stored after one was added");
    if (categories && *categories != *model.categories)
        return QStringLiteral("%1 categories stored, %2 expected")
            .arg(categories->size())
            .arg(model.categories->size());
    return {};
}

// With `waitForGo`, says "open" once the store is open and waits for a line on its input
// before it starts changing notes.
int runChild(const QString &path, bool waitForGo = false)
{
    DefaultsStore defaults(path);
    NoteStore store(defaults);
    store.loadNotes();
    store.loadCategories();
    if (waitForGo) {
        std::printf("open\n");
        std::fflush(stdout);
        std::string line;
        std::getline(std::cin, line);
    }
    for (int k = 0;; ++k) {
        const Operation op = operationAt(k, store.notes().size(), store.categories());
        QByteArray line = QByteArray::number(k);
        switch (op.kind) {
        case Operation::Add:
            store.addNote(op.title, op.content, op.category);
            line += ' ' + store.notes().last().id.toByteArray(QUuid::WithoutBraces);
            break;
        case Operation::Update: {
            const Note n = store.notes()[op.position];
            store.updateNote(n.id, n.title, op.content, op.category);
            break;
        }
        case Operation::Delete: store.deleteNote({ op.position }); break;
        case Operation::AddCategory: store.addCategory(op.category); break;
        }
        // Nothing stops a kill from coming first, so a change that was not saved is a failure.
        if (store.hasUnsavedChanges())
            return 2;
        // Nobody but the store may take its file, WAL or index away while it runs.
        if (defaults.fileWasReplaced())
            return 3;
        // Reported only after the operation returned, saved.
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
}

// What another program does that opens the file for writing, reads and closes it: the last
// connection to close checkpoints the WAL into the file and deletes it, so it must never
// take itself for the last while the store has the file open.
int openAndClose(const QString &path)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_exec(db, "SELECT count(*) FROM defaults", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

// Each line is an operation's number, followed by the new note's id for an add; returns
// how many operations were reported.
int parseReports(const QByteArray &output, QHash<int, QUuid> &newNoteIds)
{
    int reported = 0;
    for (const QByteArray &line : output.split('\n')) {
        if (line.isEmpty() || line == "open")
            continue;
        const QList<QByteArray> fields = line.split(' ');
        reported = fields[0].toInt() + 1;
        if (fields.size() == 2)
            newNoteIds.insert(reported - 1, QUuid::fromString(QString::fromLatin1(fields[1])));
    }
    return reported;
}

// Where the store at `path` differs from the first `reported` operations (or from them and
// the one in flight); empty when it holds one of the two.
QString differenceFromReported(const QString &path, int reported, const QHash<int, QUuid> &newNoteIds)
{
    DefaultsStore store(path);
    const auto notesBytes = store.data(QStringLiteral("notes"));
    if (!notesBytes)
        return QStringLiteral("no notes stored");
    const auto notes = StoredForm::decodeNotes(*notesBytes);
    if (!notes.ok())
        return notes.error.toString();
    std::optional<QList<Category>> categories;
    if (const auto categoriesBytes = store.data(QStringLiteral("categories"))) {
        const auto decoded = StoredForm::decodeCategories(*categoriesBytes);
        if (!decoded.ok())
            return decoded.error.toString();
        categories = decoded.value;
    }
    Model model;
    for (int k = 0; k < reported; ++k)
        apply(model, k, newNoteIds.value(k));
    const QString asReported = difference(model, *notes.value, categories);
    apply(model, reported, QUuid());
    const QString oneMore = difference(model, *notes.value, categories);
    if (asReported.isEmpty() || oneMore.isEmpty())
        return {};
    return QStringLiteral("after %1 reported operations: %2; or, with the one in flight: %3")
        .arg(reported)
        .arg(asReported, oneMore);
}

QString integrityOf(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result = QStringLiteral("cannot open");
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT

private slots:
    void killedProcessKeepsEveryReportedChange()
    {
        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u", seed);
        QRandomGenerator random(seed);
        constexpr int rounds = 12;
        int totalReported = 0;
        for (int round = 0; round < rounds; ++round) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("defaults.sqlite3"));
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), path });
            QVERIFY(child.waitForStarted());
            // Wait until the child has done at least one operation, then a random while more.
            QTRY_VERIFY_WITH_TIMEOUT(child.bytesAvailable() > 0 || child.state() != QProcess::Running, 10000);
            QTest::qWait(int(random.bounded(5, 250)));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);

            QHash<int, QUuid> newNoteIds;
            const int reported = parseReports(child.readAllStandardOutput(), newNoteIds);
            QVERIFY(reported > 0);
            totalReported += reported;

            // Everything reported is there; at most the one operation in flight is there too.
            const QString difference = differenceFromReported(path, reported, newNoteIds);
            QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("round %1, %2").arg(round).arg(difference)));
        }
        qInfo("%d operations reported across %d kills", totalReported, rounds);
    }

    // Another program opens the file for writing and closes it (a plain SQLite connection,
    // the sqlite3 shell, or its .backup) once before the store writes and once more while
    // it writes. It must find the store's locks in place and leave the WAL alone: every
    // change reported before a SIGKILL is in the file, which passes SQLite's full check.
    void outsideOpenersLeaveEveryReportedChange_data()
    {
        QTest::addColumn<QStringList>("outside"); // the program and its arguments; DB is the file
        QTest::newRow("plain SQLite connection")
            << QStringList { QCoreApplication::applicationFilePath(), QStringLiteral("--open-and-close"),
                             QStringLiteral("DB") };
        QTest::newRow("sqlite3 shell") << QStringList { QStringLiteral("sqlite3"), QStringLiteral("DB"),
                                                        QStringLiteral("SELECT count(*) FROM defaults") };
        QTest::newRow("sqlite3 .backup")
            << QStringList { QStringLiteral("sqlite3"), QStringLiteral("DB"), QStringLiteral(".backup DB.backup") };
    }
    void outsideOpenersLeaveEveryReportedChange()
    {
        QFETCH(QStringList, outside);
        QString program = outside.takeFirst();
        if (program == QLatin1String("sqlite3")) {
            program = QStandardPaths::findExecutable(program);
            if (program.isEmpty())
                QSKIP("the sqlite3 shell is not installed (scripts/setup installs it)");
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("defaults.sqlite3"));
        const auto runOutside = [&] {
            QStringList arguments;
            for (const QString &argument : std::as_const(outside))
                arguments << QString(argument).replace(QStringLiteral("DB"), path);
            QProcess opener;
            opener.start(program, arguments);
            return opener.waitForFinished(30000) && opener.exitStatus() == QProcess::NormalExit
                && opener.exitCode() == 0;
        };

        {
            // The store opens a file that is there already, as at every start but the first.
            DefaultsStore created(path);
            QVERIFY(created.isOpen());
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--child-after-go"), path });
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() != QProcess::Running, 10000);
        QCOMPARE(child.readLine(), QByteArray("open\n"));
        QVERIFY(runOutside());
        child.write("go\n");
        QByteArray output;
        const auto reportedSoFar = [&] {
            output += child.readAllStandardOutput();
            return output.count('\n');
        };
        QTRY_VERIFY_WITH_TIMEOUT(reportedSoFar() >= 20 || child.state() != QProcess::Running, 20000);
        QVERIFY(runOutside());
        // More changes after the second opener, then the kill.
        const qsizetype before = reportedSoFar();
        QTRY_VERIFY_WITH_TIMEOUT(reportedSoFar() >= before + 20 || child.state() != QProcess::Running, 20000);
        // Exit code 3: the store found its file, WAL or index taken away.
        QVERIFY2(child.state() == QProcess::Running, qPrintable(QStringLiteral("the writer ended with code %1")
                                                                   .arg(child.exitCode())));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();

        QHash<int, QUuid> newNoteIds;
        const int reported = parseReports(output, newNoteIds);
        QVERIFY(reported >= 40);
        QCOMPARE(integrityOf(path), QStringLiteral("ok"));
        const QString difference = differenceFromReported(path, reported, newNoteIds);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && qstrcmp(argv[1], "--child-after-go") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]), true);
    }
    if (argc == 3 && qstrcmp(argv[1], "--open-and-close") == 0)
        return openAndClose(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
