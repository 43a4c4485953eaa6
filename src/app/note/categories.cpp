#include "categories.h"

Category Categories::custom(const QString &name, const QString &icon, const QColor &color)
{
    // The colour picker starts on the standard blue; keep its exact components then, so a
    // category saved without touching the picker carries the very same colour value.
    const Color value = color == standardBlue() ? Color::standardBlue() : Color::fromQColor(color);
    return Category::custom(CustomCategory(name, icon, value));
}

std::optional<Category> Categories::fromVariant(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Category>())
        return value.value<Category>();
    return std::nullopt;
}

bool Categories::equal(const QVariant &a, const QVariant &b)
{
    const auto ca = fromVariant(a);
    const auto cb = fromVariant(b);
    if (!ca || !cb)
        return !ca && !cb;
    return *ca == *cb;
}

QString Categories::idOf(const QVariant &category)
{
    const auto c = fromVariant(category);
    return c ? c->id().toString(QUuid::WithoutBraces).toUpper() : QString();
}
