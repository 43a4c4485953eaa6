#include "textaccessible.h"

#include <QAccessible>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>
#include <QtQuick/private/qquicktextedit_p.h>
#include <QtQuick/private/qquicktextinput_p.h>
#include <QtQuick/private/qquicktextinput_p_p.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A piece of the text: the offsets [start, end).
struct Span
{
    int start = 0;
    int end = 0;
};

// Line and paragraph separators (a TextEdit's line breaks) read as '\n', one for one.
QString withLineFeeds(QString text)
{
    if (text.contains(QChar::ParagraphSeparator) || text.contains(QChar::LineSeparator)) {
        for (QChar &c : text) {
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
                c = QChar::LineFeed;
        }
    }
    return text;
}

// The line holding `offset` (0 <= offset <= length): from after the '\n' before it up to and
// including its own '\n'. At the end of a text ending in '\n', the empty line after it.
Span lineAt(QStringView text, int offset)
{
    const int start = offset > 0 ? int(text.lastIndexOf(QChar::LineFeed, offset - 1)) + 1 : 0;
    const qsizetype feed = text.indexOf(QChar::LineFeed, offset);
    return { start, feed < 0 ? int(text.size()) : int(feed) + 1 };
}

// The piece of `line` holding position `pos` (0 <= pos < line.size()) between any two
// boundaries of `type`.
Span segmentAt(QStringView line, int pos, QTextBoundaryFinder::BoundaryType type)
{
    QTextBoundaryFinder finder(type, line.data(), line.size());
    finder.setPosition(pos);
    const int start = finder.isAtBoundary() ? pos : int(finder.toPreviousBoundary());
    finder.setPosition(pos);
    const int end = int(finder.toNextBoundary());
    return { std::max(start, 0), end > pos ? end : int(line.size()) };
}

