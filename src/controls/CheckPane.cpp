/*
 * Implements a self-painting pane with optional check box or radio behaviour, and a derived pane
 * that shows a picture. Painting runs from paintEvent through Paint, where the border and the
 * check frame each take their share of the rectangle and DrawContent gets the rest. Mouse,
 * keyboard and private messages all change the check through SetCheck, which also unchecks the
 * other radio panes of the group. SetCheck itself tells nobody, so each input path calls Notify
 * afterwards. Groups are not stored but worked out from the parent's child order each time.
 */
#include "controls/CheckPane.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "Libraries/General/RectHelpers.h"
#include "Libraries/WindowsObjects/DIBitmap.h"
#include "platform/gdi/ImageDC.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WindowMessage.h"

namespace {

const char* const kGroupProperty = "lumarboGroupStart";

QWidget* FindById(QWidget* pDialog, int nID)
{
    for (QWidget* w : pDialog->findChildren<QWidget*>())
        if (TUIGetDlgCtrlID(w) == nID)
            return w;
    return nullptr;
}

// The largest rectangle of the picture's aspect inside rect.
QRect Fit(const QRect& rect, int cx, int cy)
{
    // QRect's right and bottom are the last pixels inside, while RECT's lie one past them. A width
    // of 10 from 0 has right() 9 and needs a RECT right of 10, and the way back subtracts the 1
    // again.
    RECT box{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    RECT out;
    FitRectToAspect(out, box, cx, cy);
    return QRect(QPoint(out.left, out.top), QPoint(out.right - 1, out.bottom - 1));
}

} // namespace

CCheckPane::CCheckPane(QWidget* parent) : QWidget(parent)
{
    // Qt no longer erases the background with this attribute, so paintEvent has to cover the whole
    // pane itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

BOOL CCheckPane::CreateInPlaceOf(QWidget* pDialog, int nID)
{
    QWidget* placeholder = pDialog ? FindById(pDialog, nID) : nullptr;
    // Finding the pane itself means that it already holds the id, and hiding it as its own
    // placeholder would make it vanish.
    if (!placeholder || placeholder == this)
        return FALSE;
    const QRect rect = placeholder->geometry();
    QWidget* parent = placeholder->parentWidget();
    placeholder->hide();
    // The hidden placeholder gives up its id so lookups by id find the pane.
    TUISetDlgCtrlID(placeholder, 0);
    setParent(parent);
    setGeometry(rect);
    TUISetDlgCtrlID(this, nID);
    m_dwStyle |= CHECKPANE_SUNKEN;
    // Check mode may have been set before the pane was placed, so the focus policy follows the
    // current mode.
    setFocusPolicy(m_bCheckMode ? Qt::StrongFocus : Qt::NoFocus);
    raise();
    show();
    return TRUE;
}

void CCheckPane::SetGroupStart(QWidget* pWnd, bool bStart)
{
    // The mark is a dynamic property, so a plain widget such as a label can start a group too.
    if (pWnd)
        pWnd->setProperty(kGroupProperty, bStart);
}

bool CCheckPane::IsGroupStart(const QWidget* pWnd) { return pWnd && pWnd->property(kGroupProperty).toBool(); }

LRESULT CCheckPane::GetDlgCode() const
{
    // A radio pane is in check mode as well, so this test has to come first.
    if (m_bRadio)
        return DLGC_RADIOBUTTON | DLGC_WANTARROWS;
    if (m_bCheckMode)
        return DLGC_BUTTON;
    return DLGC_STATIC;
}

// Looks at the siblings in child order, back to the nearest group start and forward to just before
// the next one. With children A (start), B, C (start), D, all radio panes, B yields A and B, and D
// yields C and D. Widgets that are not radio panes are left out of the result, but any of them can
// carry a start mark.
std::vector<CCheckPane*> CCheckPane::GroupPanes() const
{
    std::vector<CCheckPane*> out;
    QWidget* parent = parentWidget();
    if (!parent) {
        out.push_back(const_cast<CCheckPane*>(this));
        return out;
    }
    std::vector<QWidget*> siblings;
    for (QObject* o : parent->children())
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
            siblings.push_back(static_cast<QWidget*>(o));
    const auto self = std::find(siblings.begin(), siblings.end(), this);
    auto first = self;
    while (first != siblings.begin() && !IsGroupStart(*first))
        --first;
    // The search begins after this pane, otherwise its own start mark would end the group at once.
    auto last = self + 1;
    while (last != siblings.end() && !IsGroupStart(*last))
        ++last;
    for (auto it = first; it != last; ++it)
        if (auto* pane = dynamic_cast<CCheckPane*>(*it); pane && pane->m_bRadio)
            out.push_back(pane);
    return out;
}

void CCheckPane::SetCheck(BOOL bCheck)
{
    // Normalised to bool so that any nonzero BOOL compares equal to a set check.
    const bool check = bCheck != FALSE;
    if (check == m_bChecked)
        return;
    m_bChecked = check;
    // Unchecking the others cannot recurse further, because a call with FALSE skips this branch.
    if (m_bRadio && check)
        for (CCheckPane* other : GroupPanes())
            if (other != this)
                other->SetCheck(FALSE);
    RedrawFrame();
}

void CCheckPane::SetCheckMode(BOOL bCheckMode)
{
    m_bCheckMode = bCheckMode;
    setFocusPolicy(m_bCheckMode ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

void CCheckPane::SetRadio(BOOL bRadio)
{
    m_bRadio = bRadio;
    // Check mode is turned on for either value, so after SetRadio(FALSE) the pane is a check box.
    SetCheckMode(TRUE);
}

void CCheckPane::RedrawFrame() { update(); }

void CCheckPane::Notify(int nCode)
{
    // An explicit owner takes the place of the parent as the receiver.
    QWidget* target = m_pOwner ? m_pOwner : parentWidget();
    SendMessageTo(target, WM_COMMAND, MAKEWPARAM(TUIGetDlgCtrlID(this), nCode), LPARAM(this));
}

QRect CCheckPane::DrawBorder(QPainter* pDC, const QRect& rect)
{
    if (!(m_dwStyle & CHECKPANE_SUNKEN))
        return rect;
    const QPalette& pal = palette();
    const QColor outer[2] = {pal.color(QPalette::Dark), pal.color(QPalette::Light)};
    const QColor inner[2] = {pal.color(QPalette::Shadow), pal.color(QPalette::Midlight)};
    // Draws two nested one-pixel bevels, dark at the top left and light at the bottom right. The
    // light lines come second and therefore own the corners where both meet.
    for (int i = 0; i < 2; ++i) {
        const QRect e = rect.adjusted(i, i, -i, -i);
        const QColor* c = i == 0 ? outer : inner;
        pDC->setPen(c[0]);
        pDC->drawLine(e.topLeft(), e.topRight());
        pDC->drawLine(e.topLeft(), e.bottomLeft());
        pDC->setPen(c[1]);
        pDC->drawLine(e.bottomLeft(), e.bottomRight());
        pDC->drawLine(e.topRight(), e.bottomRight());
    }
    return rect.adjusted(2, 2, -2, -2);
}

QRect CCheckPane::DrawCheckFrame(QPainter* pDC, const QRect& rect)
{
    if (!m_bCheckMode)
        return rect;
    // The unchecked frame is painted in the base colour instead of being left out, so the content
    // keeps its size and place when the check changes.
    const QColor colour = m_bChecked ? palette().color(QPalette::WindowText) : palette().color(QPalette::Base);
    pDC->fillRect(QRect(rect.left(), rect.top(), rect.width(), 2), colour);
    // bottom() is the last row inside, so a strip two pixels high starts one above it: with rows 0
    // to 59 it covers 58 and 59.
    pDC->fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), colour);
    pDC->fillRect(QRect(rect.left(), rect.top(), 2, rect.height()), colour);
    pDC->fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), colour);
    return rect.adjusted(2, 2, -2, -2);
}

