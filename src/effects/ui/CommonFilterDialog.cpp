/*
 * Previews an effect and applies it on OK. CImagePreviewWnd paints and pans the picture,
 * CCommonPreviewDialog adds zoom and a layer switch and passes messages up, and
 * CCommonFilterDialog hosts both the preview and the effect's pane. A parameter message leads to
 * RunPreview, which runs the effect over the visible part and hands the new layer down through
 * SetImages. The host owns the layers and the window keeps bare pointers, so a change of layers
 * goes with a SetImages call. m_bRunning keeps a run from being entered again while it serves
 * events.
 */
#include "effects/ui/CommonFilterDialog.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/ui/EffectRunGuard.h"
#include "effects/ui/FilterDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageDC.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/WindowMessage.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace {
constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 250;
constexpr int kPanSlack = 15;
}  // namespace

// --- Preview window.

CImagePreviewWnd::CImagePreviewWnd(QWidget* parent) : QWidget(parent)
{
    // Render covers the whole window, so Qt need not clear it before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kPreviewWidth, kPreviewHeight);
}

// Keeps bare pointers, either of which may be null. The caller owns the layers and has to call
// again before the next paint when it frees one.
void CImagePreviewWnd::SetImages(CLayer* result, CLayer* unprocessed)
{
    m_pResult = result;
    m_pUnprocessed = unprocessed;
    update();
}

CSize CImagePreviewWnd::ImageSize() const
{
    const CLayer* layer = m_pResult ? m_pResult : m_pUnprocessed;
    return layer ? CSize(layer->GetWidth(), layer->GetHeight()) : CSize(0, 0);
}

// Window position of the image's top left corner. An axis on which the scaled image is smaller
// than the window is centred and its offset ignored: 200 pixels at 1:1 in 300 start at 50. At 2:1
// the 400 pixels no longer fit and m_nOffsetX counts.
CPoint CImagePreviewWnd::GetImageOrigin() const
{
    const CSize size = ImageSize();
    CPoint origin(m_nOffsetX, m_nOffsetY);
    const int w = int(float(size.cx) * m_fZoom);
    const int h = int(float(size.cy) * m_fZoom);
    if (w < width())
        origin.x = width() / 2 - w / 2;
    if (h < height())
        origin.y = height() / 2 - h / 2;
    return origin;
}

// Turns offset and zoom back into image pixels: offset -100 at 2:1 starts at 50, and a window 300
// wide reaches to 200. The result is cut to the document, or to the image when no document is set,
// and can be empty.
CRect CImagePreviewWnd::GetVisibleImageRect() const
{
    const float z = m_fZoom;
    const int left = -int(float(m_nOffsetX) / z);
    const int top = -int(float(m_nOffsetY) / z);
    CRect rect(left, top, left + int(float(width()) / z), top + int(float(height()) / z));
    const CRect canvas = m_pDocument ? CRect(0, 0, m_pDocument->GetWidth(), m_pDocument->GetHeight())
                                     : CRect(0, 0, ImageSize().cx, ImageSize().cy);
    if (!rect.IntersectRect(rect, canvas))
        rect.SetRectEmpty();
    return rect;
}

void CImagePreviewWnd::SetScrollOffset(int x, int y)
{
    m_nOffsetX = x;
    m_nOffsetY = y;
    update();
}

// Keeps the image point at the window's centre in place. With offset -100 at 1:1 in a window 300
// wide that is column 250, and 2:1 needs offset -350 to hold it there.
void CImagePreviewWnd::SetZoom(float zoom)
{
    const CSize size = ImageSize();
    const float z = m_fZoom;
    auto axis = [&](int offset, int window, int image) {
        const int c = int(float(-offset) / z + float(window) / (2.0f * z));
        int next = -int(zoom * (float(c) - float(window) / (2.0f * zoom)));
        // The offset stays between 0 and the point where the far edges meet: 1000 pixels at 2:1
        // allow down to -1700. The second limit comes last, so it wins for an image smaller than
        // the window, where it is positive.
        next = std::min(next, 0);
        next = std::max(next, -int(zoom * float(image) - float(window)));
        return next;
    };
    m_nOffsetX = axis(m_nOffsetX, width(), size.cx);
    m_nOffsetY = axis(m_nOffsetY, height(), size.cy);
    m_fZoom = zoom;
    update();
    SendMessageTo(parentWidget(), WM_PREVIEW_CHANGED, 0, 0);
}

