#pragma once

#include "backgroundnoteload.h"
#include "defaultsstore.h"
#include "handledcopies.h"
#include "importset.h"
#include "note.h"
#include "notepartsdecoder.h"
#include "notehistory.h"
#include "notequery.h"
#include "searchindex.h"
#include "storedlist.h"
#include "storedparts.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <future>
#include <memory>
#include <optional>


// Owns the notes and categories while the app runs, tells observers about every change
// and writes the changed list to the defaults store before each operation returns.
//
// A save that does not commit leaves the change in memory and on screen: the list is
// marked unsaved, storageProblem says why, and the save is tried again with the next
// change, on a timer and when the application is about to quit. A stored list that
// cannot be read is left as it is and kept under a backup key before it is first written
// over; recover() brings back the notes and categories in it that can still be read.
class NoteStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Note> notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(QList<Category> categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int noteCount READ noteCount NOTIFY notesChanged)
    Q_PROPERTY(StorageProblem storageProblem READ storageProblem NOTIFY storageStatusChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY storageStatusChanged)
    Q_PROPERTY(QString setAsidePath READ setAsidePath CONSTANT)
    Q_PROPERTY(bool storeFileReplaced READ storeFileReplaced NOTIFY storageStatusChanged)
    Q_PROPERTY(bool notesUnreadable READ notesUnreadable NOTIFY recoveryChanged)
    Q_PROPERTY(bool categoriesUnreadable READ categoriesUnreadable NOTIFY recoveryChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
    Q_PROPERTY(int loadingTotal READ loadingTotal NOTIFY loadingChanged)
    Q_PROPERTY(int deletedCount READ deletedCount NOTIFY recentlyDeletedChanged)
    Q_PROPERTY(int retentionDays READ retentionDays WRITE setRetentionDays NOTIFY retentionDaysChanged)
    Q_PROPERTY(bool recentlyDeletedUnreadable READ recentlyDeletedUnreadable NOTIFY recoveryChanged)

public:
    // What keeps changes from reaching the disk.
    enum class StorageProblem { None, DiskFull, Locked, ReadOnly, DiskError, NewerVersion };
    Q_ENUM(StorageProblem)

    static constexpr const char *notesKey = "notes";
    static constexpr const char *categoriesKey = "categories";

    explicit NoteStore(DefaultsStore &defaults, QObject *parent = nullptr);
    ~NoteStore() override;

    const QList<Note> &notes() const { return m_notes; }
    // Every note: while a background load runs, it waits for the rest first.
    const QList<Note> &allNotes() { return wholeList(); }
    const QList<Category> &categories() const { return m_categories; }
    int noteCount() const { return int(m_notes.size()); }

    Q_INVOKABLE void addNote(const QString &title, const QString &content, const Category &category);
    // Changes the first note with this id; does nothing when no note has it.
    Q_INVOKABLE void updateNote(const QUuid &id, const QString &title, const QString &content,
                                const Category &category);
    // Removes the notes at these positions of the list as it is before the removal.
    // Positions outside the list are ignored.
    void deleteNote(const QSet<int> &positions);
    // Removes the first note with this id; returns whether one was found.
    Q_INVOKABLE bool deleteNoteWithId(const QUuid &id);
    // Puts a deleted note back at `position` (clamped to the list) with its id and texts,
    // taking it out of Recently Deleted, then saves. Refused (false) when a note with that id
    // is already in the list.
    Q_INVOKABLE bool restoreNote(const Note &note, int position);
    // Recently Deleted: every delete above keeps the notes it removes there, with the time
    // and their position, in the transaction that removes them from the list, for
    // retentionDays() days.
    static constexpr const char *recentlyDeletedKey = "recentlyDeleted";
    // The deleted notes, in the order they were deleted (newest last). Read from the store
    // the first time anything needs them, not at start.
    const QList<DeletedNote> &recentlyDeleted();
    int deletedCount() { return int(recentlyDeleted().size()); }
    // Puts the most recently deleted note with this id back where it stood (clamped to the
    // list), with its id, texts and category, and takes it out of Recently Deleted, in one
    // transaction. Returns its position in the list, or -1 when no deleted note has the id.
    // A note with the same id already in the list makes it come back under a fresh id.
    Q_INVOKABLE int restoreDeleted(const QUuid &id);
    // Removes the most recently deleted note with this id from Recently Deleted for good,
    // with its earlier versions; false when there is none.
    Q_INVOKABLE bool deleteForever(const QUuid &id);
    // Empties Recently Deleted for good; returns how many notes went.
    Q_INVOKABLE int deleteAllForever();
    // Whole days, rounded up, until a note deleted at `deletedAt` is removed for good (never
    // more than retentionDays(), also for a deletion time ahead of the clock); -1 when
    // deleted notes are never removed.
    Q_INVOKABLE int daysLeft(const QDateTime &deletedAt) const;
    // Whether the stored Recently Deleted could not be read: it is kept under a backup key
    // before anything is written over it, and deleting goes on working.
    bool recentlyDeletedUnreadable() const;

    // How many days deleted notes and earlier versions are kept, under this key as text:
    // a number of days, or "never". 30 when nothing is stored; 0 means never.
    static constexpr const char *retentionKey = "recentlyDeletedDays";
    static constexpr int defaultRetentionDays = 30;
    int retentionDays() const;
    void setRetentionDays(int days);
    // Removes the deleted notes and earlier versions kept longer than retentionDays(), as
    // a saved change like any other; returns how many deleted notes went. Runs once the
    // list is loaded and once a day while the app runs; a clock set back never makes it
    // remove anything early.
    Q_INVOKABLE int removeExpired();

    // Earlier versions: when a note's title, body or category changes, what it was before
    // is kept under a key of its own (versionKeyPrefix, the note's id, the time), in the
    // transaction of the change; at most one per note per versionIntervalMs of editing, the
    // newest versionsPerNote per note, each for retentionDays().
    static constexpr const char *versionKeyPrefix = "noteVersions.";
    static constexpr int versionsPerNote = 20;
    static constexpr qint64 versionIntervalMs = 10 * 60 * 1000;
    // The kept versions of the note with this id, newest first.
    Q_INVOKABLE QList<NoteVersion> versionsOf(const QUuid &id) const;
    // Makes the version kept under `versionKey` the note's current title, body and category,
    // keeping the current ones as an earlier version first (so the restore can be undone).
    // False when the note or the version is not there or cannot be read.
    Q_INVOKABLE bool restoreVersion(const QUuid &id, const QString &versionKey);

    // The clock deletions, versions and expiry go by (UTC); tests move it.
    void setClock(std::function<QDateTime()> now);
    QDateTime now() const { return m_clock(); }

    // Position of the first note with this id, or -1.
    Q_INVOKABLE int indexOfNote(const QUuid &id) const;

    // All notes for an empty query; otherwise those whose title, or failing that whose
    // body, contains the query case-insensitively; in list order.
    QList<Note> searchNotes(const QString &query) const;
    // The same search as positions into notes().
    QList<int> searchPositions(const QString &query) const;
    bool noteMatches(int position, const NoteQuery &query) const;
    // The positions, ascending, of the notes that match `query` and pass `accept` (when
    // given): among `candidates` (ascending positions) when given, else among all notes.
    // A pass over many notes is split between two threads; `accept` must only read.
    QList<int> matchingPositions(const NoteQuery &query, const std::function<bool(const Note &)> &accept = {},
                                 const QList<int> *candidates = nullptr) const;

    Q_INVOKABLE void saveNotes();
    Q_INVOKABLE void loadNotes();
    // Loads the stored notes as loadNotes() does, but reads and decodes them on another
    // thread: the first batch is in the list when this returns, the rest follow in batches
    // (notesAppended) while the app stays responsive. Any change to the notes first waits
    // for the rest. Lists that cannot be read that way are loaded as loadNotes() does.
    Q_INVOKABLE void loadNotesInBackground();
    // Whether a background load still has notes to add.
    bool isLoading() const { return m_load != nullptr; }
    // Whether a large save is being written on another thread. The operation that saves
    // returns only once it has committed (or failed); meanwhile the event loop runs for
    // everything but user input, so the window keeps drawing.
    bool isSaving() const { return m_saving; }
    // Notes whose changed texts come to at least this many UTF-16 units are encoded and
    // written on another thread.
    static constexpr qsizetype offThreadSaveUnits = 1 << 20;
    // While a background load runs: how many notes the stored list holds, which the list
    // will hold once it is in (noteCount() says how many are in so far); 0 while that is
    // not known yet and when no load runs.
    int loadingTotal() const;
    Q_INVOKABLE void addCategory(const Category &category);
    Q_INVOKABLE void saveCategories();
    Q_INVOKABLE void loadCategories();

    // What an import did: how many notes and categories it added and how many of its notes
    // the list already held; `saved` is false when its transaction did not commit, and then
    // nothing of it was kept.
    struct ImportOutcome
    {
        bool saved = true;
        int notes = 0;
        int categories = 0;
        int alreadyThere = 0;
    };
    // Merges what an import read, in one transaction with everything it adds:
    // - a note whose id the list holds with the same title, body and category is already
    //   there (skipped); with other content it is added under a fresh id, so nothing is
    //   overwritten; a note without an id, or with one the list lacks, is added;
    // - a category is the store's category with its id, else the one with its name (case
    //   and canonical equivalence folded as search does; the built-in ones also by their
    //   names in every language), else it is added;
    // - deleted notes and earlier versions (from a backup) join those kept, unless kept
    //   already or the note is in the list.
    // New notes and categories go at the end, in the import's order.
    ImportOutcome importSet(const ImportSet &set);
    // Replaces the notes and categories with the import's (categories: the built-ins, then
    // the import's own), merging its deleted notes and versions as importSet() does, in one
    // transaction. The caller keeps a backup of what was there first.
    ImportOutcome replaceWith(const ImportSet &set);
    // The default icon and colour of a category an import adds without them.
    static constexpr const char *importedCategoryIcon = "folder.fill";

    // Custom categories can be changed and removed. Every note of the category changes with
    // it, in the transaction that changes the list; a save that does not commit takes the
    // change back (NotSaved). The built-in categories have no id here and are never changed.
    enum class CategoryChange { Done, NotFound, EmptyName, DuplicateName, NotSaved };
    Q_ENUM(CategoryChange)
    // Renames, re-icons and recolours the custom category with this id. Two custom
    // categories never share a name, compared with case and canonical equivalence folded.
    Q_INVOKABLE CategoryChange updateCategory(const QUuid &id, const QString &name, const QString &icon,
                                              const QColor &color);
    // Removes the custom category with this id; its notes go to `moveTo` (Other when that is
    // not a category of the list, or is the one removed).
    Q_INVOKABLE CategoryChange deleteCategory(const QUuid &id, const Category &moveTo = Category::other());
    // How many notes are in the custom category with this id.
    Q_INVOKABLE int notesInCategory(const QUuid &id);
    // Whether a custom category other than `except` has this name (folded as above).
    Q_INVOKABLE bool isCategoryNameTaken(const QString &name, const QUuid &except = QUuid()) const;

    // The key that kept the last unreadable stored value, if this store made one.
    QString lastBackupKey() const { return m_lastBackupKey; }

    StorageProblem storageProblem() const;
    bool hasUnsavedChanges() const;
    QString setAsidePath() const;
    // Whether another program deleted or replaced the notes file while the app had it open;
    // what the app shows was then saved to the file now in its place.
    bool storeFileReplaced() const { return m_defaults.fileWasReplaced(); }
    // Whether a kept copy of stored notes (or categories) holds some that the list does not
    // have, and was neither recovered nor dismissed: a stored list found unreadable in this
    // run, a backup of one kept by an earlier run, or a damaged file set aside beside the
    // store. Known once the list is loaded; offered at every start until then handled.
    bool notesUnreadable() const { return m_notesList.hasKept() || !m_keptFiles.isEmpty(); }
    bool categoriesUnreadable() const { return m_categoriesList.hasKept(); }
    // Reads the kept copies element by element (a damaged file byte by byte) and appends
    // every note and category that decodes on its own and is not already there, in stored
    // order, then saves. The kept copies stay where they are, recorded as recovered in the
    // same transaction. Returns { notes, categories, skipped }: how many were added and how
    // many elements could not be read.
    Q_INVOKABLE QVariantMap recover();
    // Stops offering the kept copies known now (recorded, so later starts do not offer
    // them either); they stay where they are.
    Q_INVOKABLE void dismissKeptCopies();
    // The key that records which kept copies were recovered or dismissed: their names, one
    // a line (backup keys, and file names of damaged files set aside).
    static constexpr const char *handledCopiesKey = "recoveredCopies";
    // Tries again to write whatever has not been saved; true when nothing is left unsaved.
    Q_INVOKABLE bool retrySaving();
    // How long the first retry of a failed save waits, and the longest wait between two
    // retries: each failed retry doubles the wait up to that. Tests make them short.
    void setRetryDelays(int firstMs, int longestMs);

    // NoteQuery::fold() and NoteQuery::foldsInPlace() under the case rules of the device's
    // current locale (NoteQuery::currentRules()).
    static QString fold(const QString &text);
    static bool foldsInPlace(QStringView text);

signals:
    void notesChanged();
    void categoriesChanged();
    // Finer-grained changes, sent just before notesChanged, for list models.
    void noteInserted(int position);
    void noteUpdated(int position);
    void notesRemoved(const QList<int> &ascendingPositions);
    void notesReset();
    // Notes added at the end of the list by a background load, just before notesChanged.
    void notesAppended(int position, int count);
    void loadingChanged();
    void savingChanged();
    void storageStatusChanged();
    void recoveryChanged();
    // Recently Deleted changed; the finer signals come just before it.
    void recentlyDeletedChanged();
    void deletedNoteInserted(int index);
    void deletedNotesRemoved(const QList<int> &ascendingIndexes);
    // The whole of Recently Deleted changed (it was read from the store).
    void deletedNotesReset();
    void versionsChanged(const QUuid &noteId);
    void retentionDaysChanged();
    // The look at the history after a load (and each day) has ended, with its clean-up.
    void historyScanned();

private:
    // The notes, with the rest of a background load added first: every change to the
    // notes, and every save and load of them, works on the whole list through this.
    QList<Note> &wholeList();
    // One write of the notes, on another thread when it is large; `changed` turns true when
    // the notes changed while it ran (from a nested event loop), so it did not save them all.
    bool writeNotesOnce(bool &changed);
    // Kept copies from earlier runs (and damaged files set aside) that are still to be
    // offered; run once the list is loaded.
    void findKeptNoteCopies();
    void findKeptCategoryCopies();
    QStringList takeKeptCopyNames();
    bool writeNotes();
    bool writeCategories();
    // Saves every list with unsaved changes; schedules a retry while any is left.
    void saveUnsaved();
    void updateStorageStatus();
    // The stored notes; nothing when nothing is to be loaded.
    std::optional<LoadedNotes> readNotes();
    // Rewrites a list of notes read whole (an older store's single value) as the parts
    // saves keep, once, with its bytes as they are; sets `loaded.partIds` when it commits.
    void storeInParts(LoadedNotes &loaded);
    // Makes room in the notes and their search texts for `total` notes and some to add.
    void reserveNotes(qsizetype total);
    // Adds what a background load has decoded so far; ends the load once it is read.
    void takeLoadedNotes();
    // The same, for the first batch alone when `firstOnly`: the rest join from the event
    // loop, after the first frame.
    void takeBatches(bool firstOnly);
    // Ends a background load whose reader has ended: keeps what it read, or brings back
    // the list from before it and loads as loadNotes() does.
    void endLoad();
    void replaceNotes(LoadedNotes &&loaded);
    bool catchUpUnreadNotes();
    bool catchUpUnreadCategories();
    // Reads Recently Deleted once (before anything first needs it); false while it cannot be
    // read at all (file locked, I/O error).
    bool readRecentlyDeleted();
    // Keeps `deleted` in Recently Deleted (saved with the notes).
    void keepDeleted(QList<DeletedNote> deleted);
    void removeDeletedAt(const QList<int> &ascendingIndexes);
    // The writes that keep `before` as an earlier version of its note now (nothing when one
    // was kept less than versionIntervalMs ago, unless `always`), dropping the oldest over
    // versionsPerNote; queued to go with the next save of the notes.
    void keepVersion(const Note &before, bool always);
    // The version keys of a note as they will be once the queued writes are saved, oldest first.
    QStringList versionKeysOf(const QUuid &id) const;
    // Queues the removal of every version of these notes that no note in the list has.
    void dropVersionsOf(const QList<QUuid> &ids);
    // Runs the clean-up once after the first load, and then once a day, each time after a
    // look at the history on another thread (scanHistoryInBackground()).
    void scheduleExpiry();
    // What a look at the history on another thread found: Recently Deleted as stored (read
    // and decoded there, so that the first delete need not), and the earlier versions kept
    // longer than the retention (found from the keys alone).
    struct HistoryScan
    {
        std::optional<QList<DeletedNote>> deleted;
        QList<qint64> ids;
        QByteArray token;
        std::optional<QStringList> expiredVersions;
    };
    void scanHistoryInBackground();
    // Takes what the look found, if it has ended or once it has; Recently Deleted is taken
    // when it is still what is stored.
    void adoptHistoryScan();
    // Then the clean-up, with the versions the look found.
    void finishHistoryScan();
    // removeExpired() with the earlier versions to remove given, or looked up when null.
    int expire(const QStringList *expiredVersions);
    // Takes `stored`, read from the store, as Recently Deleted, adding what was deleted
    // meanwhile.
    void takeStoredDeleted(QList<DeletedNote> stored);

    // Resolves imported categories against the list (see importSet()).
    class CategoryMatcher;
    // Adds the deleted notes and versions of an import, queued to go with the next save;
    // returns how many deleted notes it added. undoMergeHistory() takes them out again.
    // Versions of a note the import added under a fresh id (`renamed`: imported id to the
    // new one) go with that note.
    qsizetype mergeHistory(const ImportSet &set, const QHash<QUuid, QUuid> &renamed);
    // What is unsaved before an import, brought back when its save fails.
    struct SaveState
    {
        bool notesUnsaved;
        bool categoriesUnsaved;
        bool deletedUnsaved;
        qsizetype versionWrites;
    };
    SaveState saveState() const;
    // Takes the deleted notes and versions of an import out again and brings back `before`.
    void undoMergeHistory(qsizetype deletedAdded, const SaveState &before);
    bool readyToChangeLists(bool withDeleted);
    // The position in the list of the custom category with this id, or -1.
    int categoryIndex(const QUuid &id) const;
    // Puts `replacement` in place of the custom category with this id (removes it when
    // none), moving its notes to `notesGoTo`, in one transaction.
    CategoryChange replaceCategory(const QUuid &id, const std::optional<Category> &replacement, const Category &notesGoTo);
    // Saves an import's change; on failure undoes it with `undo` and says so.
    bool commitWithCategories(const std::function<void()> &undo);

    DefaultsStore &m_defaults;
    HandledCopies m_handled;
    StoredList m_notesList;
    StoredList m_categoriesList;
    std::unique_ptr<BackgroundNoteLoad> m_load;
    QList<Note> m_notes;
    QList<Category> m_categories;
    SearchIndex m_index; // parallel to m_notes
    // The ids of the stored list's parts, in step with m_notes.
    StoredParts m_parts;
    QString m_lastBackupKey;
    // Damaged files set aside beside the store that are still to offer.
    QStringList m_keptFiles;
    QTimer m_retryTimer;
    int m_retryDelayMs = 0;
    int m_firstRetryDelayMs;
    int m_longestRetryDelayMs;
    StorageProblem m_lastProblem = StorageProblem::None;
    bool m_lastUnsaved = false;
    bool m_toldFileReplaced = false;
    // A save is running on another thread (see isSaving()).
    bool m_saving = false;
    // Whether the lists were loaded once: an import before that (a drop, the command line
    // handing files over at start) loads them first, so as never to write over them.
    bool m_notesLoaded = false;
    bool m_categoriesLoaded = false;
    // The categories are saved in the transaction of the notes (an import).
    bool m_categoriesWithNotes = false;
    // Counts the changes to the notes (each one sends notesChanged).
    quint64 m_notesVersion = 0;

    // Recently Deleted (see recentlyDeleted()), saved in the transaction of the notes.
    StoredList m_deletedList;
    QList<DeletedNote> m_deleted;
    StoredParts m_deletedParts;
    bool m_deletedRead = false;
    // Earlier versions to write (and remove) with the next save of the notes, in order.
    QList<DefaultsStore::Write> m_versionWrites;
    std::function<QDateTime()> m_clock;
    QTimer m_expiryTimer;
    bool m_expiryScheduled = false;
    // removeExpired() was asked for while a large save ran.
    bool m_expiryDue = false;
    // scanHistoryInBackground() was asked for while a large save ran.
    bool m_scanDue = false;
    std::future<HistoryScan> m_historyScan;
    std::optional<QStringList> m_expiredVersionsFound;
};
