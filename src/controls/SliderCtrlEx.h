// The program's own horizontal slider: a sunken channel and a pointed
// thumb drawn here, a click that jumps the thumb to the cursor, and its own
// keys. It posts WM_HSCROLL to its parent (code in the low word, position
// in the high word, the slider as lParam); a registered slider also keeps
// QSlider's valueChanged path to the dialog's controllers.
//
// In painted-channel mode the parent is sent message 33092 (wParam the
// control id, lParam the CDC of the slider's backing image) during
// painting and fills GetChannelInterior itself.
#pragma once

#include <QSlider>

#include "platform/framework/WinTypes.h"

class CDataExchange;

enum : UINT {
    WM_SLIDER_PAINTCHANNEL = 33092,
};

// Scroll codes the slider posts.
enum : int {
    TB_LINEUP = 0,
    TB_LINEDOWN = 1,
    TB_THUMBPOSITION = 4,
    TB_THUMBTRACK = 5,
    TB_ENDTRACK = 8,
};

class CSliderCtrlEx : public QSlider {
public:
    explicit CSliderCtrlEx(QWidget* parent = nullptr);

    void SetPaintedChannel(bool on);
    bool IsPaintedChannel() const { return m_bPaintedChannel; }
    bool IsTracking() const { return m_bTracking; }

    // Trackbar-style access.
    int GetPos() const { return value(); }
    void SetRange(int nMin, int nMax) { setRange(nMin, nMax); }
    void SetLineSize(int n) { setSingleStep(n); }
    void SetPageSize(int n) { setPageStep(n); }

    void SetPosAndRedraw(int nPos);
    // The thumb as drawn: 4 pixels wider than the trackbar's on each side,
    // down to the client's bottom.
    QRect GetThumbRect() const;
    // Where positions lie: [left, right] of the channel.
    QRect GetChannelRect() const;
    // One pixel inside the channel's frame.
    QRect GetChannelInterior() const;
    // The position under x, rounded half up, not clamped; the minimum when
    // the channel has no width.
    int PosFromX(int x) const;
    void NotifyParent(int nCode);

    QSize sizeHint() const override { return QSize(100, 19); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int XFromPos(int nPos) const;

    bool m_bTracking = false;
    bool m_bPaintedChannel = false;
};

// Saving reads the position; loading sets it and repaints.
void DDX_SliderEx(CDataExchange* pDX, int nIDC, UINT& nPos);
