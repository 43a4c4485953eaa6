#pragma once

#include "note.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>

// Makes and compares category values for the screens: the four built-in cases, custom
// categories from what the add-category form holds, and category equality (QML's own
// == does not compare value types by their fields).
class Categories : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Category personal READ personal CONSTANT)
    Q_PROPERTY(Category work READ work CONSTANT)
    Q_PROPERTY(Category ideas READ ideas CONSTANT)
    Q_PROPERTY(Category other READ other CONSTANT)
    Q_PROPERTY(QColor standardBlue READ standardBlue CONSTANT)

public:
    using QObject::QObject;

    static Category personal() { return Category::personal(); }
    static Category work() { return Category::work(); }
    static Category ideas() { return Category::ideas(); }
    static Category other() { return Category::other(); }
    static QColor standardBlue() { return Color::standardBlue().toQColor(); }

    // A custom category with a fresh random id and the texts exactly as given.
    Q_INVOKABLE static Category custom(const QString &name, const QString &icon, const QColor &color);
    // Category equality; a missing value (null, undefined) equals only another missing value.
    Q_INVOKABLE static bool equal(const QVariant &a, const QVariant &b);
    // The category's id as canonical text, for keying rows; empty for a non-category.
    Q_INVOKABLE static QString idOf(const QVariant &category);

    static std::optional<Category> fromVariant(const QVariant &value);
};