// Whether a Unicode word segment holds a word: a letter, a digit, an ideograph or an emoji,
// not only spaces and punctuation.
bool holdsWord(QStringView segment)
{
    for (qsizetype i = 0; i < segment.size(); ++i) {
        char32_t c = segment[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < segment.size() && segment[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(segment[i], segment[i + 1]);
            ++i;
        }
        switch (QChar::category(c)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter:
        case QChar::Number_Other:
        case QChar::Symbol_Other:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The word item of `line` holding position `pos` (0 <= pos < line.size()). An item starts at
// the line's start and at every Unicode word segment that holds a word; so it is a word with
// the spaces and punctuation after it, or what stands before the line's first word.
Span wordAt(QStringView line, int pos)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.data(), line.size());
    int itemStart = 0;
    int segmentStart = 0;
    for (int segmentEnd = int(finder.toNextBoundary()); segmentEnd > segmentStart;
         segmentEnd = int(finder.toNextBoundary())) {
        if (holdsWord(line.sliced(segmentStart, segmentEnd - segmentStart))) {
            if (segmentStart > pos)
                return { itemStart, segmentStart };
            itemStart = segmentStart;
        }
        segmentStart = segmentEnd;
    }
    return { itemStart, int(line.size()) };
}

// The item of `type` holding `offset` (0 <= offset <= length). At the end of the text there
// is no character, and the word, sentence and line are the ones that end there.
Span itemAt(QStringView text, int offset, QAccessible::TextBoundaryType type)
{
    const int length = int(text.size());
    if (type == QAccessible::NoBoundary)
        return { 0, length };
    if (type == QAccessible::CharBoundary && offset == length)
        return { length, length };
    const Span line = lineAt(text, offset);
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary || line.start == line.end)
        return line;
    const QStringView lineText = text.sliced(line.start, line.end - line.start);
    const int pos = std::min(offset, line.end - 1) - line.start;
    Span span;
    switch (type) {
    case QAccessible::WordBoundary:
        span = wordAt(lineText, pos);
        break;
    case QAccessible::SentenceBoundary:
        span = segmentAt(lineText, pos, QTextBoundaryFinder::Sentence);
        break;
    default:
        span = segmentAt(lineText, pos, QTextBoundaryFinder::Grapheme);
        break;
    }
    return { line.start + span.start, line.start + span.end };
}

// The three kinds of text query a screen reader makes.
enum class Query { Before, At, After };

QString answer(const QString &text, int offset, int cursor, QAccessible::TextBoundaryType type, Query query,
               int *startOffset, int *endOffset)
{
    const int length = int(text.size());
    if (offset == -1)
        offset = length;
    else if (offset == -2)
        offset = std::clamp(cursor, 0, length);
    if (offset < 0 || offset > length) {
        *startOffset = *endOffset = -1;
        return {};
    }
    Span span = itemAt(text, offset, type);
    if (query == Query::Before) {
        if (span.start == 0 || type == QAccessible::NoBoundary) {
            *startOffset = *endOffset = 0;
            return {};
        }
        span = itemAt(text, span.start - 1, type);
    } else if (query == Query::After) {
        if (span.end >= length || type == QAccessible::NoBoundary) {
            *startOffset = *endOffset = length;
            return {};
        }
        span = itemAt(text, span.end, type);
    }
    *startOffset = span.start;
    *endOffset = span.end;
    return text.mid(span.start, span.end - span.start);
}

// A text field's accessible interface: QtQuick's, with the text answered as described in
// textaccessible.h.
class TextFieldAccessible : public QAccessibleQuickItem
{
public:
    explicit TextFieldAccessible(QQuickItem *item) : QAccessibleQuickItem(item) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value && role() == QAccessible::EditableText)
            return content();
        return QAccessibleQuickItem::text(t);
    }

    int characterCount() const override { return int(content().size()); }

    QString text(int startOffset, int endOffset) const override
    {
        const QString all = content();
        const int length = int(all.size());
        if (endOffset == -1)
            endOffset = length;
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, startOffset, length);
        return all.mid(startOffset, endOffset - startOffset);
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                             int *endOffset) const override
    {
        return answer(content(), offset, cursorPosition(), type, Query::Before, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                         int *endOffset) const override
    {
        return answer(content(), offset, cursorPosition(), type, Query::At, startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int *startOffset,
                            int *endOffset) const override
    {
        return answer(content(), offset, cursorPosition(), type, Query::After, startOffset, endOffset);
    }

    // No text attributes, in one run over the whole text. A screen reader reads a line in the
    // pieces these runs cut it into: the empty runs QtQuick reports left it nothing to read,
    // and a field taking the focus was announced without its content.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const int length = characterCount();
        if (offset == -1)
            offset = length;
        else if (offset == -2)
            offset = std::clamp(cursorPosition(), 0, length);
        if (offset < 0 || offset > length) {
            *startOffset = *endOffset = -1;
            return {};
        }
        *startOffset = 0;
        *endOffset = length;
        return {};
    }

    // One selection at most, as the fields have.
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        if (auto *input = qobject_cast<QQuickTextInput *>(item()))
            input->deselect();
        else if (auto *edit = qobject_cast<QQuickTextEdit *>(item()))
            edit->deselect();
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const int length = characterCount();
        startOffset = std::clamp(startOffset, 0, length);
        endOffset = std::clamp(endOffset, 0, length);
        if (auto *input = qobject_cast<QQuickTextInput *>(item()))
            input->select(startOffset, endOffset);
        else if (auto *edit = qobject_cast<QQuickTextEdit *>(item()))
            edit->select(startOffset, endOffset);
    }

    // The character's box on the screen: from its own cursor position to the next one's on
    // the same line (the end of its line where it ends one).
    QRect characterRect(int offset) const override
    {
        const QString all = content();
        if (offset < 0 || offset >= all.size() || !item()->window())
            return {};
        const Span character = itemAt(all, offset, QAccessible::CharBoundary);
        const QRectF first = cursorRect(character.start);
        const QRectF next = cursorRect(character.end);
        QRectF box = first;
        if (qFuzzyCompare(first.y(), next.y()) && next.x() != first.x())
            box = QRectF(std::min(first.x(), next.x()), first.y(), std::abs(next.x() - first.x()), first.height());
        else if (all.at(offset) != QChar::LineFeed)
            box.setRight(std::max(box.right(), qreal(item()->width())));
        return QRectF(item()->mapToGlobal(box.topLeft()), box.size()).toAlignedRect();
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        if (!item()->window())
            return -1;
        const QPointF local = item()->mapFromGlobal(QPointF(point));
        if (!item()->contains(local))
            return -1;
        int offset = -1;
        if (auto *input = qobject_cast<QQuickTextInput *>(item()))
            offset = QQuickTextInputPrivate::get(input)->positionAt(local, QTextLine::CursorOnCharacter);
        else if (auto *edit = qobject_cast<QQuickTextEdit *>(item()))
            offset = edit->positionAt(local.x(), local.y());
        // A position between characters: the character whose box holds the point.
        if (offset > 0 && !characterRect(offset).contains(point) && characterRect(offset - 1).contains(point))
            --offset;
        return offset;
    }

protected:
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleQuickItem::interface_cast(type);
    }

private:
    // The text as the field shows it, '\n' for every line break.
    QString content() const
    {
        if (auto *input = qobject_cast<QQuickTextInput *>(item()))
            return input->echoMode() == QQuickTextInput::Normal ? input->text() : input->displayText();
        if (auto *edit = qobject_cast<QQuickTextEdit *>(item())) {
            if (QQuickTextDocument *document = edit->textDocument())
                return withLineFeeds(document->textDocument()->toRawText());
            return withLineFeeds(edit->text());
        }
        return {};
    }

    // The cursor's box at `position`, in the item's coordinates.
    QRectF cursorRect(int position) const
    {
        // TextInput's leaves out the padding (its positionAt() and cursorRectangle take it in).
        if (auto *input = qobject_cast<QQuickTextInput *>(item()))
            return input->positionToRectangle(position).translated(input->leftPadding(), input->topPadding());
        if (auto *edit = qobject_cast<QQuickTextEdit *>(item()))
            return edit->positionToRectangle(position);
        return {};
    }
};

// Qt asks the factories for each class of an object from the most derived one up, and all
// factories for one class before going to the next; so this one, which answers for
// QQuickTextInput and QQuickTextEdit, comes before QtQuick's, which answers for QQuickItem,
// whichever was installed first.
QAccessibleInterface *textFieldFactory(const QString &className, QObject *object)
{
    if (className != QLatin1StringView("QQuickTextInput") && className != QLatin1StringView("QQuickTextEdit"))
        return nullptr;
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new TextFieldAccessible(item);
}

} // namespace

void TextAccessible::install()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(&textFieldFactory);
}
