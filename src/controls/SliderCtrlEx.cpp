/*
 * Draws a horizontal slider by hand and turns mouse and keys into positions itself, leaving the
 * value, range and step sizes to QSlider. XFromPos and PosFromX map between values and pixels over
 * the same channel rectangle, so the drawn thumb lines up with what a click picks. Handlers that
 * change the value do so before notifying the parent, because the message carries the value read
 * at that moment. The tracking flag joins press, moves and release into one drag with the mouse
 * grabbed.
 */
#include "controls/SliderCtrlEx.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <cmath>

#include "platform/gdi/ImageDC.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"

namespace {

constexpr int kChannelMargin = 6;  // half the drawn thumb plus one
constexpr int kThumbHalf = 1;      // the trackbar's own thumb is 3 wide
constexpr int kThumbWiden = 4;
constexpr int kThumbTop = 5;
constexpr int kPaintedThumbDrop = 3;

} // namespace

CSliderCtrlEx::CSliderCtrlEx(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole window with its image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

void CSliderCtrlEx::SetPaintedChannel(bool on)
{
    m_bPaintedChannel = on;
    update();
}

// setValue clamps nPos to the range. repaint draws at once instead of queueing, so the thumb keeps
// up with a drag.
void CSliderCtrlEx::SetPosAndRedraw(int nPos)
{
    setValue(nPos);
    repaint();
}

QRect CSliderCtrlEx::GetChannelRect() const
{
    // A QRect built from two points includes both corners, so the frame lies on rows 0 and
    // interior + 1. That leaves rows 1 to 7 free in painted mode and 1 to 3 otherwise.
    const int interior = m_bPaintedChannel ? 7 : 3;
    return QRect(QPoint(kChannelMargin, 0), QPoint(width() - 1 - kChannelMargin, interior + 1));
}

QRect CSliderCtrlEx::GetChannelInterior() const { return GetChannelRect().adjusted(1, 1, -1, -1); }

int CSliderCtrlEx::XFromPos(int nPos) const
{
    const QRect ch = GetChannelRect();
    const int range = maximum() - minimum();
    // An empty range would divide by zero below; the thumb rests at the left end instead.
    if (range <= 0)
        return ch.left();
    // With a width of 113 the channel runs from 6 to 106. In a range of 0 to 50, position 25 lands
    // on 6 + 25 * 100 / 50 = 56, and PosFromX(56) gives 25 again.
    return ch.left() + int(std::lround(double(nPos - minimum()) * (ch.right() - ch.left()) / range));
}

// Spans x - 5 to x + 5, 11 pixels. The channel margin of 6 leaves one free pixel beside the thumb
// at either end of the range.
QRect CSliderCtrlEx::GetThumbRect() const
{
    const int x = XFromPos(value());
    const int top = kThumbTop + (m_bPaintedChannel ? kPaintedThumbDrop : 0);
    return QRect(QPoint(x - kThumbHalf - kThumbWiden, top), QPoint(x + kThumbHalf + kThumbWiden, height() - 1));
}

int CSliderCtrlEx::PosFromX(int x) const
{
    const QRect ch = GetChannelRect();
    const int span = ch.right() - ch.left();
    if (span <= 0)
        return minimum();
    const double v = double(maximum() - minimum()) * (x - ch.left()) / span + minimum();
    // floor rounds halves upward for negative positions too: -2.5 gives -2, where lround would
    // give -3. An x outside the channel gives a position outside the range, which setValue clamps.
    return int(std::floor(v + 0.5));
}

void CSliderCtrlEx::NotifyParent(int nCode)
{
    // The high word has room for only 16 bits of the position; a receiver needing the full value
    // can ask the slider in lParam.
    PostMessageTo(parentWidget(), WM_HSCROLL, MAKEWPARAM(nCode, value()), LPARAM(this));
}

void CSliderCtrlEx::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor light = pal.color(QPalette::Light);
    const QColor shadow = pal.color(QPalette::Dark);
    image.fill(face);
    const QRect ch = GetChannelRect();
    {
        // Qt allows one active painter per image, so this one ends with its block before the
        // parent is given a DC on the same image.
        QPainter p(&image);
        // Sunken: shadow top-left, highlight bottom-right.
        p.setPen(shadow);
        p.drawLine(ch.topLeft(), ch.topRight());
        p.drawLine(ch.topLeft(), ch.bottomLeft());
        // Drawn after the shadow, so the bottom-left and top-right corners, shared by both, end up
        // light.
        p.setPen(light);
        p.drawLine(ch.bottomLeft(), ch.bottomRight());
        p.drawLine(ch.topRight(), ch.bottomRight());
    }
    if (m_bPaintedChannel) {
        CImageDC dc(&image);
        // Sent rather than posted: dc lives only to the end of this block, so the parent must
        // finish drawing inside its handler. The thumb is painted afterwards and covers the
        // parent's colours.
        SendMessageTo(parentWidget(), WM_SLIDER_PAINTCHANNEL, WPARAM(TUIGetDlgCtrlID(this)), LPARAM(&dc));
    }
    {
        QPainter p(&image);
        const QRect t = GetThumbRect();
        const int cx = t.center().x();
        const int half = t.width() / 2;
        // Half the width is also the height of the point, which makes the slopes 45 degrees: 11
        // pixels wide gives a shoulder 5 rows below the tip.
        const int shoulder = t.top() + half;
        // A disabled thumb gets no outline or fill, only the light and shadow lines below.
        if (isEnabled()) {
            QPolygon outline;
            outline << QPoint(cx, t.top()) << QPoint(t.right(), shoulder) << t.bottomRight() << t.bottomLeft()
                    << QPoint(t.left(), shoulder);
            p.setPen(Qt::black);
            p.setBrush(face);
            p.drawPolygon(outline);
        }
        // One pixel inside: left slope and side lit, right slope, side and
        // bottom shaded.
        p.setPen(light);
        p.drawLine(QPoint(cx, t.top() + 1), QPoint(t.left() + 1, shoulder));
        p.drawLine(QPoint(t.left() + 1, shoulder), QPoint(t.left() + 1, t.bottom() - 1));
        p.setPen(shadow);
        p.drawLine(QPoint(cx, t.top() + 1), QPoint(t.right() - 1, shoulder));
        p.drawLine(QPoint(t.right() - 1, shoulder), QPoint(t.right() - 1, t.bottom() - 1));
        p.drawLine(QPoint(t.left() + 2, t.bottom() - 1), QPoint(t.right() - 1, t.bottom() - 1));
        if (hasFocus()) {
            QPen pen(pal.color(QPalette::WindowText), 1, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void CSliderCtrlEx::focusInEvent(QFocusEvent* event)
{
    QSlider::focusInEvent(event);
    update();
}

void CSliderCtrlEx::focusOutEvent(QFocusEvent* event)
{
    QSlider::focusOutEvent(event);
    update();
}

void CSliderCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // A further left press during a drag must not grab the mouse again.
    if (m_bTracking)
        return;
    m_bTracking = true;
    grabMouse();
    setSliderDown(true);
    SetPosAndRedraw(PosFromX(event->position().toPoint().x()));
    NotifyParent(TB_THUMBTRACK);
}

void CSliderCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bTracking) {
        setValue(PosFromX(event->position().toPoint().x()));
        NotifyParent(TB_THUMBTRACK);
    }
    repaint();
}

void CSliderCtrlEx::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bTracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_bTracking = false;
    releaseMouse();
    setSliderDown(false);
    // The release point is not evaluated; the value of the last press or move stands. The parent
    // gets one more track code and then the final position code.
    NotifyParent(TB_THUMBTRACK);
    NotifyParent(TB_THUMBPOSITION);
    update();
}

