// What a screen reader gets when it asks a text field for its text through Qt's accessibility
// interfaces (what the AT-SPI bridge passes on): the character, word, sentence and line at,
// before and after every offset of the field's text, up to and beyond its end, for the single-
// and multi-line fields of the screens; the content of a focused field; its selection and
// cursor; where its characters are on the screen. Every query runs under a watchdog, so a query
// that never returns fails the run instead of holding it.
#include "appdata.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

Q_IMPORT_QML_PLUGIN(PloviPlugin)

namespace {

// Aborts the process with a message naming the query when one query runs longer than
// `limit`: a loop inside a query cannot be stopped from the test's own thread.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::seconds limit) : m_limit(limit), m_thread([this] { watch(); }) { }

    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

    template<typename Query>
    auto operator()(const QString &what, Query &&query)
    {
        {
            std::lock_guard lock(m_mutex);
            m_what = what.toStdString();
            m_armed = true;
            ++m_generation;
        }
        m_changed.notify_one();
        auto result = query();
        {
            std::lock_guard lock(m_mutex);
            m_armed = false;
        }
        return result;
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_done) {
            if (!m_armed) {
                m_changed.wait(lock);
                continue;
            }
            const quint64 generation = m_generation;
            const auto deadline = std::chrono::steady_clock::now() + m_limit;
            m_changed.wait_until(lock, deadline, [&] { return m_done || !m_armed || m_generation != generation; });
            if (m_armed && m_generation == generation && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "FAIL! a text query did not return within %lld s (it hangs): %s\n",
                             static_cast<long long>(m_limit.count()), m_what.c_str());
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_what;
    bool m_armed = false;
    bool m_done = false;
    quint64 m_generation = 0;
    std::thread m_thread;
};

// One answer of a text query: the text and its offsets.
struct Piece
{
    QString text;
    int start = 0;
    int end = 0;
    bool operator==(const Piece &) const = default;
};

QString describe(const Piece &piece)
{
    return QStringLiteral("\"%1\" [%2, %3)")
        .arg(QString(piece.text).replace(QLatin1Char('\n'), QLatin1String("\\n")))
        .arg(piece.start)
        .arg(piece.end);
}

using Boundary = QAccessible::TextBoundaryType;

// The items of one boundary type, written out by hand, in order; together they are the text.
// A last empty item stands for the empty line after a final '\n' (or the empty text).
using Items = QStringList;

// What each query must give at `offset`, from the items alone: the item holding the offset;
// at the end of the text no character, but the last word, sentence and line (the empty one
// after a final '\n'); before and after it, the neighbouring items, or nothing.
class Expected
{
public:
    Expected(const QString &text, const Items &items, Boundary type) : m_text(text), m_type(type)
    {
        int start = 0;
        for (const QString &item : items) {
            m_items.append({ item, start, start + int(item.size()) });
            start += int(item.size());
        }
    }

    Piece at(int offset) const
    {
        const int length = int(m_text.size());
        if (offset < 0 || offset > length)
            return { {}, -1, -1 };
        for (const Piece &item : m_items) {
            if (item.start <= offset && offset < item.end)
                return item;
        }
        if (m_type == QAccessible::CharBoundary || m_items.isEmpty())
            return { {}, length, length };
        return m_items.last();
    }

    Piece before(int offset) const
    {
        const Piece here = at(offset);
        if (here.start < 0)
            return here;
        return here.start == 0 ? Piece{ {}, 0, 0 } : at(here.start - 1);
    }

    Piece after(int offset) const
    {
        const Piece here = at(offset);
        const int length = int(m_text.size());
        if (here.start < 0)
            return here;
        return here.end >= length ? Piece{ {}, length, length } : at(here.end);
    }

private:
    QString m_text;
    Boundary m_type;
    QList<Piece> m_items;
};

// Each UTF-16 unit as a character: right for texts without surrogates or combining marks.
Items units(const QString &text)
{
    Items out;
    for (QChar c : text)
        out.append(QString(c));
    return out;
}

// The first item named `name` in the visual tree under `item`.
QQuickItem *descendant(QQuickItem *item, const QString &name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = descendant(child, name))
            return found;
    }
    return nullptr;
}

