#include "accessibleitem.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <QtQuick/private/qquickitem_p.h>

AccessibleState::AccessibleState(QObject *parent) : QObject(parent) {}

AccessibleState *AccessibleState::qmlAttachedProperties(QObject *object)
{
    return new AccessibleState(object);
}

AccessibleState *AccessibleState::of(const QObject *object)
{
    return qobject_cast<AccessibleState *>(qmlAttachedPropertiesObject<AccessibleState>(object, false));
}

void AccessibleState::setRole(int role)
{
    if (m_role == role)
        return;
    m_role = role;
    emit roleChanged();
}

void AccessibleState::setHasPopup(bool hasPopup)
{
    if (m_hasPopup == hasPopup)
        return;
    m_hasPopup = hasPopup;
    emit hasPopupChanged();
    QAccessible::State changed;
    changed.hasPopup = true;
    notifyState(changed);
}

void AccessibleState::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
    QAccessible::State changed;
    changed.expanded = true;
    notifyState(changed);
}

void AccessibleState::setShortcut(const QString &shortcut)
{
    if (m_shortcut == shortcut)
        return;
    m_shortcut = shortcut;
    emit shortcutChanged();
}

void AccessibleState::setActions(const QStringList &actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    emit actionsChanged();
}

// Tells assistive technology that a state of the item changed (a menu button opened its
// menu), as Qt does for the states it knows.
void AccessibleState::notifyState(const QAccessible::State &changed)
{
    if (!QAccessible::isActive() || !parent())
        return;
    QAccessibleStateChangeEvent event(parent(), changed);
    QAccessible::updateAccessibility(&event);
}

AccessibleItem::AccessibleItem(QQuickItem *item) : QAccessibleQuickItem(item) {}

void AccessibleItem::install()
{
    // Once per process: every engine's screens share the factory and the window watch.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&AccessibleItem::factory);
    // A window that becomes active tells where its keyboard is, as a widget window does: Qt
    // Quick moves no focus then (the item kept it while the window was inactive), so a screen
    // reader would say only the window's name, not the control that takes the keys.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::focusWindowChanged, app, [](QWindow *window) {
            auto *quickWindow = qobject_cast<QQuickWindow *>(window);
            if (!quickWindow || !QAccessible::isActive())
                return;
            QQuickItem *holder = quickWindow->activeFocusItem();
            while (holder && !QQuickItemPrivate::get(holder)->isAccessible)
                holder = holder->parentItem();
            if (!holder)
                return;
            QAccessibleEvent event(holder, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        });
    }
}

// Every accessible item of the app's screens but the text items (TextAccessible's): buttons,
// focus scopes and the plain items that act as controls (a colour swatch) alike, so one rule
// for focus, disabled state and actions holds for all of them.
QAccessibleInterface *AccessibleItem::factory(const QString &className, QObject *object)
{
    Q_UNUSED(className)
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item || !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return nullptr;
    return new AccessibleItem(item);
}

QAccessible::Role AccessibleItem::role() const
{
    if (const AccessibleState *extra = AccessibleState::of(item())) {
        if (extra->role() != QAccessible::NoRole)
            return QAccessible::Role(extra->role());
    }
    return QAccessibleQuickItem::role();
}

QAccessible::State AccessibleItem::state() const
{
    QAccessible::State state = QAccessibleQuickItem::state();
    QQuickItem *it = item();
    if (state.focused) {
        // The keyboard's item, or the nearest ancestor assistive technology sees.
        QQuickItem *holder = it->window() ? it->window()->activeFocusItem() : nullptr;
        while (holder && !QQuickItemPrivate::get(holder)->isAccessible)
            holder = holder->parentItem();
        state.focused = holder == it;
    }
    if (!it->isEnabled())
        state.disabled = true;
    if (const AccessibleState *extra = AccessibleState::of(it)) {
        state.hasPopup = extra->hasPopup();
        state.expandable = extra->hasPopup();
        state.expanded = extra->hasPopup() && extra->expanded();
        if (extra->role() == QAccessible::RadioButton)
            state.checkable = true;
    }
    return state;
}

QString AccessibleItem::text(QAccessible::Text type) const
{
    if (type == QAccessible::Accelerator) {
        if (const AccessibleState *extra = AccessibleState::of(item()))
            return extra->shortcut();
    }
    return QAccessibleQuickItem::text(type);
}

QStringList AccessibleItem::actionNames() const
{
    // Qt names an action the item handles twice (once for its role, once for its handler).
    QStringList names = QAccessibleQuickItem::actionNames();
    names.removeDuplicates();
    // A menu entry is pressed first of all (Qt gives it no press for its role).
    if (role() == QAccessible::MenuItem) {
        names.removeAll(pressAction());
        names.prepend(pressAction());
    }
    if (const AccessibleState *extra = AccessibleState::of(item()))
        names += extra->actions();
    return names;
}

void AccessibleItem::doAction(const QString &actionName)
{
    if (AccessibleState *extra = AccessibleState::of(item())) {
        if (extra->actions().contains(actionName)) {
            if (item()->isEnabled())
                emit extra->actionRequested(actionName);
            return;
        }
    }
    QAccessibleQuickItem::doAction(actionName);
}

QStringList AccessibleItem::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction()) {
        if (const AccessibleState *extra = AccessibleState::of(item())) {
            if (!extra->shortcut().isEmpty())
                return { extra->shortcut() };
        }
    }
    return QAccessibleQuickItem::keyBindingsForAction(actionName);
}

QString AccessibleItem::localizedActionName(const QString &actionName) const
{
    // The app's own actions are named as said to the user already.
    if (const AccessibleState *extra = AccessibleState::of(item())) {
        if (extra->actions().contains(actionName))
            return actionName;
    }
    return QAccessibleQuickItem::localizedActionName(actionName);
}

QString AccessibleItem::localizedActionDescription(const QString &actionName) const
{
    if (const AccessibleState *extra = AccessibleState::of(item())) {
        if (extra->actions().contains(actionName))
            return actionName;
    }
    return QAccessibleQuickItem::localizedActionDescription(actionName);
}