void CCheckPane::DrawContent(QPainter*, const QRect&) {}

void CCheckPane::Paint(QPainter* pDC)
{
    QRect r = rect();
    // Each step returns what is left for the next: a sunken 80 x 60 pane in check mode leaves 76 x
    // 56 after the border and 72 x 52 for the content.
    r = DrawBorder(pDC, r);
    r = DrawCheckFrame(pDC, r);
    DrawContent(pDC, r);
}

void CCheckPane::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_bBuffered) {
        // At least one pixel each way, since a painter cannot open on an empty image.
        QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(palette().color(QPalette::Button));
        {
            // The scope ends this painter before the image is drawn to the pane.
            QPainter ip(&image);
            Paint(&ip);
        }
        p.drawImage(0, 0, image);
    } else {
        p.fillRect(rect(), palette().color(QPalette::Button));
        Paint(&p);
    }
}

void CCheckPane::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bCheckMode)
        return;
    setFocus(Qt::MouseFocusReason);
    // A press on a checked pane neither unchecks it nor notifies.
    if (!m_bChecked) {
        SetCheck(TRUE);
        Notify(BN_CLICKED);
    }
}

void CCheckPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bCheckMode)
        Notify(BN_DOUBLECLICKED);
}

// Moves the check to the next enabled radio pane in the direction of nStep, wrapping at both ends.
void CCheckPane::MoveCheck(int nStep)
{
    const std::vector<CCheckPane*> group = GroupPanes();
    const int n = int(group.size());
    const auto self = std::find(group.begin(), group.end(), this);
    if (n < 2 || self == group.end())
        return;
    const int from = int(self - group.begin());
    // One turn at most: the others may all be disabled.
    for (int k = 1; k < n; ++k) {
        // The second modulo keeps the index positive: from 0 with step -1 in a group of 3, -1 % 3
        // is -1, and adding 3 gives 2.
        CCheckPane* next = group[size_t(((from + nStep * k) % n + n) % n)];
        if (!next->isEnabled())
            continue;
        next->setFocus(Qt::TabFocusReason);
        if (!next->m_bChecked) {
            next->SetCheck(TRUE);
            next->Notify(BN_CLICKED);
        }
        return;
    }
}