void CSliderCtrlEx::keyPressEvent(QKeyEvent* event)
{
    int pos = value();
    int code;
    switch (event->key()) {
    // The Up keys lead toward the minimum, the reverse of QSlider's own handling, and page keys
    // report the line codes. Steps stop at the ends: from 4 with a page of 10 and a minimum of 0,
    // the result is 0, and the parent is notified even if nothing moved.
    case Qt::Key_PageUp: pos = std::max(pos - pageStep(), minimum()); code = TB_LINEUP; break;
    case Qt::Key_PageDown: pos = std::min(pos + pageStep(), maximum()); code = TB_LINEDOWN; break;
    case Qt::Key_End: pos = maximum(); code = TB_THUMBPOSITION; break;
    case Qt::Key_Home: pos = minimum(); code = TB_THUMBPOSITION; break;
    case Qt::Key_Left:
    case Qt::Key_Up: pos = std::max(pos - singleStep(), minimum()); code = TB_LINEUP; break;
    case Qt::Key_Right:
    case Qt::Key_Down: pos = std::min(pos + singleStep(), maximum()); code = TB_LINEDOWN; break;
    default: QSlider::keyPressEvent(event); return;
    }
    SetPosAndRedraw(pos);
    NotifyParent(code);
}

void CSliderCtrlEx::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Qt also delivers releases while a held key repeats; skipping them posts the end code
        // once per hold.
        if (!event->isAutoRepeat())
            NotifyParent(TB_ENDTRACK);
        return;
    default: QSlider::keyReleaseEvent(event);
    }
}

void DDX_SliderEx(CDataExchange* pDX, int nIDC, UINT& nPos)
{
    // The class has no Q_OBJECT macro, so qobject_cast cannot identify it. For another kind of
    // control nPos stays untouched.
    auto* slider = dynamic_cast<CSliderCtrlEx*>(pDX->PrepareCtrl(nIDC));
    if (!slider)
        return;
    if (pDX->m_bSaveAndValidate) {
        nPos = UINT(slider->GetPos());
    } else {
        slider->SetPosAndRedraw(int(nPos));
        slider->update();
    }
}