const char *typeName(Boundary type)
{
    switch (type) {
    case QAccessible::CharBoundary:
        return "character";
    case QAccessible::WordBoundary:
        return "word";
    case QAccessible::SentenceBoundary:
        return "sentence";
    case QAccessible::ParagraphBoundary:
        return "paragraph";
    case QAccessible::LineBoundary:
        return "line";
    case QAccessible::NoBoundary:
        return "whole text";
    }
    return "?";
}

} // namespace

Q_DECLARE_METATYPE(Items)

class tst_TextAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queriesAtEveryOffset_data();
    void queriesAtEveryOffset();
    void focusedFieldReadsItsContent_data();
    void focusedFieldReadsItsContent();
    void selectionAndCursor_data();
    void selectionAndCursor();
    void characterPlaces_data();
    void characterPlaces();

private:
    // The field of `kind` from the fixture, holding `text`; null (with a failure) if none.
    QQuickItem *field(const QString &kind, const QString &text);

    QTemporaryDir m_dir;
    std::unique_ptr<AppData> m_data;
    std::unique_ptr<QQuickView> m_view;
    Watchdog m_watchdog{ std::chrono::seconds(10) };
    int m_files = 0;
};

void tst_TextAccessible::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The fields expose their roles and text only while assistive technology listens.
    QAccessible::setActive(true);
}

