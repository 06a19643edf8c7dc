// Hue bars that preview a hue/saturation/lightness adjustment: one column
// per pixel across the hue circle. TUIHSVSelectBarWnd shows the adjustment
// only inside the ranges of its partner range selector. Mouse moves over
// TUIHSVBarWnd go on to its parent as WM_MOUSEMOVE in the bar's coordinates.
#pragma once

#include <QWidget>

#include "platform/framework/WinTypes.h"

class TUISelectBarWnd;

class TUIHSVBarWnd : public QWidget {
public:
    explicit TUIHSVBarWnd(QWidget* parent = nullptr);

    // Hue shift in degrees, saturation and lightness -255..255 and
    // -256..256 as the adjustment dialogs hold them.
    void SetAdjustment(int nHue, int nSaturation, int nLightness);
    void SetColorize(BOOL bColorize);
    // The colour of column x.
    COLORREF ColumnColour(int x) const;

    QSize sizeHint() const override { return QSize(200, 12); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    float m_fHue = 0.0f;
    float m_fSaturation = 1.0f;
    float m_fLightness = 0.5f;
    bool m_bColorize = false;
};

class TUIHSVSelectBarWnd : public QWidget {
public:
    explicit TUIHSVSelectBarWnd(QWidget* parent = nullptr);

    // Each 0..255 (or negative): hue as a fraction of the circle.
    void SetHSV(int nHue, int nSaturation, int nValue);
    void SetHidden(bool bHidden) { m_bHidden = bHidden; update(); }
    void SetPartner(TUISelectBarWnd* pPartner) { m_pPartner = pPartner; }
    COLORREF ColumnColour(int x) const;

    QSize sizeHint() const override { return QSize(200, 12); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_fHue = 0.0f;
    float m_fSaturation = 1.0f;
    float m_fValue = 1.0f;
    bool m_bHidden = false;
    TUISelectBarWnd* m_pPartner = nullptr;
};
