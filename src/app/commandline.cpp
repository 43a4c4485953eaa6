/*
 * Answers the command line without a window: it exports the notes to a file or folder, or merges
 * given files into them, and turns the result into an exit code. wanted() looks at the raw
 * arguments before any application object exists; run() then parses them properly and passes
 * control to either exportTo() or importFrom(). Both handlers load the stored language into the
 * shared Localization before they ask for a translated text, so messages printed earlier are fixed
 * English. An import first goes through SingleInstance, and touches the store here only if no
 * other copy took the files or refused.
 */
#include "commandline.h"

#include "defaultsstore.h"
#include "importsummary.h"
#include "localization.h"
#include "notestore.h"
#include "singleinstance.h"
#include "transfer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <cstring>

namespace CommandLine {

namespace {

enum Exit { Done = 0, Failed = 1, BadArguments = 2 };

// Adds the line end itself, so callers pass texts without a final one. The bytes are in the
// locale's encoding, as a terminal or script reads them.
void print(FILE *to, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fputc('\n', to);
}

QString tr(const char *id, int n = -1)
{
    return Localization::shared().string(QString::fromLatin1(id), n);
}

// The texts in the language chosen in the app, read without opening the store for writing.
void useStoredLanguage(const QString &storePath)
{
    // If the values can't be had, or the language is absent or not stored as text, Localization
    // keeps the language it has; the command still goes on.
    const auto values = DefaultsStore::valuesFromFile(storePath, { QStringLiteral("selectedLanguage") });
    if (!values)
        return;
    const auto it = values->constFind(QStringLiteral("selectedLanguage"));
    if (it != values->cend() && it->type == int(DefaultsStore::Type::Text))
        Localization::shared().setLanguage(Languages::selectedBy(QString::fromUtf8(it->bytes)));
}

int exportTo(const QString &target)
{
    const QString storePath = DefaultsStore::defaultPath();
    useStoredLanguage(storePath);
    QString error;
    std::optional<BackupForm::Backup> backup = Transfer::readStore(storePath, &error);
    if (!backup) {
        // Both values go into one arg() call, so a "%2" inside the path is not mistaken for the
        // place of the error text.
        print(stderr, tr("export_failed").arg(QDir::toNativeSeparators(target), error));
        return Failed;
    }
    // The backup form gets everything that was read; the Markdown form gets the notes alone.
    const Transfer::Written written = Transfer::isBackupPath(target) ? Transfer::writeBackup(target, *backup)
                                                                     : Transfer::writeMarkdown(target, backup->notes);
    if (!written.ok) {
        print(stderr, tr("export_failed").arg(QDir::toNativeSeparators(target), written.error));
        return Failed;
    }
    print(stdout, tr("export_done", written.notes).arg(QDir::toNativeSeparators(target)));
    return Done;
}

int importFrom(const QStringList &files)
{
    QStringList paths;
    // Every path is checked before anything is imported, so one missing file stops the whole
    // command with the notes unchanged. Paths are made absolute because the running copy that may
    // receive them can have another working directory.
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (!info.exists()) {
            print(stderr, QStringLiteral("plovi-notes: %1: no such file or folder").arg(file));
            return Failed;
        }
        paths << info.absoluteFilePath();
    }
    const QString storePath = DefaultsStore::defaultPath();
    // Lives until the function returns, so it spans the whole import below. The request has to be
    // set before start(), whose outcome says whether it was handed over.
    SingleInstance instance(QFileInfo(storePath).absolutePath());
    instance.askToImport(paths);
    // This copy answers no one while it imports: a start meanwhile is refused, not told that
    // its files were handed over.
    instance.setListens(false);
    switch (instance.start()) {
    case SingleInstance::Outcome::HandedOver:
        print(stdout, QStringLiteral("Handed to the running Plovi.Notes, which imports the files and shows what came "
                                     "of it."));
        return Done;
    case SingleInstance::Outcome::Refused:
        print(stderr, QStringLiteral("plovi-notes: %1").arg(instance.refusal()));
        return Failed;
    case SingleInstance::Outcome::Primary:
    case SingleInstance::Outcome::Unlocked:
        break;
    }
    useStoredLanguage(storePath);
    // The store works on `defaults`, which is declared first and so destroyed last. Notes and
    // categories are loaded before importSet() merges into them.
    DefaultsStore defaults(storePath);
    NoteStore store(defaults);
    store.loadNotes();
    store.loadCategories();
    const ImportSet set = Transfer::read(paths);
    const NoteStore::ImportOutcome outcome = store.importSet(set);
    if (!outcome.saved) {
        print(stderr, ImportSummary::notSaved(store.storageProblem()));
        return Failed;
    }
    const QString summary = ImportSummary::text(outcome, set);
    // Notes already present count as success: repeating an import of 5 notes gives 0 + 5 > 0 and
    // exit code 0. With 3 new notes and 1 unreadable file the notes are saved, yet the summary
    // goes to stderr and the code is 1.
    const bool complete = outcome.notes + outcome.alreadyThere > 0 && set.unreadable == 0
        && set.limit == ImportSet::Limit::None;
    print(complete ? stdout : stderr, summary);
    return complete ? Done : Failed;
}

} // namespace

