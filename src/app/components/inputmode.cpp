#include "inputmode.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeySequence>

InputMode::InputMode(QObject *parent) : QObject(parent)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

QString InputMode::shortcutText(int standardKey)
{
    const QList<QKeySequence> sequences =
            QKeySequence::keyBindings(static_cast<QKeySequence::StandardKey>(standardKey));
    return sequences.isEmpty() ? QString() : sequences.first().toString(QKeySequence::NativeText);
}

void InputMode::setKeyboard(bool keyboard)
{
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    emit keyboardChanged();
}

bool InputMode::eventFilter(QObject *watched, QEvent *event)
{
    Q_UNUSED(watched)
    // A key that a shortcut takes never reaches the window as a key press: the shortcut's
    // override event, sent to what has the focus, counts as well.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        setKeyboard(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboard(false);
        break;
    default:
        break;
    }
    return false;
}
