// A flat push button showing one 16 x 16 image of an image list, raised
// while the mouse is over it and sunken while pressed. The release sends
// WM_COMMAND (id, code 0) to the parent wherever the cursor is.
#pragma once

#include <QAbstractButton>
#include <QTimer>

#include "platform/framework/WinTypes.h"

class TUIImageList;

class TUIImageButton : public QAbstractButton {
public:
    explicit TUIImageButton(QWidget* parent = nullptr);

    BOOL Create(const QString& text, const RECT& rect, QWidget* pParent, UINT nID);
    // The list stays the owner's.
    void SetImageList(const TUIImageList* pImages) { m_pImages = pImages; update(); }
    void SetImageIndex(int nIndex) { m_nImage = nIndex; update(); }

    bool IsHover() const { return m_bHover; }
    bool IsPressedLook() const { return m_bPressedLook; }
    // The hover check of the 100 ms timer.
    void OnTimer();

    QSize sizeHint() const override { return QSize(22, 22); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_bTracking = false;
    bool m_bPressedLook = false;
    const TUIImageList* m_pImages = nullptr;
    int m_nImage = 0;
    bool m_bHover = false;
    QTimer m_hoverTimer;
};
