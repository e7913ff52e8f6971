#pragma once
// Mouse clicks handed to the window system as a person's are, so the application makes a double
// click of a second press in time and sends a popup's events where a popup gets them.
#include <QPointF>
#include <QWidget>
#include <QWindow>

// The window system's mouse entry of Qt's GUI module (what its test library drives).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace testsupport {

// A press and release (twice: a double click) at a point of a shown widget.
inline void ClickAt(QWidget *widget, const QPoint &at, Qt::MouseButton button, bool twice = false) {
    static int timestamp = 0;
    timestamp += 10000;  // far from the last click: no double click by accident
    QWindow *window = widget->window()->windowHandle();
    const QPointF local = widget->mapTo(widget->window(), QPointF(at));
    const QPointF global = widget->mapToGlobal(QPointF(at));
    for (int press = 0; press < (twice ? 2 : 1); ++press) {
        qt_handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress, Qt::NoModifier,
                            timestamp += 10);
        qt_handleMouseEvent(window, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease,
                            Qt::NoModifier, timestamp += 10);
    }
}

}  // namespace testsupport
