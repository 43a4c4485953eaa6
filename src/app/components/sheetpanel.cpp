#include "sheetpanel.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <cmath>

SheetPanel::SheetPanel(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
    setFiltersChildMouseEvents(true);
    // Presses on the sheet's bare parts (a title, the background) come here.
    setAcceptedMouseButtons(Qt::LeftButton);
}

// Whether a drag may start from a press on `item`: not in a text field or text area, not
// on a scroll bar or slider (they drag themselves), and not inside a scrolling area that
// is scrolled away from its top.
bool SheetPanel::canStartFrom(QQuickItem *item) const
{
    for (QQuickItem *it = item; it && it != this; it = it->parentItem()) {
        if (it->inherits("QQuickTextInput") || it->inherits("QQuickTextEdit")
            || it->inherits("QQuickScrollBar") || it->inherits("QQuickSlider"))
            return false;
        if (it->inherits("QQuickFlickable")) {
            // At its top, or pulled past it where bounds allow that.
            const bool atTop = it->property("atYBeginning").toBool()
                || it->property("contentY").toReal() <= it->property("originY").toReal();
            if (!atTop)
                return false;
        }
    }
    return true;
}

void SheetPanel::begin(QQuickItem *receiver, const QMouseEvent *event)
{
    m_gesture = canStartFrom(receiver) ? Gesture::Candidate : Gesture::Declined;
    m_pressScenePos = event->scenePosition();
    m_lastY = m_pressScenePos.y();
    m_lastTime = event->timestamp();
    m_velocity = 0;
}

bool SheetPanel::move(const QMouseEvent *event)
{
    const QPointF delta = event->scenePosition() - m_pressScenePos;
    if (m_gesture == Gesture::Candidate) {
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        if (delta.y() > threshold && delta.y() > std::abs(delta.x())) {
            m_gesture = Gesture::Dragging;
            // Take the pointer from the content: a pressed button is cancelled, a
            // scrolling area lets go.
            grabMouse();
            setKeepMouseGrab(true);
            setDragging(true);
        } else if (delta.y() < -threshold || std::abs(delta.x()) > threshold) {
            m_gesture = Gesture::Declined;
        }
    }
    if (m_gesture != Gesture::Dragging)
        return false;
    const quint64 now = event->timestamp();
    const qreal y = event->scenePosition().y();
    if (now > m_lastTime)
        m_velocity = (y - m_lastY) * 1000.0 / qreal(now - m_lastTime);
    m_lastY = y;
    m_lastTime = now;
    setOffset(std::max<qreal>(0, delta.y()));
    return true;
}

void SheetPanel::finish(bool emitRelease)
{
    const bool wasDragging = m_gesture == Gesture::Dragging;
    m_gesture = Gesture::None;
    if (!wasDragging)
        return;
    setKeepMouseGrab(false);
    const qreal offset = m_offset;
    const qreal velocity = m_velocity;
    setDragging(false);
    if (emitRelease)
        emit released(offset, velocity);
    setOffset(0);
}

bool SheetPanel::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (!isEnabled() || !isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            begin(item, mouse);
        return false;
    }
    case QEvent::MouseMove:
        return m_gesture != Gesture::None && move(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        if (m_gesture == Gesture::Dragging) {
            release(static_cast<QMouseEvent *>(event));
            return true;
        }
        m_gesture = Gesture::None;
        return false;
    default:
        return false;
    }
}

void SheetPanel::mousePressEvent(QMouseEvent *event)
{
    // A press that no child took: this item has it, and drags if it goes down.
    begin(this, event);
    event->accept();
}

void SheetPanel::mouseMoveEvent(QMouseEvent *event)
{
    move(event);
    event->accept();
}

void SheetPanel::mouseReleaseEvent(QMouseEvent *event)
{
    release(event);
    event->accept();
}

void SheetPanel::release(const QMouseEvent *event)
{
    // A pointer held still before it let go was not flung.
    if (event->timestamp() > m_lastTime + 100)
        m_velocity = 0;
    finish(true);
}

// Another item took the pointer (or the window lost it): the sheet springs back.
void SheetPanel::mouseUngrabEvent()
{
    finish(false);
}

void SheetPanel::setOffset(qreal offset)
{
    if (qFuzzyCompare(offset + 1, m_offset + 1))
        return;
    m_offset = offset;
    emit dragOffsetChanged();
}

void SheetPanel::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}
