#pragma once

#include <QAccessible>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <QtQuick/private/qaccessiblequickitem_p.h>

class QQuickItem;

// What assistive technology reads of an item beyond what Qt 6.4 lets QML say: a role for a
// control (Qt takes a control's role from its C++ type alone), whether a button opens a popup
// and whether that is open, the shortcut of a menu entry, and actions of the app's own.
//
//     Chip { AccessibleState.role: Accessible.RadioButton }
//     IconButton { AccessibleState.hasPopup: true; AccessibleState.expanded: menu.visible }
//     PlainButton { AccessibleState.actions: [qsTrId("delete")]
//                   AccessibleState.onActionRequested: name => remove() }
//
// AccessibleItem (below) reads these.
class AccessibleState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("AccessibleState is only available as attached properties.")
    QML_ATTACHED(AccessibleState)
    // A QAccessible::Role (Accessible.RadioButton, ...); Accessible.NoRole keeps Qt's.
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY roleChanged FINAL)
    // Opens a popup (a menu); `expanded` while it is open.
    Q_PROPERTY(bool hasPopup READ hasPopup WRITE setHasPopup NOTIFY hasPopupChanged FINAL)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged FINAL)
    // The key that does what pressing the item does, as the platform writes it ("Ctrl+N").
    Q_PROPERTY(QString shortcut READ shortcut WRITE setShortcut NOTIFY shortcutChanged FINAL)
    // Further actions offered by name (as said to the user); actionRequested(name) runs one.
    Q_PROPERTY(QStringList actions READ actions WRITE setActions NOTIFY actionsChanged FINAL)

public:
    explicit AccessibleState(QObject *parent = nullptr);

    static AccessibleState *qmlAttachedProperties(QObject *object);
    // The attached object of `object`, or null when it has none.
    static AccessibleState *of(const QObject *object);

    int role() const { return m_role; }
    void setRole(int role);
    bool hasPopup() const { return m_hasPopup; }
    void setHasPopup(bool hasPopup);
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString shortcut() const { return m_shortcut; }
    void setShortcut(const QString &shortcut);
    QStringList actions() const { return m_actions; }
    void setActions(const QStringList &actions);

signals:
    void roleChanged();
    void hasPopupChanged();
    void expandedChanged();
    void shortcutChanged();
    void actionsChanged();
    void actionRequested(const QString &name);

private:
    void notifyState(const QAccessible::State &changed);

    int m_role = QAccessible::NoRole;
    bool m_hasPopup = false;
    bool m_expanded = false;
    QString m_shortcut;
    QStringList m_actions;
};

// The accessible interface of the app's controls (buttons, and the focus scopes that hold
// them: lists, sheets, popups), Qt's own with these corrections:
// - focused: only the innermost accessible object that holds the keyboard. Qt reports every
//   focus scope on the way as focused too (a sheet and its button, a list and its card), and
//   a screen reader then cannot tell where the user is.
// - disabled: a control that is not enabled says so (Qt 6.4 reports it enabled).
// - what AccessibleState says: role, has-popup and expanded, the shortcut, further actions.
// Text items are left to Qt (and to whatever else reads them).
class AccessibleItem : public QAccessibleQuickItem
{
public:
    explicit AccessibleItem(QQuickItem *item);

    // Makes the app's controls use this interface, and a window that becomes active tell
    // assistive technology which control has its keyboard; call once, after the application
    // object is made and before the first screen loads.
    static void install();
    static QAccessibleInterface *factory(const QString &className, QObject *object);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text type) const override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;
    QString localizedActionName(const QString &actionName) const override;
    QString localizedActionDescription(const QString &actionName) const override;
};
