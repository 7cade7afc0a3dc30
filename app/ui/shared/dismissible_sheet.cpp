/*
 * Decides whether a pull scrolls the content or drags the sheet, then lets the sheet follow the
 * finger until it asks to close or springs back. Events over the content arrive through the child
 * filter, those on the background or after a takeover through the sheet's own handlers; both lead
 * to _onPointer(), which keeps the gesture's state. The DismissDrag object holds the shift and
 * chooses the outcome on release, and the spring-back animation writes into the same object.
 */
#include "ui/shared/dismissible_sheet.h"

#include <QGuiApplication>
#include <QPointerEvent>
#include <QStyleHints>

#include <cmath>

namespace olvani {

DismissibleSheet::DismissibleSheet(QQuickItem* parent) : QQuickItem(parent) {
    setFiltersChildMouseEvents(true);
    // Presses on the sheet's own background stay in the sheet (they do not
    // reach the barrier that closes it), and a taken-over pointer comes here.
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    // The animated value is elapsed time, which springBackValue() turns into a position. Start and
    // end value must both be doubles to be interpolated.
    _springBack.setStartValue(0.0);
    connect(&_springBack, &QVariantAnimation::valueChanged, this, [this](const QVariant& elapsed) {
        const double before = _drag.value();
        _drag.setValue(DismissDrag::springBackValue(_springFrom, elapsed.toDouble()));
        if (_drag.value() != before) emit valueChanged();
    });
    // Comes only when the animation runs out, not after stop(), so a pull that interrupts it keeps
    // the position reached. Clears whatever the curve leaves over.
    connect(&_springBack, &QVariantAnimation::finished, this, [this] {
        if (_drag.value() == 0) return;
        _drag.reset();
        emit valueChanged();
    });
}

void DismissibleSheet::setScrollable(QQuickItem* item) {
    if (item == _scrollable) return;
    _scrollable = item;
    emit scrollableChanged();
}

bool DismissibleSheet::contentAtTop() const {
    if (!_scrollable) return true;
    const double contentY = _scrollable->property("contentY").toDouble();
    const double originY = _scrollable->property("originY").toDouble();
    // Half a pixel of slack: with originY at -40 a contentY of -39.7 still counts as the top, -39
    // does not.
    return contentY <= originY + 0.5;
}

bool DismissibleSheet::childMouseEventFilter(QQuickItem*, QEvent* event) {
    if (!event->isPointerEvent()) return false;
    return _onPointer(static_cast<QPointerEvent*>(event));
}

void DismissibleSheet::mousePressEvent(QMouseEvent* event) {
    _onPointer(event);
    event->accept();
}

void DismissibleSheet::mouseMoveEvent(QMouseEvent* event) {
    _onPointer(event);
    event->accept();
}

void DismissibleSheet::mouseReleaseEvent(QMouseEvent* event) {
    _onPointer(event);
    event->accept();
}

void DismissibleSheet::touchEvent(QTouchEvent* event) {
    _onPointer(event);
    event->accept();
}

void DismissibleSheet::mouseUngrabEvent() {
    // After an ordinary release _dragging is already false, so the gesture is not finished twice.
    if (!_dragging) return;
    _tracking = false;
    _setDragging(false);
    _finishDrag();
}

void DismissibleSheet::touchUngrabEvent() {
    mouseUngrabEvent();
}

bool DismissibleSheet::_onPointer(QPointerEvent* event) {
    if (event->points().isEmpty()) return false;
    const QEventPoint& point = event->points().first();
    // Scene coordinates, because item coordinates would shift along with the moving sheet.
    const double y = point.scenePosition().y();
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            _tracking = true;
            _lastY = _anchorY = y;
            return false;
        case QEvent::MouseMove:
        case QEvent::TouchUpdate: {
            if (!_tracking) return false;
            const double dy = y - _lastY;
            _lastY = y;
            if (_dragging) {
                _pullBy(dy);
                return true;
            }
            // Scrolling the content, or pulling while it is away from its top:
            // the content's own business.
            if (dy <= 0 || !contentAtTop()) {
                // The anchor follows the finger here, so earlier scrolling does not count towards
                // the pull.
                _anchorY = y;
                return false;
            }
            // With a start distance of 10 and the anchor at 300, y 306 is still left to the
            // content; y 312 takes over and passes all 12 pixels to _pullBy().
            if (y - _anchorY < QGuiApplication::styleHints()->startDragDistance()) return false;
            // The content cannot scroll this pull: the sheet takes the pointer.
            _springBack.stop();
            _setDragging(true);
            event->setExclusiveGrabber(point, this);
            // Keeps other items, such as a Flickable, from taking the grab back during the drag.
            setKeepMouseGrab(true);
            setKeepTouchGrab(true);
            _pullBy(y - _anchorY);
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            if (!_tracking) return false;
            _tracking = false;
            const bool took = _dragging;
            _setDragging(false);
            setKeepMouseGrab(false);
            setKeepTouchGrab(false);
            // A tap during a spring-back leaves the running animation alone instead of starting it
            // over.
            if (took || !springingBack()) _finishDrag();
            return took;
        }
        default:
            return false;
    }
}

void DismissibleSheet::_pullBy(double pixels) {
    const double before = _drag.value();
    _drag.pull(pixels);
    if (_drag.value() != before) emit valueChanged();
}

void DismissibleSheet::_setDragging(bool dragging) {
    if (dragging == _dragging) return;
    _dragging = dragging;
    emit draggingChanged();
}

void DismissibleSheet::_finishDrag() {
    switch (_drag.release()) {
        case DismissDrag::Release::none:
            return;
        case DismissDrag::Release::close:
            emit closeRequested();
            return;
        case DismissDrag::Release::springBack:
            _springFrom = _drag.value();
            _springBack.stop();
            _springBack.setDuration(std::max(1, int(std::lround(_drag.springBackMs()))));
            // With the end equal to the duration, linear progress yields milliseconds: 150 halfway
            // through 300.
            _springBack.setEndValue(double(_springBack.duration()));
            _springBack.start();
            return;
    }
}

}  // namespace olvani
