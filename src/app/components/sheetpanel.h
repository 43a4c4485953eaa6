#pragma once

#include <QPointF>
#include <QQuickItem>

// The body of a modal sheet: a focus scope that lets the user drag the whole sheet down.
//
// A press anywhere on the sheet may start the drag, but only when nothing under it would
// lose by it: not in a text field (dragging there selects text), and not in a scrolling
// area that is away from its top (dragging there scrolls back). The drag starts once the
// pointer has moved down past the platform's drag distance, more down than sideways; it
// then takes the pointer from whatever had it (a pressed button is cancelled, a chip row
// does not scroll), and `dragOffset` follows the pointer. A drag up or sideways first is
// left to the content. On release `released(offset, velocity)` tells the sheet how far
// and how fast it went; the sheet decides whether that dismisses it.
class SheetPanel : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // How far down the pointer has dragged the sheet, at least 0.
    Q_PROPERTY(qreal dragOffset READ dragOffset NOTIFY dragOffsetChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)

public:
    explicit SheetPanel(QQuickItem *parent = nullptr);

    qreal dragOffset() const { return m_offset; }
    bool dragging() const { return m_dragging; }

signals:
    void dragOffsetChanged();
    void draggingChanged();
    // The drag ended: `offset` as dragged, `velocity` downwards in pixels per second.
    void released(qreal offset, qreal velocity);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    enum class Gesture { None, Candidate, Dragging, Declined };

    bool canStartFrom(QQuickItem *item) const;
    void begin(QQuickItem *receiver, const QMouseEvent *event);
    // Returns true while this item drags (the event is then the sheet's).
    bool move(const QMouseEvent *event);
    void release(const QMouseEvent *event);
    void finish(bool emitRelease);
    void setOffset(qreal offset);
    void setDragging(bool dragging);

    Gesture m_gesture = Gesture::None;
    QPointF m_pressScenePos;
    qreal m_offset = 0;
    bool m_dragging = false;
    // For the release velocity: the last two pointer positions and times.
    qreal m_lastY = 0;
    quint64 m_lastTime = 0;
    qreal m_velocity = 0;
};