// Paints into m_buffer: hatch, image, the effect's overlay, then the caption strip on top. Colours
// are COLORREF values with blue in the high byte, so 0x640000 is a dark blue.
void CImagePreviewWnd::Render()
{
    m_buffer = QImage(size(), QImage::Format_ARGB32);
    CImageDC dc(&m_buffer);
    CRect client(0, 0, width(), height());
    dc.FillSolidRect(&client, 0xFFFFFF);
    CBrush hatch(5 /* diagonal cross */, 0xC4C4C4);
    dc.FillRect(&client, &hatch);
    // Effects are run for the visible part alone, so the unprocessed picture is shown while a pan
    // brings in other parts. It also stands in when there is no result.
    CLayer* layer = m_bPanning ? m_pUnprocessed : m_pResult;
    if (!layer)
        layer = m_pUnprocessed;
    const CSize size = ImageSize();
    if (layer && size.cx > 0 && size.cy > 0) {
        const float z = m_fZoom;
        int sx = int(float(-m_nOffsetX) / z), sy = int(float(-m_nOffsetY) / z);
        int sw = int(float(width()) / z), sh = int(float(height()) / z);
        int dx = 0, dy = 0, dw = width(), dh = height();
        const int scaledW = int(z * float(size.cx));
        const int scaledH = int(z * float(size.cy));
        // Where the scaled image does not fill the window, all of it is drawn centred: 100 pixels
        // at 2:1 become 200, starting at 50.
        if (scaledW < width()) {
            sx = 0;
            sw = size.cx;
            dx = (width() - scaledW) / 2;
            dw = scaledW;
        }
        if (scaledH < height()) {
            sy = 0;
            sh = size.cy;
            dy = (height() - scaledH) / 2;
            dh = scaledH;
        }
        layer->DrawImage(&m_buffer, dx, dy, dw, dh, sx, sy, sw, sh);
    }
    // The context is a local, so its address is good just for this call. The overlay comes before
    // the strip, which therefore stays on top.
    SendMessageTo(parentWidget(), WM_PREVIEW_DRAW_OVERLAY, WPARAM(&dc), LPARAM(this));
    // The caption strip, as long as its caption needs in the font in use.
    const CString caption("Image Preview");
    const int stripWidth = std::max(80, int(dc.GetTextExtent(caption).cx) + 10);
    CBrush blue(0x640000);
    CPen bluePen(0, 1, 0x640000);
    CPen* oldPen = dc.SelectObject(&bluePen);
    CBrush* oldBrush = dc.SelectObject(&blue);
    CRect strip(0, 0, stripWidth, 16);
    dc.FillRect(&strip, &blue);
    dc.Ellipse(stripWidth - 10, 0, stripWidth + 10, 16);
    CPen line(0, 2, 0x640000);
    dc.SelectObject(&line);
    dc.MoveTo(stripWidth, 8);
    dc.LineTo(width(), 8);
    // The pens and brushes are locals destroyed before the context, and a GDI object must not be
    // deleted while selected, so the original ones go back first.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    dc.SetBkMode(1 /* transparent */);
    dc.SetTextColor(0xFFC8C8);
    CRect text(5, 0, stripWidth, 16);
    dc.DrawText(caption, &text, 0x24 /* vertically centred, one line */);
}

void CImagePreviewWnd::paintEvent(QPaintEvent*)
{
    Render();
    QPainter painter(this);
    painter.drawImage(0, 0, m_buffer);
}