// A view with each kind of text field the screens use: a bare TextInput, the forms' and the
// search's FormTextField (a TextField), a bare TextEdit, and the note body being edited
// (NoteLongBody, whose pieces are TextEdits).
void tst_TextAccessible::init()
{
    m_data = std::make_unique<AppData>(m_dir.filePath(QStringLiteral("defaults-%1.sqlite3").arg(++m_files)));
    m_view = std::make_unique<QQuickView>();
    m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
    m_data->serve(m_view->engine());
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    m_view->resize(420, 640);
    m_view->setSource(QUrl(QStringLiteral("data:text/plain,") + QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral(R"(
import QtQuick
import Plovi
Column {
    spacing: 8
    TextInput {
        objectName: "TextInput"
        width: 400; height: 30
        font.pixelSize: 17
        Accessible.role: Accessible.EditableText
        Accessible.name: "Input"
    }
    FormTextField {
        objectName: "FormTextField"
        width: 400
        label: "Title"
    }
    TextEdit {
        objectName: "TextEdit"
        width: 400; height: 120
        font.pixelSize: 17
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        Accessible.role: Accessible.EditableText
        Accessible.name: "Editor"
    }
    Flickable {
        id: scroller
        width: 400; height: 300
        contentHeight: body.height
        NoteLongBody {
            id: body
            objectName: "NoteLongBody"
            width: 400
            flickable: scroller
            editing: true
        }
    }
}
)")))));
    QCOMPARE(m_view->status(), QQuickView::Ready);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void tst_TextAccessible::cleanup()
{
    m_view.reset();
    m_data.reset();
}

QQuickItem *tst_TextAccessible::field(const QString &kind, const QString &text)
{
    auto *holder = m_view->rootObject()->findChild<QQuickItem *>(kind);
    if (!holder)
        return nullptr;
    holder->setProperty("text", text);
    if (kind != QLatin1String("NoteLongBody"))
        return holder;
    // The body shows its text in pieces, each laid out once near the visible part.
    QQuickItem *editor = nullptr;
    const auto laidOut = [&] {
        editor = descendant(holder, QStringLiteral("bodyPieceEditor"));
        return editor && editor->property("text").toString() == text;
    };
    if (!QTest::qWaitFor(laidOut))
        return nullptr;
    return editor;
}

void tst_TextAccessible::queriesAtEveryOffset_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Items>("characters");
    QTest::addColumn<Items>("words");
    QTest::addColumn<Items>("sentences");
    QTest::addColumn<Items>("lines");

    struct Text
    {
        const char *name;
        QString text;
        Items characters, words, sentences, lines;
    };
    const QString bank = QStringLiteral("bank");
    const QString buy = QStringLiteral("Купить молоко");
    const QString cjk = QStringLiteral("买牛奶。明天");
    const QString thumb = QStringLiteral("👍🏽");
    const QString emoji = QStringLiteral("a") + thumb + QStringLiteral("b");
    const QString lines = QStringLiteral("one\ntwo three\n");
    const QString marks = QStringLiteral("Hi. You!  Ok");
    const QList<Text> texts = {
        { "empty", {}, {}, { QString() }, { QString() }, { QString() } },
        { "one word", bank, units(bank), { bank }, { bank }, { bank } },
        { "trailing space", bank + u' ', units(bank + u' '), { bank + u' ' }, { bank + u' ' }, { bank + u' ' } },
        { "Cyrillic", buy, units(buy), { QStringLiteral("Купить "), QStringLiteral("молоко") }, { buy }, { buy } },
        { "CJK", cjk, units(cjk),
          { QStringLiteral("买"), QStringLiteral("牛"), QStringLiteral("奶。"), QStringLiteral("明"), QStringLiteral("天") },
          { QStringLiteral("买牛奶。"), QStringLiteral("明天") }, { cjk } },
        { "emoji with skin tone", emoji, { QStringLiteral("a"), thumb, QStringLiteral("b") },
          { QStringLiteral("a"), thumb, QStringLiteral("b") }, { emoji }, { emoji } },
        { "multi-line", lines, units(lines),
          { QStringLiteral("one\n"), QStringLiteral("two "), QStringLiteral("three\n"), QString() },
          { QStringLiteral("one\n"), QStringLiteral("two three\n"), QString() },
          { QStringLiteral("one\n"), QStringLiteral("two three\n"), QString() } },
        { "punctuation", marks, units(marks),
          { QStringLiteral("Hi. "), QStringLiteral("You!  "), QStringLiteral("Ok") },
          { QStringLiteral("Hi. "), QStringLiteral("You!  "), QStringLiteral("Ok") }, { marks } },
    };
    for (const char *kind : { "TextInput", "FormTextField", "TextEdit", "NoteLongBody" }) {
        for (const Text &t : texts) {
            // An empty note body has no pieces, so no field to ask.
            if (t.text.isEmpty() && QLatin1String(kind) == QLatin1String("NoteLongBody"))
                continue;
            QTest::addRow("%s, %s", kind, t.name)
                << QString::fromLatin1(kind) << t.text << t.characters << t.words << t.sentences << t.lines;
        }
    }
}

// Every boundary type at every offset from -1 (the end) to one beyond the end, each query
// compared with what the hand-written items give.
void tst_TextAccessible::queriesAtEveryOffset()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(Items, characters);
    QFETCH(Items, words);
    QFETCH(Items, sentences);
    QFETCH(Items, lines);
    QCOMPARE(characters.join(QString()), text);
    QCOMPARE(words.join(QString()), text);
    QCOMPARE(sentences.join(QString()), text);
    QCOMPARE(lines.join(QString()), text);

    QQuickItem *item = field(kind, text);
    QVERIFY(item);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QVERIFY(iface);
    QAccessibleTextInterface *textIface = iface->textInterface();
    QVERIFY(textIface);
    const int length = int(text.size());
    QCOMPARE(m_watchdog(QStringLiteral("characterCount"), [&] { return textIface->characterCount(); }), length);
    QCOMPARE(m_watchdog(QStringLiteral("text(0, -1)"), [&] { return textIface->text(0, -1); }), text);

    const QList<std::pair<Boundary, Items>> types = {
        { QAccessible::CharBoundary, characters }, { QAccessible::WordBoundary, words },
        { QAccessible::SentenceBoundary, sentences }, { QAccessible::LineBoundary, lines },
        { QAccessible::ParagraphBoundary, lines }, { QAccessible::NoBoundary, { text } },
    };
    for (const auto &[type, items] : types) {
        const Expected expected(text, items, type);
        for (int offset = -1; offset <= length + 1; ++offset) {
            const int meant = offset == -1 ? length : offset;
            const QString where = QStringLiteral("%1 at offset %2 of \"%3\" in a %4")
                                      .arg(QLatin1String(typeName(type)))
                                      .arg(offset)
                                      .arg(text)
                                      .arg(kind);
            const auto ask = [&](const char *query, auto call) {
                Piece got;
                got.text = m_watchdog(QLatin1String(query) + QLatin1String(": ") + where,
                                      [&] { return (textIface->*call)(offset, type, &got.start, &got.end); });
                return got;
            };
            const auto check = [&](const char *query, const Piece &got, const Piece &want) {
                if (got == want)
                    return true;
                QTest::qFail(qPrintable(QStringLiteral("%1 %2: got %3, expected %4")
                                            .arg(QLatin1String(query), where, describe(got), describe(want))),
                             __FILE__, __LINE__);
                return false;
            };
            if (!check("textAtOffset", ask("textAtOffset", &QAccessibleTextInterface::textAtOffset), expected.at(meant)))
                return;
            if (!check("textBeforeOffset", ask("textBeforeOffset", &QAccessibleTextInterface::textBeforeOffset),
                       expected.before(meant)))
                return;
            if (!check("textAfterOffset", ask("textAfterOffset", &QAccessibleTextInterface::textAfterOffset),
                       expected.after(meant)))
                return;
        }
    }
    // A range of text, clamped to the text.
    if (length >= 2)
        QCOMPARE(textIface->text(1, length + 5), text.mid(1));
    QCOMPARE(textIface->text(length, 0), QString());
}

void tst_TextAccessible::focusedFieldReadsItsContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("lastLine");

    const QString buy = QStringLiteral("Купить молоко");
    for (const char *kind : { "TextInput", "FormTextField", "TextEdit", "NoteLongBody" })
        QTest::addRow("%s, one line", kind) << QString::fromLatin1(kind) << buy << buy << buy;
    for (const char *kind : { "TextEdit", "NoteLongBody" })
        QTest::addRow("%s, two lines", kind) << QString::fromLatin1(kind) << QStringLiteral("one\ntwo three")
                                             << QStringLiteral("one\n") << QStringLiteral("two three");
}

