#pragma once

#include "importset.h"
#include "notestore.h"

#include <QString>

// What an import tells the user once it has ended, in the current language: "Imported 3
// notes and 1 category; 2 already there; 1 could not be read", then the first file that
// could not be read, the Markdown files whose front matter was not understood, and where a
// limit stopped the reading. The app shows it; the command line prints it.
namespace ImportSummary {

QString text(const NoteStore::ImportOutcome &outcome, const ImportSet &set);
// Nothing was imported because the import could not be saved.
QString notSaved(NoteStore::StorageProblem problem);

} // namespace ImportSummary
