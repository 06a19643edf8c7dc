// A small window that shows a parametric shape filled in one colour, fitted
// to its client area less a 10-pixel margin. It keeps only the outline: a
// later change of the shape or of the window shows after the next
// SetFlexShape.
#pragma once

#include <QFrame>

#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"
#include "tamsk2d/T2DOutline.h"

class CDC;
class T2DFlexShape;

class T2DFSPreviewWnd : public QFrame {
public:
    explicit T2DFSPreviewWnd(QWidget* parent = nullptr);
    ~T2DFSPreviewWnd() override;

    // A bordered child window at rect in the parent, without a title,
    // shown; id becomes the control identifier (GetDlgCtrlID).
    BOOL Create(QWidget* pParent, const CRect& rect, UINT nID, DWORD crFill);
    UINT GetDlgCtrlID() const { return m_nID; }
    // The client rectangle: the area inside the border, from (0, 0).
    CRect GetClientRect() const;

    // Takes the shape's outline fitted to the client area shrunk by 10
    // pixels on every side and repaints.
    void SetFlexShape(const T2DFlexShape* pShape);

    // Paints a client area of the given size into pDC through a memory
    // bitmap: white, then every poly-polygon of the outline filled with the
    // fill colour (alternate rule, no pen).
    void Render(CDC* pDC, const CRect& client) const;

    const T2DOutline& GetOutline() const { return m_Outline; }

    T2DOutline m_Outline;
    COLORREF m_crFill = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnPaint();

private:
    UINT m_nID = 0;
};