// Asks the parent whether the effect wants the mouse; an answer of 1 keeps the window from acting
// on it. The record is a local, so a receiver must not keep its address.
LRESULT CImagePreviewWnd::Offer(UINT message, const QPoint& point)
{
    PreviewMouseRecord record{this, point.x(), point.y()};
    return SendMessageTo(parentWidget(), message, WPARAM(&record), 0);
}

// A press the effect leaves alone starts a pan. The mouse is grabbed so that moves outside the
// window still arrive, and a second button pressed meanwhile does not restart the pan.
void CImagePreviewWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (Offer(WM_PREVIEW_MOUSE_DOWN, p) == 1)
        return;
    setCursor(Qt::OpenHandCursor);
    if (!m_bPanning) {
        m_bPanning = true;
        m_lastMouse = p;
        grabMouse();
    }
}

void CImagePreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (Offer(WM_PREVIEW_MOUSE_MOVE, p) == 1)
        return;
    if (!m_bPanning)
        return;
    const CSize size = ImageSize();
    m_nOffsetX += p.x() - m_lastMouse.x();
    m_nOffsetY += p.y() - m_lastMouse.y();
    m_lastMouse = p;
    // Lets the image edges come 15 pixels inside the window: 1000 pixels at 1:1 in a width of 300
    // may move from 15 down to -715.
    m_nOffsetX = std::max(std::min(m_nOffsetX, kPanSlack),
                          -int(float(size.cx) * m_fZoom - float(width()) + float(kPanSlack)));
    m_nOffsetY = std::max(std::min(m_nOffsetY, kPanSlack),
                          -int(float(size.cy) * m_fZoom - float(height()) + float(kPanSlack)));
    update();
}

void CImagePreviewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (Offer(WM_PREVIEW_MOUSE_UP, p) == 1)
        return;
    if (m_bPanning) {
        // Cleared before the message goes out, so that Render shows the processed picture again
        // instead of the unprocessed one.
        m_bPanning = false;
        releaseMouse();
        SendMessageTo(parentWidget(), WM_PREVIEW_CHANGED, 0, 0);
        update();
    }
}

// --- Preview dialog.

CCommonPreviewDialog::CCommonPreviewDialog(QWidget* parent) : CHintEnableDialog(277, parent)
{
    // A dialog is a window of its own by default; as a plain widget it can sit in the host's
    // layout.
    setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pPreview = new CImagePreviewWnd(this);
    RegisterControl(m_pPreview, 1120);
    layout->addWidget(m_pPreview);
    auto* row = new QHBoxLayout;
    m_pZoomIn = new QPushButton(QStringLiteral("Zoom In"), this);
    m_pZoomOut = new QPushButton(QStringLiteral("Zoom Out"), this);
    // Push buttons in a dialog are auto-default otherwise, and Enter could set off a zoom.
    m_pZoomIn->setAutoDefault(false);
    m_pZoomOut->setAutoDefault(false);
    m_pZoomLabel = new QLabel(QStringLiteral("1:1"), this);
    RegisterControl(m_pZoomLabel, 1103);
    row->addWidget(m_pZoomIn);
    row->addWidget(m_pZoomOut);
    row->addWidget(m_pZoomLabel);
    row->addStretch();
    layout->addLayout(row);
    m_pCurrentOnly = new QCheckBox(QStringLiteral("Preview Current Layer Only"), this);
    RegisterControl(m_pCurrentOnly, 1346);
    layout->addWidget(m_pCurrentOnly);
    connect(m_pZoomIn, &QPushButton::clicked, this, [this] { OnZoomIn(); });
    connect(m_pZoomOut, &QPushButton::clicked, this, [this] { OnZoomOut(); });
    connect(m_pCurrentOnly, &QCheckBox::clicked, this, [this] { OnCurrentLayerOnly(); });
}

bool CCommonPreviewDialog::CreatePane(const CRect& rect, QWidget* parent)
{
    setParent(parent, Qt::Widget);
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    InitDialog();
    return true;
}

void CCommonPreviewDialog::SetImages(CLayer* result, CLayer* unprocessed) { m_pPreview->SetImages(result, unprocessed); }

