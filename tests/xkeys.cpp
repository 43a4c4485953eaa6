/*
 * Opens a connection to an X server, picks one window by its process ID and sends it synthetic key
 * events. findWindow() stores the window that focus() and key() then use, so it has to succeed
 * before either is called. type() goes through key() one character at a time.
 */
#include "xkeys.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {
// The header holds the connection as void * so that it needs no Xlib include; this casts it back.
Display *display(void *handle)
{
    return static_cast<Display *>(handle);
}
} // namespace

XKeys::XKeys(const QString &name) : m_display(XOpenDisplay(name.toLocal8Bit().constData())) { }

XKeys::~XKeys()
{
    if (m_display)
        XCloseDisplay(display(m_display));
}

bool XKeys::findWindow(qint64 pid)
{
    Display *dpy = display(m_display);
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return false;
    // Cleared only once the query has worked, so a failed query keeps the earlier window.
    m_window = 0;
    for (unsigned int i = 0; i < count && !m_window; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(dpy, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success
            && data) {
            // Xlib returns format 32 items as longs, even where long is 64 bits, hence the cast.
            if (items == 1 && format == 32 && qint64(*reinterpret_cast<unsigned long *>(data)) == pid)
                m_window = children[i];
            XFree(data);
        }
    }
    if (children)
        XFree(children);
    return m_window != 0;
}

void XKeys::focus()
{
    XSetInputFocus(display(m_display), m_window, RevertToParent, CurrentTime);
    // Waits until the server has processed the focus request.
    XSync(display(m_display), False);
}

void XKeys::key(const char *keysymName, bool control)
{
    Display *dpy = display(m_display);
    XKeyEvent event = {};
    event.display = dpy;
    event.window = m_window;
    event.root = DefaultRootWindow(dpy);
    event.subwindow = None;
    event.time = CurrentTime;
    event.x = event.y = event.x_root = event.y_root = 1;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(dpy, XStringToKeysym(keysymName));
    // Control exists only as this state bit; no separate Control key press is sent.
    event.state = control ? ControlMask : 0;
    event.type = KeyPress;
    XSendEvent(dpy, m_window, False, KeyPressMask, reinterpret_cast<XEvent *>(&event));
    event.type = KeyRelease;
    XSendEvent(dpy, m_window, False, KeyReleaseMask, reinterpret_cast<XEvent *>(&event));
    XSync(dpy, False);
}

void XKeys::type(const QString &text)
{
    for (const QChar c : text) {
        const char name[2] = { char(c.toLatin1()), 0 };
        // A letter or digit is its own keysym name, so "a1" presses and releases "a", then "1".
        key(name);
    }
}
