// Kills a process that is busy changing notes, at random moments, and checks that the
// store then holds every change the process had reported finished, and still reads.
#include "notestore.h"
#include "storedform.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>
#include <csignal>

namespace {

struct Entry
{
    QString title;
    QString content;
    friend bool operator==(const Entry &a, const Entry &b) { return a.title == b.title && a.content == b.content; }
};
using Model = QList<Entry>;

// Operation k, the same in the child (on a real store) and in the parent (on a model).
template <typename Add, typename Update, typename Delete>
void operation(int k, qsizetype size, Add add, Update update, Delete remove)
{
    if (k % 7 == 6 && size > 0)
        remove(0);
    else if (k % 5 == 4 && size > 0)
        update(int(k % size), QStringLiteral("u%1 обновлено 更新").arg(k));
    else
        add(QStringLiteral("n%1").arg(k), QStringLiteral("body %1 — тело — 正文").arg(k));
}

void applyToModel(Model &model, int k)
{
    operation(
        k, model.size(), [&](const QString &t, const QString &c) { model.append({ t, c }); },
        [&](int i, const QString &c) { model[i].content = c; }, [&](int i) { model.removeAt(i); });
}

Model modelAfter(int operations)
{
    Model model;
    for (int k = 0; k < operations; ++k)
        applyToModel(model, k);
    return model;
}

int runChild(const QString &path)
{
    DefaultsStore::setStandardPath(path);
    NoteStore store;
    store.loadNotes();
    for (int k = 0;; ++k) {
        operation(
            k, store.notes().size(),
            [&](const QString &t, const QString &c) { store.addNote(t, c, Category::ideas()); },
            [&](int i, const QString &c) {
                const Note n = store.notes()[i];
                store.updateNote(n.id, n.title, c, n.category);
            },
            [&](int i) { store.deleteNote({ i }); });
        // Reported only after the operation returned.
        std::printf("%d\n", k);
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

            const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
            int reported = 0;
            for (const QByteArray &line : lines) {
                if (!line.isEmpty())
                    reported = line.toInt() + 1;
            }
            QVERIFY(reported > 0);
            totalReported += reported;

            DefaultsStore store(path);
            const auto bytes = store.data(QStringLiteral("notes"));
            QVERIFY(bytes.has_value());
            const auto decoded = StoredForm::decodeNotes(*bytes);
            QVERIFY2(decoded.ok(), qPrintable(decoded.error.toString()));
            Model stored;
            for (const Note &n : *decoded.value)
                stored.append({ n.title, n.content });
            // Everything reported is there; at most the one operation in flight is there too.
            const bool asReported = stored == modelAfter(reported);
            const bool oneMore = stored == modelAfter(reported + 1);
            QVERIFY2(asReported || oneMore,
                     qPrintable(QStringLiteral("round %1: %2 notes stored after %3 reported operations")
                                    .arg(round).arg(stored.size()).arg(reported)));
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
