#pragma once

#include <QString>

// Types into another process's window on an X server as a user would: key events sent to
// that window (Qt takes their modifiers from the event itself), after giving it the focus.
// Kept apart from the tests so that Xlib's macros never meet Qt's names.
class XKeys
{
public:
    explicit XKeys(const QString &display);
    ~XKeys();
    XKeys(const XKeys &) = delete;
    XKeys &operator=(const XKeys &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // Looks for the shown top-level window of process `pid`; true once there is one.
    bool findWindow(qint64 pid);
    // Gives that window the keyboard.
    void focus();
    // Presses and releases one key, named as X names its keysym ("n", "Tab", "Escape").
    void key(const char *keysymName, bool control = false);
    // Types ASCII letters and digits.
    void type(const QString &text);

private:
    void *m_display = nullptr;
    unsigned long m_window = 0;
};