// parentWidget() has to be the host, which CreatePane sees to. The host's answer is returned
// unchanged, so the preview window learns whether the effect took the mouse.
LRESULT CCommonPreviewDialog::ForwardToHost(UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageTo(parentWidget(), message, wParam, lParam);
}

void CCommonPreviewDialog::OnZoomIn()
{
    m_fZoom *= 2.0f;
    m_pZoomOut->setEnabled(true);
    if (m_fZoom >= 8.0f) {
        m_fZoom = 8.0f;
        m_pZoomIn->setEnabled(false);
    } else {
        m_pZoomIn->setEnabled(true);
    }
    ShowZoom();
}

void CCommonPreviewDialog::OnZoomOut()
{
    m_fZoom *= 0.5f;
    m_pZoomIn->setEnabled(true);
    if (m_fZoom <= 0.125f) {
        m_fZoom = 0.125f;
        m_pZoomOut->setEnabled(false);
    } else {
        m_pZoomOut->setEnabled(true);
    }
    ShowZoom();
}

// m_fZoom is this dialog's own copy, and SetZoom brings the window level with it. SetZoom also
// sends WM_PREVIEW_CHANGED, which event() passes on to the host.
void CCommonPreviewDialog::ShowZoom()
{
    m_pZoomLabel->setText(GetZoomText());
    m_pPreview->SetZoom(m_fZoom);
}

QString CCommonPreviewDialog::GetZoomText() const
{
    return m_fZoom >= 1.0f ? QStringLiteral("%1:1").arg(int(m_fZoom)) : QStringLiteral("1:%1").arg(int(1.0f / m_fZoom));
}

bool CCommonPreviewDialog::IsZoomInEnabled() const { return m_pZoomIn->isEnabled(); }
bool CCommonPreviewDialog::IsZoomOutEnabled() const { return m_pZoomOut->isEnabled(); }

// The switch goes first, so the host has set the filter and rebuilt the unprocessed picture by the
// time the change message arrives.
void CCommonPreviewDialog::OnCurrentLayerOnly()
{
    ForwardToHost(WM_PREVIEW_CURRENT_LAYER_ONLY, m_pCurrentOnly->isChecked() ? 1 : 0, 0);
    ForwardToHost(WM_PREVIEW_CHANGED, 0, 0);
}

// The window's parent is this dialog and not the host, so its messages are relayed. Overlay and
// mouse messages keep their wParam and lParam, and the host's result goes back as the answer.
bool CCommonPreviewDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(event);
        switch (m->message()) {
        case WM_PREVIEW_CHANGED:
            m->SetResult(ForwardToHost(WM_PREVIEW_CHANGED, 0, 0));
            return true;
        case WM_PREVIEW_DRAW_OVERLAY:
        case WM_PREVIEW_MOUSE_DOWN:
        case WM_PREVIEW_MOUSE_UP:
        case WM_PREVIEW_MOUSE_MOVE:
            m->SetResult(ForwardToHost(m->message(), m->wParam(), m->lParam()));
            return true;
        default:
            break;
        }
    }
    return CHintEnableDialog::event(event);
}

// --- Host.

CCommonFilterDialog::CCommonFilterDialog(QWidget* parent) : CHintEnableDialog(276, parent) {}

CCommonFilterDialog::~CCommonFilterDialog() { OnDestroy(); }

// Takes ownership. The pane has to be set before OnInitDialog, which without it stops after
// creating the layout.
void CCommonFilterDialog::SetPane(std::unique_ptr<CFilterDialog> pane) { m_pPane = std::move(pane); }

ImageFilter* CCommonFilterDialog::GetFilter() const { return m_pPane ? m_pPane->GetFilter() : nullptr; }

// A live effect gets no preview window: OnInitDialog makes none, and RunPreview works on
// m_liveRect, or on the whole document while that is empty.
bool CCommonFilterDialog::IsLive() const { return GetFilter() && GetFilter()->IsLivePreview(); }

