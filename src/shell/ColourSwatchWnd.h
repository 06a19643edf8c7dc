// CColourSwatchWnd: the Color tab's spectrum, hue across and lightness
// down (white at the top, black at the bottom), fully saturated. A press
// or a drag with either button picks the colour under the pointer; a move
// without a button previews it.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "platform/framework/WinTypes.h"

class CColourSwatchWnd : public QWidget {
public:
    // button: 0 left, 1 right.
    using PickHandler = std::function<void(COLORREF colour, int button)>;
    using HoverHandler = std::function<void(COLORREF colour)>;

    explicit CColourSwatchWnd(QWidget* parent = nullptr);

    void SetPickHandler(PickHandler handler) { m_onPick = std::move(handler); }
    void SetHoverHandler(HoverHandler handler) { m_onHover = std::move(handler); }

    // The colour under a point of a spectrum of that size; none when the
    // spectrum is under 2 pixels high or has no width.
    static std::optional<COLORREF> ColourAt(int x, int y, int width, int height);
    // The colour painted in the cell at (x, y).
    static COLORREF PaintedColour(int x, int y, int width, int height);

    bool IsTracking() const { return m_bLeftTracking || m_bRightTracking; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Pick(const QPoint& at, int button);

    bool m_bLeftTracking = false;
    bool m_bRightTracking = false;
    PickHandler m_onPick;
    HoverHandler m_onHover;
};
