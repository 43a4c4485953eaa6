// Kills a process that is busy changing notes and categories, at random moments, and
// checks that the store then holds every change the process had reported finished, and
// still reads. (A kill leaves the kernel to write out what the process handed it; what a
// power cut does to unsynced writes is tst_powerloss's business.)
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <csignal>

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

int runChild(const QString &path)
{
    DefaultsStore::setStandardPath(path);
    NoteStore store;
    store.loadNotes();
    store.loadCategories();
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
        // Reported only after the operation returned, saved.
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    }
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

            // Each line is an operation's number, followed by the new note's id for an add.
            QHash<int, QUuid> newNoteIds;
            int reported = 0;
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                if (line.isEmpty())
                    continue;
                const QList<QByteArray> fields = line.split(' ');
                reported = fields[0].toInt() + 1;
                if (fields.size() == 2)
                    newNoteIds.insert(reported - 1, QUuid::fromString(QString::fromLatin1(fields[1])));
            }
            QVERIFY(reported > 0);
            totalReported += reported;

            DefaultsStore store(path);
            const auto notesBytes = store.data(QStringLiteral("notes"));
            QVERIFY(notesBytes.has_value());
            const auto notes = StoredForm::decodeNotes(*notesBytes);
            QVERIFY2(notes.ok(), qPrintable(notes.error.toString()));
            std::optional<QList<Category>> categories;
            if (const auto categoriesBytes = store.data(QStringLiteral("categories"))) {
                const auto decoded = StoredForm::decodeCategories(*categoriesBytes);
                QVERIFY2(decoded.ok(), qPrintable(decoded.error.toString()));
                categories = decoded.value;
            }

            // Everything reported is there; at most the one operation in flight is there too.
            Model model;
            for (int k = 0; k < reported; ++k)
                apply(model, k, newNoteIds.value(k));
            const QString asReported = difference(model, *notes.value, categories);
            apply(model, reported, QUuid());
            const QString oneMore = difference(model, *notes.value, categories);
            QVERIFY2(asReported.isEmpty() || oneMore.isEmpty(),
                     qPrintable(QStringLiteral("round %1, after %2 reported operations: %3; or, with the one in "
                                               "flight: %4")
                                    .arg(round)
                                    .arg(reported)
                                    .arg(asReported, oneMore)));
        }
        qInfo("%d operations reported across %d kills", totalReported, rounds);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestDurability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_durability.moc"