CImagePreviewWnd* CCommonFilterDialog::GetPreviewWindow() const
{
    return m_pPreviewDialog && !IsLive() ? m_pPreviewDialog->GetPreviewWindow() : nullptr;
}

float CCommonFilterDialog::GetPreviewZoom() const
{
    CImagePreviewWnd* preview = GetPreviewWindow();
    return preview ? preview->GetZoom() : 1.0f;
}

// The first preview is run as the last step, once target, pictures and scroll position are set,
// because the scroll position decides which part is rendered.
BOOL CCommonFilterDialog::OnInitDialog()
{
    CHintEnableDialog::OnInitDialog();
    auto* layout = new QVBoxLayout(this);
    ImageFilter* filter = GetFilter();
    if (!m_pPane || !filter || !m_pDocument)
        return TRUE;
    if (!IsLive()) {
        // Made before the pane, since a parameter message from the pane leads to RunPreview, which
        // reads this preview's visible rectangle.
        m_pPreviewDialog = new CCommonPreviewDialog(this);
        m_pPreviewDialog->CreatePane(CRect(0, 0, kPreviewWidth, kPreviewHeight + 50), this);
        m_pPreviewDialog->SetDocument(m_pDocument);
        layout->addWidget(m_pPreviewDialog);
    }
    m_pPane->SetDocument(m_pDocument);
    filter->SetTarget(m_pDocument, m_pDocument->GetCurrentLayer());
    m_pPane->CreatePane(CRect(0, 0, 0, 0), this);
    // The pane is a Qt child of this dialog and also owned by m_pPane. The member is destroyed
    // before the widget base class deletes its children, and a deleted widget leaves its parent,
    // so it is not deleted twice.
    layout->addWidget(m_pPane.get());
    m_pPane->show();
    if (!IsLive()) {
        // Relies on the target set above. The clone gives the window a picture until the first run
        // delivers a result.
        m_pUnprocessed = filter->CompositeVisibleLayers();
        if (m_pUnprocessed)
            m_pResult = CloneLayer(*m_pUnprocessed);
        m_pPreviewDialog->SetImages(m_pResult.get(), m_pUnprocessed.get());
    }
    m_pOriginalLayer = m_pDocument->GetCurrentLayer();
    setWindowTitle(QString::fromUtf8(filter->GetName().GetString()));
    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    RegisterControl(separator, 1145);
    layout->addWidget(separator);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    ok->setDefault(true);
    RegisterControl(ok, 1);
    RegisterControl(cancel, 2);
    RegisterControl(help, 1219);
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    if (!IsLive()) {
        CImagePreviewWnd* preview = m_pPreviewDialog->GetPreviewWindow();
        const CSelection* selection = m_pDocument->GetSelection();
        // Centres the selection if there is one, otherwise the document. A selection from 400 to
        // 500 gives (300 - 100) / 2 - 400 = -300, which puts it at 100 to 200 in the window.
        if (selection && !selection->IsEmpty()) {
            const CRect bounds = selection->GetBoundsRect();
            preview->SetScrollOffset((kPreviewWidth - bounds.Width()) / 2 - bounds.left,
                                     (kPreviewHeight - bounds.Height()) / 2 - bounds.top);
        } else {
            preview->SetScrollOffset((kPreviewWidth - m_pDocument->GetWidth()) / 2,
                                     (kPreviewHeight - m_pDocument->GetHeight()) / 2);
        }
    }
    OnParametersChanged();
    return TRUE;
}

// Selects the layer the dialog was opened on. The pointer is looked up in the document and not
// dereferenced here, so for a negative index, a layer not found, the selection stays as it is.
void CCommonFilterDialog::RestoreLayer()
{
    if (!m_pDocument || !m_pOriginalLayer)
        return;
    const int index = m_pDocument->GetLayerIndex(m_pOriginalLayer);
    if (index >= 0)
        m_pDocument->SelectLayer(index);
}

