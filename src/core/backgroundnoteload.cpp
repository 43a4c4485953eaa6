/*
 * Reads the stored notes on one reader thread and queues them, decoded, for another thread to
 * take. The mutex guards the queue and the results; the condition variable wakes the waiting
 * methods, and `ready` tells the owner there is news. take() joins the reader once all is handed
 * over.
 */
#include "backgroundnoteload.h"

#include "defaultsstore.h"

BackgroundNoteLoad::BackgroundNoteLoad(const QString &path, const QString &key, const QByteArray &token,
                                       std::function<void()> ready)
    : m_token(token), m_ready(std::move(ready))
{
    m_reader = std::thread([this, path, key] { read(path, key); });
}

BackgroundNoteLoad::~BackgroundNoteLoad()
{
    m_cancel = true;
    if (m_reader.joinable())
        m_reader.join();
}

void BackgroundNoteLoad::read(const QString &path, const QString &key)
{
    NotePartsDecoder decoder;
    const auto consume = [&](const QList<QByteArrayView> &parts, const QList<qint64> &) {
        // Checked once per batch, so the destructor waits for at most the batch in hand.
        if (m_cancel)
            return false;
        Batch batch;
        for (QByteArrayView part : parts)
            batch.bytes += part.size();
        if (!decoder.take(parts, batch.notes, batch.entries))
            return false;
        {
            std::lock_guard lock(m_mutex);
            m_batches.push_back(std::move(batch));
        }
        m_changed.notify_all();
        m_ready();
        return true;
    };
    // Once the parts are counted, the list is made room for in one step: growing it batch
    // by batch would move every note loaded so far, again and again, into fresh memory.
    const auto counted = [&](qsizetype parts) {
        {
            std::lock_guard lock(m_mutex);
            // One part stands alone and the rest go two to a note: 4,001 parts make 2,000 notes,
            // and 0 parts give 0.
            m_counted = std::max<qsizetype>(0, (parts - 1) / 2);
        }
        m_ready();
    };
    QList<qint64> ids;
    const auto result = DefaultsStore::readPartsFromFile(path, key, m_token, consume, ids, batchBytes, counted);
    {
        std::lock_guard lock(m_mutex);
        m_ids = std::move(ids);
        // Both are needed: the read must reach its end and the decoder must have a whole list.
        m_complete = result == DefaultsStore::PartsRead::Read && decoder.isComplete();
        m_done = true;
    }
    m_changed.notify_all();
    m_ready();
}

void BackgroundNoteLoad::waitForFirstBatch()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_done || (!m_batches.empty() && m_batches.front().bytes >= batchBytes); });
}

void BackgroundNoteLoad::waitForRest()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_done; });
}

BackgroundNoteLoad::Taken BackgroundNoteLoad::take(bool firstOnly)
{
    Taken taken;
    {
        std::lock_guard lock(m_mutex);
        if (firstOnly && !m_batches.empty()) {
            taken.batches.push_back(std::move(m_batches.front()));
            m_batches.pop_front();
        } else {
            taken.batches.swap(m_batches);
        }
        // With three batches waiting, a `firstOnly` call leaves two, so `done` stays false even if
        // the reader has ended.
        taken.done = m_done && m_batches.empty();
        taken.counted = m_counted;
    }
    // Once done, the reader is about to end: joined here, so that what it left is ours.
    if (taken.done && m_reader.joinable())
        m_reader.join();
    return taken;
}