void CCheckPane::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (m_bRadio)
            MoveCheck(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (m_bRadio)
            MoveCheck(1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CCheckPane::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // An unchecked radio pane hands the focus on to the checked one of its group and keeps it if
    // there is none. The receiving pane is checked and stops here, so the focus is not passed on
    // again.
    if (!m_bRadio || m_bChecked)
        return;
    for (CCheckPane* pane : GroupPanes())
        if (pane != this && pane->m_bChecked) {
            pane->setFocus(event->reason());
            return;
        }
}

bool CCheckPane::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(event);
        switch (m->message()) {
        case BM_SETCHECK:
            SetCheck(m->wParam() != 0);
            // Unlike a mouse press, this notifies even if the pane was checked already; clearing
            // the check sends nothing.
            if (m_bChecked)
                Notify(BN_CLICKED);
            m->SetResult(0);
            return true;
        case BM_GETCHECK:
            m->SetResult(m_bChecked ? 1 : 0);
            return true;
        case BM_GETSTATE:
            // Bit 1 is the check and bit 8 the focus, so a checked pane with the focus answers 9.
            m->SetResult((m_bChecked ? 1 : 0) | (hasFocus() ? 8 : 0));
            return true;
        case WM_GETDLGCODE:
            m->SetResult(GetDlgCode());
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

// --- The picture pane.

CGdiFilePane::CGdiFilePane(QWidget* parent) : CCheckPane(parent)
{
    // Draws straight to the widget, without the off-screen image.
    SetData(FALSE);
}

void CGdiFilePane::DrawContent(QPainter* pDC, const QRect& rect)
{
    const QColor window = palette().color(QPalette::Base);
    if (!m_pPicture || rect.isEmpty()) {
        pDC->fillRect(rect, window);
        return;
    }
    const CRect bounds = m_pPicture->GetBounds();
    const int w = bounds.Width(), h = bounds.Height();
    QRect target;
    // A bitmap is shown at its own size, centred on white, and is shrunk only if it exceeds the
    // pane in either direction. A 40 x 30 bitmap in a 76 x 56 area starts 18 pixels in and 13
    // down. Other pictures are scaled up or down to fit.
    if (dynamic_cast<CDIBitmap*>(m_pPicture)) {
        pDC->fillRect(rect, Qt::white);
        if (w <= 0 || h <= 0)
            return;
        if (w > rect.width() || h > rect.height())
            target = Fit(rect, w, h);
        else
            target = QRect(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h);
    } else {
        pDC->fillRect(rect, window);
        if (w <= 0 || h <= 0)
            return;
        target = Fit(rect, w, h);
    }
    CPainterDC dc(pDC);
    // CRect takes exclusive right and bottom edges, hence the + 1.
    m_pPicture->Draw(&dc, CRect(target.left(), target.top(), target.right() + 1, target.bottom() + 1));
}
