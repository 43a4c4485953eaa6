#pragma once

#include "notepartsdecoder.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A load of the stored notes that reads and decodes on a thread of its own, from a
// connection of its own, and hands the notes over in batches; the GUI thread takes them
// when told, or waits for the rest (waitForRest()) before anything that needs the whole list.
class BackgroundNoteLoad
{
public:
    // About 2,000 notes of 300 characters: quick to decode, so the first ones show soon.
    static constexpr qsizetype batchBytes = 1 << 20;

    struct Batch
    {
        QList<Note> notes;
        QList<SearchIndex::Entry> entries;
        qsizetype bytes = 0; // stored bytes it was decoded from
    };
    // What take() hands over.
    struct Taken
    {
        std::deque<Batch> batches;
        bool done = false; // the reader has ended and every batch is taken
        qsizetype counted = -1; // notes in the stored list, once counted
    };

    // Starts reading `key` of the store file at `path`, as long as it is still stored as
    // `token` (see DefaultsStore::partsToken()). `ready` is called on the reader's thread
    // whenever there is something to take.
    BackgroundNoteLoad(const QString &path, const QString &key, const QByteArray &token, std::function<void()> ready);
    // Stops the reader and waits for it.
    ~BackgroundNoteLoad();

    // Waits for the first batch, so that the first frame shows notes. A first batch
    // smaller than a batch is the whole list: its end is waited for as well.
    void waitForFirstBatch();
    // Waits until the reader has ended: every batch is then there to take.
    void waitForRest();
    // The batches decoded so far (the first alone when `firstOnly`). Once `done`, the
    // reader has ended and complete() and ids() tell how.
    Taken take(bool firstOnly);

    // Once done: whether the whole stored list was read and decoded, and its parts' ids.
    bool complete() const { return m_complete; }
    const QList<qint64> &ids() const { return m_ids; }
    const QByteArray &token() const { return m_token; }

    // The GUI thread's own.
    bool started = false; // the first batch has replaced the list
    qsizetype total = 0; // notes in the stored list, once known
    // The list on screen before the first batch replaced it; it comes back when the rest
    // of the stored list cannot be read.
    LoadedNotes previous;

private:
    void read(const QString &path, const QString &key);

    const QByteArray m_token;
    const std::function<void()> m_ready;
    // Shared with the reader, under `m_mutex`.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_batches;
    bool m_done = false;
    bool m_complete = false; // the whole stored list was read and decoded
    QList<qint64> m_ids;
    qsizetype m_counted = -1; // notes in the stored list, once counted
    std::atomic<bool> m_cancel = false;
    std::thread m_reader;
};
