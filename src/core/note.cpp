/*
 * Builds notes and categories and derives what a category shows from its kind. A built-in category
 * carries no data of its own: id, name, icon and colour are looked up from the kind at each call,
 * while a custom one returns the values it was given. Constructors without an id draw one and
 * delegate to those that take it.
 */
#include "note.h"

#include "localization.h"

namespace {

// Fixed for all time: rows keyed by id stay stable across launches and languages.
// A freshly drawn id has version digit 4 and can never equal one of these.
constexpr QUuid builtInIds[] = {
    QUuid(0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01),
    QUuid(0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02),
    QUuid(0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03),
    QUuid(0x00000000, 0x0000, 0x0000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04),
};

} // namespace

CustomCategory::CustomCategory(const QString &name, const QString &icon, const Color &color)
    : CustomCategory(QUuid::createUuid(), name, icon, color)
{
}

CustomCategory::CustomCategory(const QUuid &id, const QString &name, const QString &icon, const Color &color)
    : id(id), name(name), icon(icon), color(color)
{
}

// Custom means nothing without its data, so passing it here gives Personal; custom() sets the kind
// and the data together.
Category::Category(Kind builtIn) : m_kind(builtIn == Custom ? Personal : builtIn) { }

Category Category::custom(const CustomCategory &c)
{
    Category category;
    category.m_kind = Custom;
    category.m_custom = c;
    return category;
}

QList<Category> Category::builtIns()
{
    return { Category(Personal), Category(Work), Category(Ideas), Category(Other) };
}

const char *Category::caseKey(Kind kind)
{
    switch (kind) {
    case Personal: return "personal";
    case Work: return "work";
    case Ideas: return "ideas";
    case Other: return "other";
    case Custom: return "custom";
    }
    return "custom";
}

QUuid Category::id() const
{
    // The kind is the index into the table: Work is 1 and gives the id ending in 02. Custom is 4,
    // past the last entry, so it must be tested first.
    return m_kind == Custom ? m_custom.id : builtInIds[m_kind];
}

QString Category::name() const
{
    if (m_kind == Custom)
        return m_custom.name;
    // The key of the stored form is also the lookup key for the translated name, so changing one
    // touches both.
    return Localization::shared().string(QString::fromLatin1(caseKey(m_kind)));
}

QString Category::icon() const
{
    switch (m_kind) {
    case Personal: return QStringLiteral("person.fill");
    case Work: return QStringLiteral("briefcase.fill");
    case Ideas: return QStringLiteral("lightbulb.fill");
    case Other: return QStringLiteral("ellipsis.circle.fill");
    case Custom: break;
    }
    return m_custom.icon;
}

Color Category::color() const
{
    switch (m_kind) {
    case Personal: return Color::standardBlue();
    case Work: return Color::standardGreen();
    case Ideas: return Color::standardOrange();
    case Other: return Color::standardGray();
    case Custom: break;
    }
    return m_custom.color;
}

Note::Note(const QString &title, const QString &content, const Category &category)
    : Note(QUuid::createUuid(), title, content, category)
{
}

Note::Note(const QUuid &id, const QString &title, const QString &content, const Category &category)
    : id(id), title(title), content(content), category(category)
{
}

QString Note::excerpt() const
{
    if (content.size() <= excerptLength)
        return content;
    // `end` is the first unit left out. If an emoji takes units 399 and 400, its low half stands
    // at 400 and `end` moves to 401, so the result can exceed excerptLength.
    qsizetype end = excerptLength;
    // Keep a surrogate pair, and a letter's combining marks, together.
    while (end < content.size()
           && (content.at(end).isLowSurrogate() || QChar::isMark(content.at(end).unicode())))
        ++end;
    return content.left(end);
}
