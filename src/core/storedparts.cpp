#include "storedparts.h"

#include "notestorelog.h"
#include "storedform.h"

QList<QByteArray> StoredParts::layout(const QList<QByteArray> &elements)
{
    QList<QByteArray> parts;
    parts.reserve(count(elements.size()));
    parts.append("[");
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i)
            parts.append(",");
        parts.append(elements[i]);
    }
    parts.append("]");
    return parts;
}

QList<QByteArray> StoredParts::of(const QList<Note> &notes)
{
    QList<QByteArray> elements;
    elements.reserve(notes.size());
    for (const Note &note : notes)
        elements.append(StoredForm::encode(note));
    return layout(elements);
}

QList<QByteArrayView> StoredParts::cut(QByteArrayView json)
{
    const qsizetype n = json.size();
    if (n < 2 || json[0] != '[' || json[n - 1] != ']')
        return {};
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    QList<QByteArrayView> parts { json.first(1) };
    const auto element = [&](qsizetype from, qsizetype to) {
        if (to <= from || isSpace(json[from]) || isSpace(json[to - 1]))
            return false;
        parts.append(json.sliced(from, to - from));
        return true;
    };
    qsizetype start = 1;
    int depth = 0;
    bool inString = false;
    for (qsizetype i = 1; i < n - 1; ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (depth-- == 0)
                return {};
        } else if (c == ',' && depth == 0) {
            if (!element(start, i))
                return {};
            parts.append(json.sliced(i, 1));
            start = i + 1;
        }
    }
    if (inString || depth != 0)
        return {};
    if (start == n - 1 && parts.size() > 1)
        return {}; // a comma before the end
    if (start < n - 1 && !element(start, n - 1))
        return {};
    parts.append(json.last(1));
    return parts;
}

namespace {

// Whether a stored part is exactly `text`.
bool isPart(QByteArrayView part, const char *text)
{
    return part == QByteArrayView(text);
}

} // namespace

bool StoredParts::Reader::take(const QList<QByteArrayView> &parts, QList<QByteArrayView> &elements)
{
    elements.clear();
    for (QByteArrayView part : parts) {
        if (m_closed)
            return false;
        if (m_index == 0) {
            if (!isPart(part, "["))
                return false;
        } else if (m_index % 2 == 1) {
            elements.append(part);
        } else if (isPart(part, "]")) {
            m_closed = true;
        } else if (!isPart(part, ",")) {
            return false;
        }
        ++m_index;
    }
    return true;
}

// A note inserted at `position`: its part, and a comma between it and a neighbour, are new.
void StoredParts::inserted(qsizetype position, qsizetype notes)
{
    if (!fits(notes - 1)) {
        outOfStep(notes);
        return;
    }
    if (notes == 1)
        m_ids.insert(1, -1);
    else if (position == 0)
        m_ids.insert(1, 2, -1); // the note, then the comma before the note that was first
    else
        m_ids.insert(2 * position, 2, -1); // the comma before the note, then the note
}

void StoredParts::removed(qsizetype position, qsizetype notes)
{
    if (!fits(notes + 1)) {
        outOfStep(notes);
        return;
    }
    if (notes == 0)
        m_ids.remove(1, 1);
    else if (position == 0)
        m_ids.remove(1, 2); // the note, and the comma before the note that is now first
    else
        m_ids.remove(2 * position, 2);
}

void StoredParts::changed(qsizetype position, qsizetype notes)
{
    if (fits(notes))
        m_ids[partOf(position)] = -1;
    else
        outOfStep(notes);
}

void StoredParts::appended(qsizetype stored, qsizetype added)
{
    if (!fits(stored))
        forget(stored);
    // Each appended note comes with the comma before it, but the first note of an empty
    // list has none.
    const qsizetype newParts = 2 * added - (stored == 0 && added > 0 ? 1 : 0);
    m_ids.insert(m_ids.size() - 1, newParts, -1);
}

// Not expected: forgets every part's id, so the next save writes every note again.
void StoredParts::outOfStep(qsizetype notes)
{
    qCWarning(lcNoteStore, "the stored parts' ids are out of step with the notes; every note is written again");
    forget(notes);
}
