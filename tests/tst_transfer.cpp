// Files in and out: what the user picks (files, folders, archives) read into one import,
// backups and Markdown folders written whole or not at all, the store read read-only, and
// the automatic backups' names and pruning.
#include "notestore.h"
#include "testsupport.h"
#include "transfer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Keeps order and duplicates, so comparing two of these lists also checks how many notes there are
// and in what order.
QStringList titlesOf(const QList<Note> &notes)
{
    QStringList titles;
    for (const Note &n : notes)
        titles << n.title;
    return titles;
}

// Creates the missing parent folders, then replaces whatever the file held. It returns a bool so
// that the calling test slot can wrap it in QVERIFY, which needs a void function to return from.
// The QFile closes on return, so the bytes are on disk for the next reader.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// QFile::permissions also reports what the current user may do, as separate ReadUser and WriteUser
// bits. The mask drops them; otherwise a file of mode 0600 would not equal ReadOwner | WriteOwner.
int modeOf(const QString &path)
{
    return int(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

const CustomCategory travel(QStringLiteral("Travel"), QStringLiteral("airplane"), Color::standardGreen());

// Each note brings a case of its own: two share a title and a category, so their file names
// collide, one title is shaped like a path, one is empty, and the Lisbon body has a blank line and
// a non-ASCII letter that must survive.
QList<Note> sampleNotes()
{
    return { Note(QStringLiteral("Buy milk"), QStringLiteral("and eggs"), Category::work()),
             Note(QStringLiteral("Lisbon"), QStringLiteral("tram 28\n\n- pastéis"), Category::custom(travel)),
             Note(QStringLiteral("Lisbon"), QStringLiteral("second one"), Category::custom(travel)),
             Note(QStringLiteral("../../etc/passwd"), QStringLiteral("not a path"), Category::ideas()),
             Note(QString(), QStringLiteral("no title"), Category::personal()) };
}

} // namespace

// Each slot works in its own temporary directory, so none depends on another having run. A failed
// check returns from its slot at once, which is what guards the dereferences that follow a check.
class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    // Exports the same list four times into one folder, changing the folder's content in between,
    // then imports the result. The list is made once because the notes are matched by id at the
    // end.
    void markdownRoundTrip()
    {
        QTemporaryDir dir;
        const QList<Note> notes = sampleNotes();
        const QString folder = dir.filePath(QStringLiteral("export"));
        const Transfer::Written written = Transfer::writeMarkdown(folder, notes);
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(written.notes, notes.size());
        // Nothing is left of the hidden folder it was written in, nothing escaped the target.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(".plovi").size(), 0);
        // From a category folder inside "export", "../../etc" would land in the temporary
        // directory itself, so that is where an escaped file would show.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("etc"))));
        QCOMPARE(modeOf(folder + QStringLiteral("/Travel/Lisbon.md")), int(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Travel/Lisbon (2).md")));

        // A file of the user's under a note's name is left alone: the note takes the next name.
        QVERIFY(writeFile(folder + QStringLiteral("/Work/Buy milk.md"), "my own list"));
        // The first export had already put a note at this path, and writeFile has just replaced
        // its content. The name therefore cannot tell whose file it is; the export has to look at
        // what is there.
        QVERIFY(Transfer::writeMarkdown(folder, notes).ok);
        QFile own(folder + QStringLiteral("/Work/Buy milk.md"));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QCOMPARE(own.readAll(), QByteArray("my own list"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Work/Buy milk (2).md")));
        // Both files go so that the next export can use the plain name again, and so that the
        // user's list is not counted or imported as an extra note below.
        QVERIFY(QFile::remove(folder + QStringLiteral("/Work/Buy milk (2).md")));
        QVERIFY(QFile::remove(folder + QStringLiteral("/Work/Buy milk.md")));
        QVERIFY(Transfer::writeMarkdown(folder, notes).ok);

        // Exported again: the same names, replaced in place; a file of the user's stays.
        QVERIFY(writeFile(folder + QStringLiteral("/mine.txt"), "keep me"));
        QVERIFY(Transfer::writeMarkdown(folder, notes).ok);
        QStringList files;
        for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            files << QDir(folder).relativeFilePath(it.next());
        // Five notes and mine.txt make six. An export that added " (2)" files instead of replacing
        // its own would give more.
        QCOMPARE(files.size(), notes.size() + 1);

        // And read back: same titles, bodies and categories.
        QFile::remove(folder + QStringLiteral("/mine.txt"));
        // mine.txt had to be removed first: a .txt file is imported as a note, which would make
        // six notes instead of five.
        const ImportSet set = Transfer::read({ folder });
        QCOMPARE(set.unreadable, 0);
        QCOMPARE(set.notes.size(), notes.size());
        for (const Note &original : notes) {
            // Matched by id because two notes are titled "Lisbon", and so that the order of
            // reading does not matter.
            const auto found = std::find_if(set.notes.cbegin(), set.notes.cend(),
                                            [&](const Note &n) { return n.id == original.id; });
            QVERIFY2(found != set.notes.cend(), qPrintable(original.title));
            QCOMPARE(found->title, original.title);
            QCOMPARE(found->content, original.content);
            QCOMPARE(found->category.isCustom(), original.category.isCustom());
            if (original.category.isCustom())
                QCOMPARE(found->category.customCategory().name, original.category.customCategory().name);
            else
                QCOMPARE(found->category.kind(), original.category.kind());
        }
    }

    void backupFileIsWrittenWholeAndPrivate()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.json"));
        QVERIFY(writeFile(file, "an earlier backup"));
        // Set before the call, so the write is cancelled from the start. The progress callback is
        // left empty here, which writeBackup has to accept.
        std::atomic<bool> cancel { true };
        BackupForm::Backup backup { Category::builtIns(), sampleNotes(), {}, {}, QDateTime::currentDateTimeUtc() };
        // Cancelled: the earlier file is untouched.
        Transfer::Written written = Transfer::writeBackup(file, backup, Transfer::Progress { &cancel, {} });
        QVERIFY(!written.ok);
        QVERIFY(written.cancelled);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("an earlier backup"));
        f.close();
        // Hidden files are listed too, so a temporary file left by the cancelled write would make
        // this two.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        cancel = false;
        // Holds the value from the latest callback, so after the write it must equal the full
        // number of notes.
        qint64 reported = 0;
        written = Transfer::writeBackup(file, backup, Transfer::Progress { &cancel, [&](qint64 done, qint64) { reported = done; } });
        QVERIFY2(written.ok, qPrintable(written.error));
        QCOMPARE(reported, backup.notes.size());
        // The file being replaced was created with default permissions, so the private mode must
        // come from writeBackup and not be carried over from the earlier file.
        QCOMPARE(modeOf(file), int(QFile::ReadOwner | QFile::WriteOwner));
        const ImportSet set = Transfer::read({ file });
        QCOMPARE(titlesOf(set.notes), titlesOf(backup.notes));

        // A folder that cannot be written: a clear error.
        written = Transfer::writeBackup(QStringLiteral("/proc/plovi/notes.json"), backup);
        // Nobody can create folders under /proc, not even root, so this fails whoever runs the
        // test.
        QVERIFY(!written.ok);
        QVERIFY(!written.error.isEmpty());
    }

    void readingPicksFilesByKind()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Notes"));
        QVERIFY(writeFile(root + QStringLiteral("/Recipes/Pancakes.md"), "# Pancakes\n\nFlour, milk, eggs.\n"));
        QVERIFY(writeFile(root + QStringLiteral("/todo.txt"), "Call mum\nabout Sunday\n"));
        QVERIFY(writeFile(root + QStringLiteral("/photo.jpg"), "\xff\xd8\xff"));
        QVERIFY(writeFile(root + QStringLiteral("/.git/HEAD.md"), "hidden"));
        QVERIFY(writeFile(root + QStringLiteral("/broken.json"), "{nope"));
        QVERIFY(QFile::link(root + QStringLiteral("/todo.txt"), root + QStringLiteral("/link.txt")));
        const ImportSet set = Transfer::read({ root });
        QCOMPARE(set.notes.size(), 2);
        // Only broken.json counts. Inside a picked folder, photo.jpg is passed over silently
        // because of its kind.
        QCOMPARE(set.unreadable, 1);
        // The name starts with the picked folder's own name, not with the full path.
        QCOMPARE(set.firstUnreadable, QStringLiteral("Notes/broken.json"));
        const auto pancakes = std::find_if(set.notes.cbegin(), set.notes.cend(),
                                           [](const Note &n) { return n.title == QStringLiteral("Pancakes"); });
        QVERIFY(pancakes != set.notes.cend());
        QVERIFY(pancakes->category.isCustom());
        QCOMPARE(pancakes->category.customCategory().name, QStringLiteral("Recipes"));

        // A file picked by itself that is of no known kind is unreadable.
        const ImportSet photo = Transfer::read({ root + QStringLiteral("/photo.jpg") });
        QCOMPARE(photo.unreadable, 1);
        // Cancelled: nothing.
        std::atomic<bool> cancel { true };
        // The out parameter is what tells a cancelled read from a folder with nothing to import,
        // as both give no notes.
        bool cancelled = false;
        const ImportSet none = Transfer::read({ root }, Transfer::Progress { &cancel, {} }, &cancelled);
        QVERIFY(cancelled);
        QVERIFY(none.notes.isEmpty());
    }

    void aFileOverTheLimitIsNotRead()
    {
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("big.md"));
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sparse: no disk is used for the hole.
        QVERIFY(f.resize(ImportSet::maxFileBytes + 1));
        f.close();
        QVERIFY(writeFile(dir.filePath(QStringLiteral("small.md")), "# Small\n"));
        const ImportSet set = Transfer::read({ big, dir.filePath(QStringLiteral("small.md")) });
        // Hitting this limit skips the one file and is recorded, while reading goes on: small.md
        // comes after it and is still imported.
        QCOMPARE(set.limit, ImportSet::Limit::FileTooLarge);
        QCOMPARE(set.limitSource, QStringLiteral("big.md"));
        QCOMPARE(titlesOf(set.notes), QStringList { QStringLiteral("Small") });
    }

    void theStoreIsReadReadOnly()
    {
        TemporaryDefaults temp;
        {
            NoteStore store(temp.store());
            store.addCategory(Category::custom(travel));
            store.addNote(QStringLiteral("a"), QStringLiteral("b"), Category::custom(travel));
            // Changing the title from "a" to "a2" is what leaves the single earlier version
            // expected below.
            store.updateNote(store.notes()[0].id, QStringLiteral("a2"), QStringLiteral("b"), Category::custom(travel));
            store.addNote(QStringLiteral("gone"), QString(), Category::other());
            store.deleteNote({ 1 });
        }
        // The store's block has ended, so its destructor cannot change the file after this
        // snapshot. The lambda closes its own handle before readStore opens the file.
        const QByteArray before = [&] {
            QFile f(temp.path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QString error;
        const auto backup = Transfer::readStore(temp.path(), &error);
        QVERIFY2(backup, qPrintable(error));
        QCOMPARE(titlesOf(backup->notes), QStringList { QStringLiteral("a2") });
        // The built-in categories plus Travel.
        QCOMPARE(backup->categories.size(), 5);
        QCOMPARE(backup->deleted.size(), 1);
        QCOMPARE(backup->versions.size(), 1);
        QCOMPARE(backup->versions[0].note.title, QStringLiteral("a"));
        QFile f(temp.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!Transfer::readStore(temp.dir() + QStringLiteral("/missing.sqlite3"), &error));
        QVERIFY(!error.isEmpty());
    }

    void automaticBackupsAreNamedAndPruned()
    {
        QTemporaryDir dir;
        const QDateTime first(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC);
        // Nine daily backups, from 1 to 9 December.
        for (int i = 0; i < 9; ++i)
            QVERIFY(writeFile(dir.filePath(Transfer::backupFileName(first.addDays(i))), "{}"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plovi-notes-before-restore-20261201T080000Z.json")), "{}"));
        // This name and the one before it start like an automatic backup's but are not one: here
        // no time follows the prefix, there more words come before the time. Counting either would
        // change the numbers below.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("plovi-notes-notatime.json")), "{}"));
        QCOMPARE(Transfer::backupFileName(first), QStringLiteral("plovi-notes-20261201T080000Z.json"));
        // The files were all written just now, so 9 December can only come from the name, not from
        // the file's modification time.
        QCOMPARE(*Transfer::lastBackupTime(dir.path()), first.addDays(8));
        // Nine less the seven to keep: 1 and 2 December go.
        QCOMPARE(Transfer::pruneBackups(dir.path(), 7), 2);
        const QStringList left = Transfer::backupsIn(dir.path());
        QCOMPARE(left.size(), 7);
        // The list runs from newest to oldest, so the last entry is the oldest one kept, 3
        // December.
        QCOMPARE(QFileInfo(left.last()).fileName(), Transfer::backupFileName(first.addDays(2)));
        // Files that are not automatic backups are never pruned.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("plovi-notes-before-restore-20261201T080000Z.json"))));
        // A folder that does not exist gives no time at all, rather than an error.
        QVERIFY(!Transfer::lastBackupTime(dir.filePath(QStringLiteral("none"))));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTransfer)
#include "tst_transfer.moc"
