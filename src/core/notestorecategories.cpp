// Changing and removing custom categories. Each note carries its category inline, so a
// change rewrites every note of the category, in the transaction that changes the list.
#include "notestore.h"

#include "notestorelog.h"

namespace {

// Matches on id alone, so a note whose inline copy differs from the list's entry in name, icon or
// colour still belongs to the category. isCustom() is asked first because built-in categories have
// no id here.
bool isCustomWithId(const Category &category, const QUuid &id)
{
    return category.isCustom() && category.customCategory().id == id;
}

} // namespace

int NoteStore::categoryIndex(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        if (isCustomWithId(m_categories[i], id))
            return int(i);
    }
    return -1;
}

bool NoteStore::isCategoryNameTaken(const QString &name, const QUuid &except) const
{
    // Both sides are trimmed and folded, so " Work " clashes with "work". Built-in names are not
    // compared.
    const QString folded = fold(name.trimmed());
    for (const Category &c : m_categories) {
        if (c.isCustom() && c.customCategory().id != except && fold(c.customCategory().name.trimmed()) == folded)
            return true;
    }
    return false;
}

int NoteStore::notesInCategory(const QUuid &id)
{
    int count = 0;
    // Goes through wholeList() so that notes a background load has yet to add are counted too.
    for (const Note &note : wholeList())
        count += isCustomWithId(note.category, id) ? 1 : 0;
    return count;
}

NoteStore::CategoryChange NoteStore::replaceCategory(const QUuid &id, const std::optional<Category> &replacement,
                                                     const Category &notesGoTo)
{
    if (!readyToChangeLists(false))
        return CategoryChange::NotSaved;
    QList<Note> &notes = wholeList();
    // Looked up here rather than passed in by the callers, so that the index fits the list as it
    // stands after the two steps above.
    const int index = categoryIndex(id);
    if (index < 0)
        return CategoryChange::NotFound;

    // Both copies must be taken before the first change below, since the undo puts them back as
    // they are.
    const QList<Category> categoriesBefore = m_categories;
    const SaveState saveState = this->saveState();
    QList<std::pair<int, Category>> changed;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (!isCustomWithId(notes[i].category, id))
            continue;
        // The note's own old category is kept with its position, before it is overwritten, so the
        // undo restores each inline copy exactly.
        changed.append({ int(i), notes[i].category });
        notes[i].category = notesGoTo;
        m_parts.changed(i, notes.size());
        emit noteUpdated(int(i));
    }
    if (replacement)
        m_categories[index] = *replacement;
    else
        m_categories.removeAt(index);
    m_categoriesList.unsaved = true;
    emit categoriesChanged();
    if (!changed.isEmpty())
        emit notesChanged();

    // Observers have already seen the change, so the undo sends the same signals again as it puts
    // the old values back.
    const bool saved = commitWithCategories([&] {
        for (const auto &[position, category] : std::as_const(changed)) {
            notes[position].category = category;
            m_parts.changed(position, notes.size());
            emit noteUpdated(position);
        }
        if (!changed.isEmpty())
            emit notesChanged();
        m_categories = categoriesBefore;
        emit categoriesChanged();
        // Zero because no deleted notes were added here; the call is needed for the unsaved state
        // it brings back.
        undoMergeHistory(0, saveState);
    });
    if (!saved)
        return CategoryChange::NotSaved;
    qCInfo(lcNoteStore, "%s a category; %lld notes moved with it", replacement ? "changed" : "removed",
           qlonglong(changed.size()));
    return CategoryChange::Done;
}

NoteStore::CategoryChange NoteStore::updateCategory(const QUuid &id, const QString &name, const QString &icon,
                                                    const QColor &color)
{
    const int index = categoryIndex(id);
    if (index < 0)
        return CategoryChange::NotFound;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return CategoryChange::EmptyName;
    // Passing the id leaves the category itself out of the comparison, so renaming "work" to
    // "Work" is allowed.
    if (isCategoryNameTaken(trimmed, id))
        return CategoryChange::DuplicateName;
    const Category changed = Category::custom(CustomCategory(id, trimmed, icon, Color::fromQColor(color)));
    // An edit that changes nothing succeeds without rewriting notes or saving.
    if (changed == m_categories[index])
        return CategoryChange::Done;
    // The same value serves as the list entry and as the copy written into each note, which keeps
    // the two equal.
    return replaceCategory(id, changed, changed);
}

NoteStore::CategoryChange NoteStore::deleteCategory(const QUuid &id, const Category &moveTo)
{
    if (categoryIndex(id) < 0)
        return CategoryChange::NotFound;
    // The notes never go to the category that goes, nor to one the list does not hold.
    const bool known = !moveTo.isCustom() || (categoryIndex(moveTo.customCategory().id) >= 0
                                              && moveTo.customCategory().id != id);
    return replaceCategory(id, std::nullopt, known ? moveTo : Category::other());
}