bool wanted(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : { "--export", "--import", "--help", "-h", "--version", "-v", "--help-all" }) {
            // The character after the name must end the argument or be "=": "--export=a.json"
            // matches, as index 8 holds "=", while "--exported" does not.
            const size_t n = std::strlen(option);
            if (std::strncmp(argv[i], option, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
                return true;
        }
    }
    return false;
}

int run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Plovi"));
    QCoreApplication::setApplicationName(QStringLiteral("Plovi.Notes"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PLOVI_VERSION));
    // What the stores log is for the app's own log, not for a script's output.
    QLoggingCategory::setFilterRules(QStringLiteral("plovi.*.info=false\nplovi.*.debug=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plovi.Notes: notes in categories, kept on this device.\n"
                                                    "Without options it opens the window."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("Writes every note to <file>: a Plovi.Notes backup when it ends in .json, else a folder of "
                       "Markdown files. Works while the app runs."),
        QStringLiteral("file"));
    const QCommandLineOption importOption(
        QStringLiteral("import"),
        QStringLiteral("Imports the files, folders and archives given (Plovi.Notes backups, Markdown and text files, "
                       "Simplenote, Google Keep and Standard Notes exports). A running copy does the import."));
    parser.addOption(exportOption);
    parser.addOption(importOption);
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("What --import reads."),
                                 QStringLiteral("[files...]"));
    // parse() rather than process(), which would end the program with code 1 on a bad option; this
    // way the caller gets 2. In return, help and version have to be handled by hand below.
    if (!parser.parse(QCoreApplication::arguments())) {
        print(stderr, QStringLiteral("plovi-notes: %1\nTry plovi-notes --help.").arg(parser.errorText()));
        return BadArguments;
    }
    // showHelp() and showVersion() end the process, so neither needs a return; help wins when both
    // are given.
    if (parser.isSet(help))
        parser.showHelp(Done);
    if (parser.isSet(version))
        parser.showVersion();
    const bool exporting = parser.isSet(exportOption), importing = parser.isSet(importOption);
    const QStringList files = parser.positionalArguments();
    // Equal flags mean neither or both were given. The export target is the option's own value, so
    // in "--export a.json b.json" the second name is a stray positional argument and gives code 2;
    // --import takes no value and reads its files from the positional ones.
    if (exporting == importing || (exporting && !files.isEmpty()) || (importing && files.isEmpty())) {
        print(stderr, QStringLiteral("plovi-notes: give either --export FILE or --import FILE...\nTry plovi-notes "
                                     "--help."));
        return BadArguments;
    }
    // With --export repeated, value() gives the last target, and only that one is written.
    return exporting ? exportTo(parser.value(exportOption)) : importFrom(files);
}

} // namespace CommandLine