// Runs previews until no change is outstanding. Changes during a run merely set m_bPreviewPending,
// so several of them cost one more pass. A Cancel during the run ends the loop, and OnCancel is
// called again here, now with m_bRunning clear, to close the dialog.
LRESULT CCommonFilterDialog::OnParametersChanged()
{
    ImageFilter* filter = GetFilter();
    if (!filter || !m_pDocument)
        return 0;
    // A change that arrives while the effect runs (a timer served while the
    // run takes its events) is previewed once the run is over.
    if (m_bRunning) {
        m_bPreviewPending = true;
        return 0;
    }
    LRESULT result = 0;
    do {
        // Cleared before the run and not after it, or a change arriving meanwhile would be lost.
        m_bPreviewPending = false;
        result = RunPreview();
    } while (m_bPreviewPending && !m_bCloseAfterRun);
    if (m_bCloseAfterRun) {
        m_bCloseAfterRun = false;
        OnCancel();
    }
    return result;
}

// Returns 0 without a current layer and 1 otherwise, even when the run was stopped and gave no
// result.
LRESULT CCommonFilterDialog::RunPreview()
{
    ImageFilter* filter = GetFilter();
    RestoreLayer();
    CLayer* layer = m_pDocument->GetCurrentLayer();
    if (!layer)
        return 0;
    CRect rect;
    if (IsLive())
        rect = m_liveRect.IsRectEmpty() ? CRect(0, 0, m_pDocument->GetWidth(), m_pDocument->GetHeight()) : m_liveRect;
    else
        rect = m_pPreviewDialog->GetPreviewWindow()->GetVisibleImageRect();
    // Effects work in the layer's own coordinates.
    rect.OffsetRect(-layer->GetPosition().x, -layer->GetPosition().y);
    m_pPane->SetDocument(m_pDocument);
    filter->SetTarget(m_pDocument, layer);
    std::unique_ptr<CLayer> result;
    {
        // Escape, or the Cancel button (which then also closes the
        // dialog), stops a slow preview: the effect returns no layer and
        // the picture shows unprocessed.
        m_bRunning = true;
        CEffectRunGuard guard(CEffectRunGuard::kNone, {GetDlgItem(2)});
        result = m_pPane->ApplyFilter(rect.left, rect.top, rect.right, rect.bottom, false);
        m_bRunning = false;
    }
    if (!IsLive()) {
        // The window gets the new pointer before the move frees the old layer. With a null result
        // it shows m_pUnprocessed.
        m_pPreviewDialog->SetImages(result.get(), m_pUnprocessed.get());
        m_pResult = std::move(result);
    }
    return 1;
}

LRESULT CCommonFilterDialog::OnCurrentLayerOnly(bool currentOnly)
{
    ImageFilter* filter = GetFilter();
    if (!filter)
        return 0;
    filter->SetCurrentLayerOnly(currentOnly);
    m_pUnprocessed = filter->CompositeVisibleLayers();
    if (m_pPreviewDialog)
        m_pPreviewDialog->SetImages(m_pResult.get(), m_pUnprocessed.get());
    return 1;
}

