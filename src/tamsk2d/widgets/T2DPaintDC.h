// A transforming device context for painting a widget inside its paint
// event: it opens a painter on the widget and takes the event's rectangle as
// the paint rectangle. Qt paints widgets only inside paint events, so this is
// the one window DC of the library.
#pragma once

#include <memory>

#include <QPainter>

#include "platform/gdi/ImageDC.h"
#include "tamsk2d/T2DDC.h"

class QPaintEvent;
class QWidget;

class T2DPaintDC : public T2DDC {
public:
    // pWnd may be null: then nothing is opened and drawing goes nowhere.
    T2DPaintDC(QWidget* pWnd, const QPaintEvent* pEvent);
    ~T2DPaintDC() override;

    T2DPaintDC(const T2DPaintDC&) = delete;
    T2DPaintDC& operator=(const T2DPaintDC&) = delete;

private:
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<CPainterDC> m_device;
};