// A field that takes the focus with text in it is read with that text: a screen reader reads
// its name, its role and the line at the cursor (asking at the end of the text, or at the
// character before it), cut by the runs of its text attributes, and may read its whole
// value. What QtQuick reports of the field (role, name, states) stays as it was.
void tst_TextAccessible::focusedFieldReadsItsContent()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, firstLine);
    QFETCH(QString, lastLine);

    QQuickItem *item = field(kind, text);
    QVERIFY(item);
    item->forceActiveFocus();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QVERIFY(iface);
    QTRY_VERIFY(iface->state().focused);
    QCOMPARE(iface->role(), QAccessible::EditableText);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    QVERIFY(iface->state().focusable);
    QVERIFY(iface->parent());
    QCOMPARE(iface->text(QAccessible::Value), text);

    QAccessibleTextInterface *textIface = iface->textInterface();
    QVERIFY(textIface);
    const int length = int(text.size());
    const auto lineAt = [&](int offset) {
        int start = -1;
        int end = -1;
        return m_watchdog(QStringLiteral("line at %1 of %2").arg(offset).arg(kind),
                          [&] { return textIface->textAtOffset(offset, QAccessible::LineBoundary, &start, &end); });
    };
    item->setProperty("cursorPosition", length);
    QCOMPARE(textIface->cursorPosition(), length);
    QCOMPARE(lineAt(length), lastLine);
    QCOMPARE(lineAt(length - 1), lastLine);
    QCOMPARE(lineAt(-2), lastLine);
    item->setProperty("cursorPosition", 0);
    QCOMPARE(textIface->cursorPosition(), 0);
    QCOMPARE(lineAt(0), firstLine);
    QCOMPARE(lineAt(-2), firstLine);
    QCOMPARE(textIface->text(0, textIface->characterCount()), text);

    // A screen reader reads the line in the pieces the attribute runs cut it into: one run,
    // without attributes, covers the whole text from every offset.
    for (int offset = 0; offset <= length; ++offset) {
        int start = -1;
        int end = -1;
        QCOMPARE(textIface->attributes(offset, &start, &end), QString());
        QCOMPARE(std::pair(start, end), std::pair(0, length));
    }
    int start = 0;
    int end = 0;
    textIface->attributes(length + 1, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(-1, -1));
}

