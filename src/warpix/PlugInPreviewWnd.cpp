/*
 * Draws the working DIB, with a label over its corner, into an off-screen image and copies that to
 * the widget in one go. The view offset is where the picture's top-left corner lies in the window,
 * so it is zero or negative for a picture larger than the window. Dragging changes the offset
 * freely and reports it to the dialog; the next paint brings it back into range.
 */
#include "warpix/PlugInPreviewWnd.h"

#include "warpix/PlugInDialog.h"
#include "warpix/PlugInDib.h"

#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

QCursor DragCursor()
{
    // Resource 1001: 32 x 32, monochrome, hot spot at the top-left corner.
    static const QCursor cursor = [] {
        QBitmap shape(QStringLiteral(":/warpix/cursor1001.xbm"));
        QBitmap mask(QStringLiteral(":/warpix/cursor1001-mask.xbm"));
        // If either bitmap fails to load, the standard four-way move cursor stands in.
        if (shape.isNull() || mask.isNull())
            return QCursor(Qt::SizeAllCursor);
        return QCursor(shape, mask, 0, 0);
    }();
    return cursor;
}

} // namespace

PlugInPreviewWnd::PlugInPreviewWnd(PlugInDialog* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    // paintEvent covers every pixel of the widget, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlugInPreviewWnd::SetImage(const BITMAPINFOHEADER* dib)
{
    // Only the pointer is kept and each paint reads through it, so the DIB must stay alive until
    // another one or null is set.
    m_image = dib;
    repaint();
}

void PlugInPreviewWnd::ClampOffset()
{
    const int W = warpix::DibWidth(m_image);
    const int H = warpix::DibHeight(m_image);
    const int cw = width();
    const int ch = height();
    int x = std::min(m_offset.x(), 0);
    int y = std::min(m_offset.y(), 0);
    // A 300-wide picture in a 200-wide window may have x from -100 to 0, so -150 becomes -100. A
    // picture narrower than the window also passes this test, which is why the centring below
    // comes last and overrides it: width 100 ends at x = 50.
    if (W + x < cw)
        x = cw - W;
    if (H + y < ch)
        y = ch - H;
    if (W < cw)
        x = cw / 2 - W / 2;
    if (H < ch)
        y = ch / 2 - H / 2;
    m_offset = QPoint(x, y);
}

void PlugInPreviewWnd::paintEvent(QPaintEvent*)
{
    QImage back(size(), QImage::Format_RGB32);
    back.fill(Qt::white);
    if (m_image) {
        ClampOffset();
        const int W = warpix::DibWidth(m_image);
        const int H = warpix::DibHeight(m_image);
        const bool topDown = m_image->biHeight < 0;
        const uint32_t* pixels = warpix::DibPixels(m_image);
        // Only the rows and columns in view are converted.
        const int x0 = std::max(0, m_offset.x());
        const int x1 = std::min(width(), m_offset.x() + W);
        const int y0 = std::max(0, m_offset.y());
        const int y1 = std::min(height(), m_offset.y() + H);
        for (int vy = y0; vy < y1; ++vy) {
            const int row = vy - m_offset.y();
            // Bottom-up memory starts with the lowest row, so with H = 100 the shown row 0 is
            // memory row 99.
            const int memRow = topDown ? row : H - 1 - row;
            const uint32_t* src = pixels + int64_t(memRow) * W;
            auto* dst = reinterpret_cast<uint32_t*>(back.scanLine(vy));
            // Format_RGB32 expects the top byte to be 0xFF, whatever the DIB holds there.
            for (int vx = x0; vx < x1; ++vx)
                dst[vx] = src[vx - m_offset.x()] | 0xFF000000u;
        }
    }
    QPainter p(&back);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor tab(30, 30, 120);
    p.setPen(tab);
    p.setBrush(tab);
    p.drawRect(QRect(QPoint(0, 0), QPoint(99, 19)));
    // The circle's lower right quarter sticks out past the rectangle and rounds off the end of the
    // tab.
    p.drawEllipse(QRect(QPoint(80, -20), QPoint(119, 19)));
    p.setPen(QColor(200, 200, 255));
    p.drawText(QRect(0, 0, 120, 18), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Image Preview"));
    p.end();
    QPainter w(this);
    w.drawImage(0, 0, back);
}

void PlugInPreviewWnd::MoveBy(const QPoint& pos)
{
    m_offset += pos - m_last;
    m_last = pos;
}

void PlugInPreviewWnd::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || m_dragging)
        return;
    setCursor(DragCursor());
    // The grab keeps moves and the release coming here when the pointer leaves the widget.
    grabMouse();
    m_last = e->position().toPoint();
    m_dragging = true;
}

void PlugInPreviewWnd::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_dragging)
        return;
    MoveBy(e->position().toPoint());
    if (m_dialog)
        m_dialog->SetRenderOrigin(m_offset.x(), m_offset.y(), true);
}

void PlugInPreviewWnd::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_dragging)
        return;
    releaseMouse();
    unsetCursor();
    MoveBy(e->position().toPoint());
    // Cleared before the call, so IsDragging already answers false while the dialog handles the
    // final position.
    m_dragging = false;
    if (m_dialog)
        m_dialog->SetRenderOrigin(m_offset.x(), m_offset.y(), false);
}
