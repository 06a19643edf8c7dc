// A round angle dial: a bevelled ring and a triangular pointer. Dragging
// sets the angle (degrees clockwise from the positive x axis, window
// coordinates) and sends WM_ANGLE_DRAGGING to the parent on every step and
// WM_ANGLE_RELEASED at the release. Owners set m_fAngle and call
// DrawPointer to show it.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/framework/WinTypes.h"

enum : UINT {
    WM_ANGLE_RELEASED = 32971,
    WM_ANGLE_DRAGGING = 32972,
};

class TUIPopupAngleCtrl : public QWidget {
public:
    explicit TUIPopupAngleCtrl(QWidget* parent = nullptr);

    // Draws the pointer at the current angle, or erases it in the face
    // colour.
    void DrawPointer(BOOL bErase = FALSE);
    float GetAngle() const { return m_fAngle; }
    bool IsDragging() const { return m_bDragging; }
    // The pointer's three corners for the current angle.
    void PointerCorners(QPointF corners[3]) const;

    float m_fAngle = 0.0f;

    QSize sizeHint() const override { return QSize(48, 48); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintRing();
    void TrackTo(QPoint pt);

    bool m_bDragging = false;
    QImage m_image;  // the ring and the pointer as drawn
};