void tst_TextAccessible::selectionAndCursor_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "TextInput", "FormTextField", "TextEdit", "NoteLongBody" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// A screen reader (or a braille display) reads and sets the one selection and the cursor;
// offsets outside the text are held to it.
void tst_TextAccessible::selectionAndCursor()
{
    QFETCH(QString, kind);
    const QString text = QStringLiteral("Купить молоко");
    QQuickItem *item = field(kind, text);
    QVERIFY(item);
    QAccessibleTextInterface *textIface = QAccessible::queryAccessibleInterface(item)->textInterface();
    QVERIFY(textIface);
    int start = -1;
    int end = -1;

    textIface->setSelection(0, 7, 13);
    QCOMPARE(item->property("selectedText").toString(), QStringLiteral("молоко"));
    QCOMPARE(textIface->selectionCount(), 1);
    textIface->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(7, 13));

    textIface->removeSelection(0);
    QCOMPARE(textIface->selectionCount(), 0);
    QCOMPARE(item->property("selectedText").toString(), QString());

    textIface->addSelection(0, 6);
    QCOMPARE(item->property("selectedText").toString(), QStringLiteral("Купить"));
    textIface->setSelection(0, -4, 100);
    QCOMPARE(item->property("selectedText").toString(), text);
    // There is one selection only: another index changes nothing.
    textIface->setSelection(1, 0, 2);
    textIface->removeSelection(1);
    QCOMPARE(item->property("selectedText").toString(), text);

    textIface->removeSelection(0);
    textIface->setCursorPosition(3);
    QCOMPARE(item->property("cursorPosition").toInt(), 3);
    QCOMPARE(textIface->cursorPosition(), 3);
}

void tst_TextAccessible::characterPlaces_data()
{
    QTest::addColumn<QString>("kind");
    for (const char *kind : { "TextInput", "FormTextField", "TextEdit", "NoteLongBody" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Where each character is on the screen, and which character is at a point: a screen
// reader's mouse review and a magnifier following the reading go by these.
void tst_TextAccessible::characterPlaces()
{
    QFETCH(QString, kind);
    const QString text = QStringLiteral("Hi you");
    QQuickItem *item = field(kind, text);
    QVERIFY(item);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
    QAccessibleTextInterface *textIface = iface->textInterface();
    QVERIFY(textIface);
    const QRect fieldRect = iface->rect();
    QVERIFY(fieldRect.isValid());

    QRect previous;
    for (int offset = 0; offset < text.size(); ++offset) {
        const QRect box = textIface->characterRect(offset);
        QVERIFY2(box.isValid(), qPrintable(QString::number(offset)));
        QVERIFY2(fieldRect.intersects(box), qPrintable(QString::number(offset)));
        if (offset > 0)
            QVERIFY2(box.left() >= previous.right() - 1, qPrintable(QString::number(offset)));
        QCOMPARE(textIface->offsetAtPoint(box.center()), offset);
        previous = box;
    }
    QVERIFY(!textIface->characterRect(int(text.size())).isValid());
    QVERIFY(!textIface->characterRect(-1).isValid());
    QCOMPARE(textIface->offsetAtPoint(fieldRect.bottomRight() + QPoint(50, 50)), -1);
}

QTEST_MAIN(tst_TextAccessible)
#include "tst_textaccessible.moc"