// OK is ignored while a preview runs, as the effect must not be entered twice. The base class ends
// the dialog before the effect is applied, and EndGuard then tears down on each return below. It
// is declared ahead of undo and done, so both are destroyed before it acts.
void CCommonFilterDialog::OnOK()
{
    if (m_bRunning)
        return;
    ImageFilter* filter = GetFilter();
    CHintEnableDialog::OnOK();
    // Ending the dialog does not pass through done(): the apply state is
    // taken and the pane goes once the effect is applied.
    struct EndGuard {
        CCommonFilterDialog* host;
        ~EndGuard() { host->OnDestroy(); }
    } endGuard{this};
    if (!filter || !m_pDocument)
        return;
    RestoreLayer();
    CLayer* layer = m_pDocument->GetCurrentLayer();
    if (!layer)
        return;
    // Both ways out below close this group; a return added in between has to close it too.
    m_pDocument->BeginUndoGroup();
    // The preview lets go of the result before it is freed.
    if (m_pPreviewDialog)
        m_pPreviewDialog->SetImages(nullptr, m_pUnprocessed.get());
    m_pResult.reset();
    std::unique_ptr<CUndoEvent> undo;
    // The diff has to see the layer before ApplyFilter changes it, and RecordAfter completes it
    // later. If the run gives no layer, the event is dropped without reaching the undo list.
    // Effects that need no diff get no record here.
    if (filter->NeedsUndoDiff()) {
        undo = GetUndoFactory().CreateUndoEvent(m_pDocument, kUndoDiff);
        if (auto* diff = dynamic_cast<CUndoDiff*>(undo.get()))
            diff->RecordBefore(layer);
    }
    filter->SetTarget(m_pDocument, layer);
    std::unique_ptr<CLayer> done;
    bool cancelled = false;
    {
        // Escape or the status bar's Cancel stops the run; the effect then
        // keeps nothing, so the layer and the undo list stay as they were.
        m_bRunning = true;
        CEffectRunGuard guard(CEffectRunGuard::kStatusBarCancel);
        // Covers the full layer in its own coordinates, with true for the run that is kept.
        done = m_pPane->ApplyFilter(0, 0, layer->GetWidth(), layer->GetHeight(), true);
        // A stop asked for after the effect committed comes too late: the
        // change stands, with its undo step.
        cancelled = !done && guard.IsCancelled();
        m_bRunning = false;
    }
    if (!done) {
        m_pDocument->EndUndoGroup();
        if (!cancelled)
            AfxMessageBox(CString("Insufficient memory to perform operation."));
        return;
    }
    layer->RenderEffects();
    if (undo) {
        if (auto* diff = dynamic_cast<CUndoDiff*>(undo.get()))
            diff->RecordAfter(layer);
        m_pDocument->AddUndoRecord(std::move(undo), filter->GetName().GetString());
    }
    m_pDocument->UpdateAllViewsAndItems(kHintPixels);
    m_pDocument->UpdateAllViewsAndItems(kHintOperationDone);
    m_pDocument->EndUndoGroup();
}

void CCommonFilterDialog::OnCancel()
{
    // During a preview the Cancel button first stops it; the dialog closes
    // once the preview has returned.
    if (m_bRunning) {
        // Once the stopped run returns, OnParametersChanged sees m_bCloseAfterRun and calls this
        // method again to close the dialog.
        RequestOperationCancel();
        m_bCloseAfterRun = true;
        return;
    }
    RestoreLayer();
    CHintEnableDialog::OnCancel();
    OnDestroy();
}

void CCommonFilterDialog::OnHelp()
{
    if (ImageFilter* filter = GetFilter())
        TUIHelp::ShowContext(UINT(filter->GetHelpContext()));
}

// Reached from OnOK, OnCancel, done() and the destructor, so the flag lets just the first call
// through. The apply state is taken from the pane at that moment, and the window's pointers are
// cleared before the layers are freed.
void CCommonFilterDialog::OnDestroy()
{
    if (m_bTornDown)
        return;
    m_bTornDown = true;
    if (m_pPane) {
        m_bApplyState = m_pPane->GetApplyState() == 1;
        m_pPane->hide();
    }
    if (m_pPreviewDialog)
        m_pPreviewDialog->SetImages(nullptr, nullptr);
    m_pUnprocessed.reset();
    m_pResult.reset();
}

void CCommonFilterDialog::done(int result)
{
    OnDestroy();
    CHintEnableDialog::done(result);
}

// Changes the caller's point in place. A null point or a missing layer changes nothing, and the
// answer is 1 either way.
LRESULT CCommonFilterDialog::OnDocumentToLayer(CPoint* point)
{
    if (point && m_pDocument && m_pDocument->GetCurrentLayer())
        *point -= m_pDocument->GetCurrentLayer()->GetPosition();
    return 1;
}

