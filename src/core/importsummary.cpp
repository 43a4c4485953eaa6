/*
 * Builds localized messages about an import: text() joins a line of counts with further lines for
 * the troubles met, and notSaved() maps a storage problem to a single reason.
 */
#include "importsummary.h"

#include "localization.h"

namespace ImportSummary {

namespace {

QString tr(const char *id, int n = -1)
{
    return Localization::shared().string(QString::fromLatin1(id), n);
}

// Whole units of 2^20 bytes, rounded down: maxFileBytes (512 << 20) gives "512" and
// maxUnpackedBytes (1 << 30) gives "1024".
QString megabytes(qint64 bytes)
{
    return QString::number(bytes >> 20);
}

} // namespace

QString text(const NoteStore::ImportOutcome &outcome, const ImportSet &set)
{
    QStringList lines;
    // One arg() call fills all four places in a single pass, so text already inserted is not
    // searched for places again.
    lines << tr("import_summary")
                 .arg(tr("import_notes_count", outcome.notes), tr("import_categories_count", outcome.categories),
                      tr("import_already_count", outcome.alreadyThere), tr("import_unreadable_count", set.unreadable));
    // addUnreadable() sets the name as the count leaves zero, so a positive count comes with one.
    if (set.unreadable > 0)
        lines << tr("import_first_unreadable").arg(set.firstUnreadable);
    if (set.brokenFrontMatter > 0)
        lines << tr("import_front_matter", set.brokenFrontMatter).arg(set.firstBrokenFrontMatter);
    switch (set.limit) {
    case ImportSet::Limit::None:
        break;
    case ImportSet::Limit::FileTooLarge:
        lines << tr("import_limit_file").arg(set.limitSource, megabytes(ImportSet::maxFileBytes));
        break;
    case ImportSet::Limit::ArchiveTooLarge:
        lines << tr("import_limit_archive").arg(set.limitSource, megabytes(ImportSet::maxUnpackedBytes));
        break;
    case ImportSet::Limit::TooManyEntries:
        lines << tr("import_limit_entries").arg(set.limitSource, QLocale::c().toString(ImportSet::maxEntries));
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

QString notSaved(NoteStore::StorageProblem problem)
{
    // Stays in force for any problem without a case of its own below.
    const char *why = "import_not_saved_error";
    switch (problem) {
    case NoteStore::StorageProblem::DiskFull:
        why = "import_not_saved_full";
        break;
    case NoteStore::StorageProblem::Locked:
        why = "import_not_saved_locked";
        break;
    case NoteStore::StorageProblem::ReadOnly:
    case NoteStore::StorageProblem::NewerVersion:
        why = "import_not_saved_readonly";
        break;
    default:
        break;
    }
    return tr(why);
}

} // namespace ImportSummary
