#pragma once

#include <QObject>
#include <QQmlEngine>

// Whether the user is on the keyboard: true after a key press, false after a press of a
// mouse button, a touch or a pen, in any window of the app. Focus rings show only while it
// holds, so a control focused by a click (or a menu opened with the mouse) shows none, and
// a screen reached by keys shows its focused control's ring at once, whatever made the
// focus move there.
//
// Before the first press of either kind the app cannot know which the user holds: it takes
// the keyboard, since a missing ring costs a keyboard user far more than an extra ring costs
// one who points, and the first click hides it.
class InputMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keyboard READ keyboard WRITE setKeyboard NOTIFY keyboardChanged)

public:
    explicit InputMode(QObject *parent = nullptr);

    bool keyboard() const { return m_keyboard; }
    void setKeyboard(bool keyboard);

    // The platform's text of a standard shortcut's first key sequence ("Ctrl+Z"), to show
    // beside what it does. A Shortcut bound to a standard key with several sequences needs
    // `sequences`, which leaves its own nativeText empty.
    Q_INVOKABLE static QString shortcutText(int standardKey);

signals:
    void keyboardChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_keyboard = true;
};
