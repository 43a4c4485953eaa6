#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <QQuickItem>

// Qt Quick walks Tab and Backtab, and assistive technology reads children, in the order of
// the item tree. A ListView keeps its delegates in the order it happened to make them, so
// after the model changes the third row may come first. This puts the children of an item
// back in the order of a property they carry (a delegate's `index`).
class FocusOrder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Restacks the children of `parent` in ascending order of `property` (a number).
    // Children without it, or with a negative one (a delegate on its way out), keep their
    // places relative to each other, after the others.
    // Returns true when anything moved.
    Q_INVOKABLE static bool sortChildren(QQuickItem *parent, const QString &property);
};
