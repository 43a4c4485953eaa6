#pragma once

#include <vector>

#include "defaultsstore.h"
#include "note.h"
#include "notehistory.h"
#include "notestore.h"
#include "storedform.h"
#include "storedparts.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

// Deterministic notes for benchmarks: ~300-character bodies mixing ASCII, Cyrillic and
// CJK words, a tenth of them in custom categories.
inline QList<Note> makeNotes(int count, quint32 seed = 42)
{
    static const QStringList words = {
        QStringLiteral("the"),     QStringLiteral("meeting"), QStringLiteral("project"), QStringLiteral("buy"),
        QStringLiteral("milk"),    QStringLiteral("idea"),    QStringLiteral("tomorrow"), QStringLiteral("call"),
        QStringLiteral("заметка"), QStringLiteral("встреча"), QStringLiteral("проект"),   QStringLiteral("завтра"),
        QStringLiteral("Москва"),  QStringLiteral("笔记"),    QStringLiteral("会议"),     QStringLiteral("项目"),
        QStringLiteral("明天"),    QStringLiteral("想法"),    QStringLiteral("Report"),   QStringLiteral("Budget"),
    };
    QRandomGenerator random(seed);
    QList<Category> customs;
    for (int i = 0; i < 5; ++i)
        customs << Category::custom(CustomCategory(QStringLiteral("Custom %1").arg(i), QStringLiteral("star"),
                                                   Color(0.1 * i, 0.5, 0.9, 1)));
    QList<Note> notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString body;
        body.reserve(320);
        while (body.size() < 300)
            body += words[int(random.bounded(words.size()))] + QLatin1Char(' ');
        const QString title = words[int(random.bounded(words.size()))] + QStringLiteral(" %1").arg(i);
        const Category category = i % 10 == 9 ? customs[i % customs.size()]
                                              : Category::builtIns()[int(random.bounded(4))];
        notes.append(Note(title, body, category));
    }
    return notes;
}

// `notes` in the stored form the note store leaves after a save, one part each, for
// DefaultsStore::setDataParts.
inline QList<QByteArray> storedParts(const QList<Note> &notes)
{
    return StoredParts::of(notes);
}

// What a store holds beside its notes: notes in Recently Deleted and earlier versions.
struct BenchHistory
{
    int deleted = 0;
    int versions = 0;

    bool isEmpty() const { return deleted == 0 && versions == 0; }
};

// Earlier versions per note: notes spread evenly over the list hold 1, 2, ... 20 versions in
// turn (10.5 on average), so some notes are at the cap and most hold none.
struct VersionSpread
{
    VersionSpread(int notes, int versions)
        : step(versions > 0 && notes > 0 ? std::max(1, int(qint64(notes) * 21 / (2 * qint64(versions)))) : 1)
    {
    }
    // How many versions the note at `position` holds when `used` versions went to the notes
    // before it.
    int at(int position, int used, int versions) const
    {
        if (position % step != 0)
            return 0;
        return std::min(1 + (position / step) % NoteStore::versionsPerNote, versions - used);
    }
    // The position of the `k`-th note (from 0) that holds the most versions.
    int fullNote(int k) const { return (NoteStore::versionsPerNote - 1 + k * NoteStore::versionsPerNote) * step; }
    // How many notes hold the most versions when there are `versions` in all (and enough notes).
    static int fullNotes(int versions)
    {
        const int perRound = NoteStore::versionsPerNote * (NoteStore::versionsPerNote + 1) / 2;
        return versions / perRound;
    }

    int step;
};

// `count` deleted notes as Recently Deleted holds them: deleted over the last three days
// before `now` (oldest first, none old enough to be removed), each from a position in the
// list of `listSize` notes.
inline QList<DeletedNote> makeDeleted(int count, int listSize, const QDateTime &now)
{
    const QList<Note> notes = makeNotes(count, 4242);
    const qint64 span = 3LL * 24 * 60 * 60 * 1000;
    QList<DeletedNote> deleted;
    deleted.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QDateTime at = now.addMSecs(-span + span * (i + 1) / (count + 1));
        deleted.append(DeletedNote { notes[i], at, listSize > 0 ? int(qint64(i) * 7919 % listSize) : 0 });
    }
    return deleted;
}

// Writes `history` beside the `notes` already stored: Recently Deleted in parts as a save
// leaves it, and the earlier versions (a version of each note's text as it was, saved over
// the last few days, never two in 10 minutes) in transactions of some thousands of writes.
inline bool writeHistory(DefaultsStore &store, const QList<Note> &notes, BenchHistory history,
                         const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    if (history.deleted > 0) {
        QList<QByteArray> elements;
        elements.reserve(history.deleted);
        for (const DeletedNote &d : makeDeleted(history.deleted, int(notes.size()), now))
            elements.append(NoteHistoryForm::encode(d));
        if (!store.setDataParts(QString::fromLatin1(NoteStore::recentlyDeletedKey), StoredParts::layout(elements)))
            return false;
    }
    const VersionSpread spread(int(notes.size()), history.versions);
    // Each version a value of one part, as a save leaves it.
    QList<QByteArray> keys, bytes;
    const auto flush = [&] {
        std::vector<QList<qint64>> ids(size_t(keys.size()), QList<qint64> { -1 });
        QList<DefaultsStore::PartedWrite> values;
        for (qsizetype i = 0; i < keys.size(); ++i)
            values.append({ QString::fromUtf8(keys[i]), &ids[size_t(i)], [&bytes, i](qsizetype) { return bytes[i]; } });
        const bool ok = values.isEmpty() || store.setDataParts(values);
        keys.clear();
        bytes.clear();
        return ok;
    };
    int used = 0;
    for (int p = 0; p < notes.size() && used < history.versions; ++p) {
        const int count = spread.at(p, used, history.versions);
        for (int v = 0; v < count; ++v) {
            // Hours apart, the newest an hour ago.
            const QDateTime savedAt = now.addSecs(-3600LL * (count - v));
            Note before = notes[p];
            before.title += QStringLiteral(" v%1").arg(v);
            keys.append(NoteHistoryForm::versionKey(before.id, savedAt).toUtf8());
            bytes.append(NoteHistoryForm::encodeVersion(before, savedAt));
        }
        used += count;
        if (keys.size() >= 5000 && !flush())
            return false;
    }
    return flush();
}