LRESULT CCommonFilterDialog::OnDrawOverlay(CDC* dc)
{
    ImageFilter* filter = GetFilter();
    if (filter && !IsLive() && dc) {
        const CPoint origin = GetPreviewWindow()->GetImageOrigin();
        filter->DrawOverlay(dc, origin.x, origin.y, GetPreviewZoom());
    }
    return 0;
}

LRESULT CCommonFilterDialog::OnPreviewMouseDown(const PreviewMouseRecord* record)
{
    return OnPreviewMouse(WM_PREVIEW_MOUSE_DOWN, record);
}

LRESULT CCommonFilterDialog::OnPreviewMouseUp(const PreviewMouseRecord* record)
{
    return OnPreviewMouse(WM_PREVIEW_MOUSE_UP, record);
}

LRESULT CCommonFilterDialog::OnPreviewMouseMove(const PreviewMouseRecord* record)
{
    return OnPreviewMouse(WM_PREVIEW_MOUSE_MOVE, record);
}

// 1 tells the preview the effect took the mouse; without an effect the
// preview does not pan either.
LRESULT CCommonFilterDialog::OnPreviewMouse(UINT message, const PreviewMouseRecord* record)
{
    ImageFilter* filter = GetFilter();
    if (!filter || IsLive() || !record)
        return 1;
    // Mouse positions stay in window pixels; origin and zoom go along to relate them to the image.
    // The filter's answer travels back to the window, where anything but 1 lets a pan start or go
    // on.
    const CPoint o = record->window->GetImageOrigin();
    const float z = record->window->GetZoom();
    if (message == WM_PREVIEW_MOUSE_DOWN)
        return filter->OnPreviewMouseDown(record->window, record->x, record->y, o.x, o.y, z);
    if (message == WM_PREVIEW_MOUSE_UP)
        return filter->OnPreviewMouseUp(record->window, record->x, record->y, o.x, o.y, z);
    return filter->OnPreviewMouseMove(record->window, record->x, record->y, o.x, o.y, z);
}

// Unpacks messages from pane, buttons and preview into handler calls. The pointers in wParam
// belong to the senders, so handlers use them during the call and do not store them. Commands 1
// and 2 are the ids of OK and Cancel.
bool CCommonFilterDialog::event(QEvent* event)
{
    if (event->type() == LumarboMessageEvent::EventType()) {
        auto* m = static_cast<LumarboMessageEvent*>(event);
        switch (m->message()) {
        case WM_COMMAND:
            if (LOWORD(m->wParam()) == 1)
                OnOK();
            else if (LOWORD(m->wParam()) == 2)
                OnCancel();
            m->SetResult(0);
            return true;
        case WM_FILTER_PARAMETERS_CHANGED:
            m->SetResult(OnParametersChanged());
            return true;
        case WM_PREVIEW_CHANGED:
            m->SetResult(OnPreviewChanged());
            return true;
        case WM_FILTER_DOCUMENT_TO_LAYER:
            m->SetResult(OnDocumentToLayer(reinterpret_cast<CPoint*>(m->wParam())));
            return true;
        case WM_PREVIEW_CURRENT_LAYER_ONLY:
            m->SetResult(OnCurrentLayerOnly(m->wParam() == 1));
            return true;
        case WM_PREVIEW_DRAW_OVERLAY:
            m->SetResult(OnDrawOverlay(reinterpret_cast<CDC*>(m->wParam())));
            return true;
        case WM_PREVIEW_MOUSE_DOWN:
            m->SetResult(OnPreviewMouseDown(reinterpret_cast<const PreviewMouseRecord*>(m->wParam())));
            return true;
        case WM_PREVIEW_MOUSE_UP:
            m->SetResult(OnPreviewMouseUp(reinterpret_cast<const PreviewMouseRecord*>(m->wParam())));
            return true;
        case WM_PREVIEW_MOUSE_MOVE:
            m->SetResult(OnPreviewMouseMove(reinterpret_cast<const PreviewMouseRecord*>(m->wParam())));
            return true;
        default:
            break;
        }
    }
    return CHintEnableDialog::event(event);
}
