/*
 * Sorts an item's children by a numeric property and changes the stacking only when the sorted
 * order differs.
 */
#include "focusorder.h"

#include <QQuickItem>

#include <algorithm>

bool FocusOrder::sortChildren(QQuickItem *parent, const QString &property)
{
    if (!parent)
        return false;
    const QByteArray name = property.toUtf8();
    const QList<QQuickItem *> children = parent->childItems();
    QList<QQuickItem *> sorted = children;
    // Missing, non-numeric, negative and NaN values all become infinity, so such children tie at
    // the end and the stable sort keeps their order.
    const auto key = [&name](const QQuickItem *item) {
        bool ok = false;
        const double value = item->property(name.constData()).toDouble(&ok);
        return ok && value >= 0 ? value : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const QQuickItem *a, const QQuickItem *b) { return key(a) < key(b); });
    if (sorted == children)
        return false;
    for (qsizetype i = 1; i < sorted.size(); ++i)
        sorted[i]->stackAfter(sorted[i - 1]);
    return true;
}
