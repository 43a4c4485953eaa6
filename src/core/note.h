#pragma once

#include "color.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

// A category made by the user. Equal when id, name, icon and colour are all equal.
struct CustomCategory
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(Color color MEMBER color)

public:
    QUuid id;
    QString name;
    QString icon; // a symbol name, kept exactly as typed
    Color color;

    CustomCategory() = default;
    // A fresh random (version 4) id is drawn when none is given.
    CustomCategory(const QString &name, const QString &icon, const Color &color);
    CustomCategory(const QUuid &id, const QString &name, const QString &icon, const Color &color);

    friend bool operator==(const CustomCategory &a, const CustomCategory &b)
    {
        return a.id == b.id && a.name == b.name && a.icon == b.icon && a.color == b.color;
    }
    friend bool operator!=(const CustomCategory &a, const CustomCategory &b) { return !(a == b); }
};

// The category of a note: one of four built-in cases, or a custom category.
// Everything shown for a built-in case is derived; its display name follows the
// language selected at the moment it is read.
class Category
{
    Q_GADGET
    Q_PROPERTY(QUuid id READ id)
    Q_PROPERTY(QString name READ name)
    Q_PROPERTY(QString icon READ icon)
    Q_PROPERTY(QColor color READ qColor)
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(bool isCustom READ isCustom)

public:
    enum Kind { Personal, Work, Ideas, Other, Custom };
    Q_ENUM(Kind)

    Category() = default; // personal
    Category(Kind builtIn); // NOLINT(google-explicit-constructor): Category c = Category::Work reads well
    static Category custom(const CustomCategory &c);

    static Category personal() { return Category(Personal); }
    static Category work() { return Category(Work); }
    static Category ideas() { return Category(Ideas); }
    static Category other() { return Category(Other); }
    // The built-in cases in their fixed order.
    static QList<Category> builtIns();

    Kind kind() const { return m_kind; }
    bool isCustom() const { return m_kind == Custom; }
    // The carried custom category; meaningful only when isCustom().
    const CustomCategory &customCategory() const { return m_custom; }

    QUuid id() const;
    QString name() const;
    QString icon() const;
    Color color() const;
    QColor qColor() const { return color().toQColor(); }

    // The key that names the case in the stored form ("personal", ..., "custom").
    static const char *caseKey(Kind kind);

    friend bool operator==(const Category &a, const Category &b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Custom || a.m_custom == b.m_custom);
    }
    friend bool operator!=(const Category &a, const Category &b) { return !(a == b); }

private:
    Kind m_kind = Personal;
    CustomCategory m_custom;
};

// One note. Identity is the id; notes have no equality of their own.
struct Note
{
    Q_GADGET
    Q_PROPERTY(QUuid id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString content MEMBER content)
    Q_PROPERTY(Category category MEMBER category)
    Q_PROPERTY(QString excerpt READ excerpt)

public:
    QUuid id;
    QString title;
    QString content;
    Category category;

    // The start of the body, enough for a card's two lines: a card lays out only what it
    // can show, however long the body is. Never cuts a character in two.
    QString excerpt() const;
    static constexpr qsizetype excerptLength = 400;

    Note() = default;
    // A fresh random (version 4) id is drawn when none is given.
    Note(const QString &title, const QString &content, const Category &category);
    Note(const QUuid &id, const QString &title, const QString &content, const Category &category);
};

Q_DECLARE_METATYPE(CustomCategory)
Q_DECLARE_METATYPE(Category)
Q_DECLARE_METATYPE(Note)
