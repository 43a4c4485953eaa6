/*
 * Decodes a batch of stored parts into notes and fills a search entry for each at the same index.
 * The reader first turns the parts into elements; both lists are then grown once, and the ranges
 * write straight into their new slots, on two threads from 512 notes up. A shared flag stops both
 * at the first failure, which leaves the lists grown but partly unfilled.
 */
#include "notepartsdecoder.h"

#include "parallelranges.h"
#include "storedform.h"

#include <QThread>

#include <atomic>

namespace {

// Below this many notes in a batch a second thread costs more than it saves (decoding costs
// far more per note than a search does).
constexpr qsizetype minNotesPerBatchThread = 256;

} // namespace

bool NotePartsDecoder::take(const QList<QByteArrayView> &parts, QList<Note> &notes, QList<SearchIndex::Entry> &entries)
{
    if (!m_reader.take(parts, m_elements))
        return false;
    const qsizetype base = notes.size();
    const qsizetype count = m_elements.size();
    if (notes.capacity() < base + count) {
        notes.reserve(std::max(base + count, 2 * notes.capacity()));
        entries.reserve(notes.capacity());
    }
    notes.resize(base + count);
    entries.resize(base + count);
    // Taken after the resize, which may move the storage. The threads write through these pointers
    // to separate indexes and never touch the lists themselves.
    Note *noteOut = notes.data() + base;
    SearchIndex::Entry *entryOut = entries.data() + base;
    std::atomic<bool> ok = true;
    const auto decodeRange = [&](int, qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && ok.load(std::memory_order_relaxed); ++i) {
            auto decoded = StoredForm::decodeNote(m_elements[i]);
            if (!decoded.ok()) {
                ok = false;
                return;
            }
            noteOut[i] = std::move(*decoded.value);
            SearchIndex::fill(entryOut[i], noteOut[i]);
        }
    };
    const bool split = count >= 2 * minNotesPerBatchThread && QThread::idealThreadCount() >= 2;
    runInRanges(count, split ? 2 : 1, decodeRange);
    return ok.load();
}
