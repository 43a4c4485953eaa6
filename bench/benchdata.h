#pragma once

#include "note.h"
#include "storedform.h"
#include "storedparts.h"

#include <QRandomGenerator>
#include <QStringList>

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
