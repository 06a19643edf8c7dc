// An eight-way direction picker: eight arrows round the centre, direction 0
// up and then clockwise. Dragging picks the direction under the mouse; the
// release sends WM_COMMAND (id, code 0) to the parent, which reads
// GetDirection.
#pragma once

#include <QWidget>

#include "platform/framework/WinTypes.h"
#include "platform/ui/TUIImageList.h"

class TUIDirectionCtrl : public QWidget {
public:
    explicit TUIDirectionCtrl(QWidget* parent = nullptr);

    // 16-pixel images with mask colour 0xFF00FF, eight in each strip.
    BOOL CreateImageLists(UINT nIDUnselected, UINT nIDSelected);
    BOOL CreateImageLists(const QImage& unselected, const QImage& selected);
    // The arrows drawn for this program: a strip of eight 16 x 16 arrows
    // on magenta, direction 0 first.
    static QImage DrawArrowStrip(bool bSelected);

    int GetDirection() const { return m_nDirection; }
    void SetDirection(int nDirection);
    // The direction for a point in the window.
    int DirectionFromPoint(QPoint pt) const;

    QSize sizeHint() const override { return QSize(64, 64); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bDragging = false;
    int m_nDirection = 0;
    TUIImageList m_unselected;
    TUIImageList m_selected;
};
