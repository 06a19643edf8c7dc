/*
 * Lets the user animate one effect between two sets of parameters and turns the outcome into
 * frames. Each effect has a start and an end pane; m_nEffect indexes both arrays and m_side tells
 * which end is being edited. A changed parameter arrives as a message in event() and re-renders
 * that side, while a timer drives RenderInterpolated, which plays into the end preview. The
 * previews hold bare pointers to layers owned here, so a new layer is followed by SetImages. OnOK
 * passes both filters to CAnimationEffectRenderer.
 */
#include "effects/ui/AnimateMoveLayer.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "document/AnimationEffects.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/Layer.h"
#include "document/UpdateHints.h"
#include "effects/core/ImageFilter.h"
#include "effects/core/ImageMoveFilter.h"
#include "effects/ui/CommonFilterDialog.h"
#include "effects/ui/EffectDialogs.h"
#include "effects/ui/LeadToolsDialog.h"
#include "effects/ui/LensFlaresDialog.h"
#include "effects/ui/MoveDialog.h"
#include "effects/ui/SpecialBlurDialog.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/WindowMessage.h"

namespace {
// Used to centre the document in the previews. CImagePreviewWnd fixes its own size to the same 300
// by 250, so the two must change together.
constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 250;
constexpr int kHelpContext = 68;
constexpr int kMaxDelay = 999999;
// A COLORREF keeps red in its low byte, so this is pure red; paintEvent takes the bytes apart in
// that order.
constexpr COLORREF kActiveFrame = 0x0000FF;

// Maps an effect index to a new pane, or null past the last one. BuildPanes stops at the first
// null from index 2 on, so a gap in the numbering would hide the effects after it. Index 8 gives
// imaging-kit type 0 and index 15 type 7.
CFilterDialog* NewPane(int index, bool textLayer)
{
    switch (index) {
    case 0: return new CMoveDialog;
    case 1: return new CFadeDialog;
    default: break;
    }
    // Pixel effects need pixels of their own; a text layer has none.
    if (textLayer)
        return nullptr;
    switch (index) {
    case 2: return new CTwirlDialog;
    case 3: return new CRippleDialog;
    case 4: return new CPinchPunchDialog;
    case 5: return new CWaveDialog;
    case 6: return new CSpecialBlurDialog;
    case 7: return new CLensFlaresDialog;
    default: break;
    }
    // The eight imaging-kit effects, types 0..7.
    if (index >= 8 && index < 16)
        return new CLeadToolsDialog(unsigned(index - 8));
    return nullptr;
}
}  // namespace

CAnimateMoveLayer::CAnimateMoveLayer(CCrestollDoc* document, int firstFrame, int lastFrame, QWidget* parent)
    : CHintEnableDialog(316, parent), m_pDocument(document), m_nFirst(firstFrame), m_nLast(lastFrame)
{
    setWindowTitle(QStringLiteral("Animation Effects"));
    connect(&m_timer, &QTimer::timeout, this, [this] { OnPlayTick(); });
}

CAnimateMoveLayer::~CAnimateMoveLayer() { m_timer.stop(); }

CFilterDialog* CAnimateMoveLayer::GetPane(Side side, int index) const
{
    return side == kStart ? m_startPanes.GetAt(index) : m_endPanes.GetAt(index);
}

// InitDialog runs ahead of the modal loop because OnInitDialog may set m_bRefused; the call then
// returns IDCANCEL without entering the loop.
INT_PTR CAnimateMoveLayer::DoModal()
{
    InitDialog();
    if (m_bRefused)
        return IDCANCEL;
    return CHintEnableDialog::DoModal();
}

// Adds the panes in pairs, so both arrays keep equal lengths and the two ends of an effect have
// separate parameters. m_pPanelArea must exist already, as the panes go into it. A pixel layer
// ends up with 16 pairs, a text layer with 2.
void CAnimateMoveLayer::BuildPanes()
{
    CLayer* layer = m_pDocument->GetCurrentLayer();
    const bool text = layer && layer->IsTextLayer();
    for (int i = 0;; ++i) {
        CFilterDialog* start = NewPane(i, text);
        if (!start) {
            if (i < 2)
                continue;
            break;
        }
        CFilterDialog* end = NewPane(i, text);
        for (CFilterDialog* pane : {start, end}) {
            pane->SetDocument(m_pDocument);
            if (ImageFilter* filter = pane->GetFilter()) {
                filter->SetTarget(m_pDocument, layer);
                filter->SetCurrentLayerOnly(true);
            }
            pane->CreatePane(CRect(0, 0, 0, 0), this);
            m_pPanelArea->addWidget(pane);
        }
        m_startPanes.Add(start);
        m_endPanes.Add(end);
    }
}

// Order matters here: the tree reads the panes, and the selection made at the end runs
// SelectEffect, which needs the panes, the previews and m_pBase. A refusal returns before the
// controls below are made, so their pointers stay null.
BOOL CAnimateMoveLayer::OnInitDialog()
{
    CHintEnableDialog::OnInitDialog();
    if (!m_pDocument || !m_pDocument->GetCurrentLayer()) {
        m_bRefused = true;
        return TRUE;
    }
    CLayer* layer = m_pDocument->GetCurrentLayer();
    if (CFrame* frame = m_pDocument->GetCurrentFrame(); frame && !frame->IncludesLayer(layer->GetId())) {
        AfxMessageBox(CString("The currently selected layer must be visible in the current frame for animation "
                              "effects to be applied."),
                      MB_OK | MB_ICONEXCLAMATION);
        m_bRefused = true;
        return TRUE;
    }

    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setFixedWidth(160);
    RegisterControl(m_pTree, 1181);
    left->addWidget(m_pTree);
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Number of Frames"), this), 0, 0);
    m_pFrames = new QLineEdit(this);
    RegisterControl(m_pFrames, 1338);
    form->addWidget(m_pFrames, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Frame Delay (ms)"), this), 1, 0);
    m_pDelay = new QLineEdit(this);
    RegisterControl(m_pDelay, 1160);
    form->addWidget(m_pDelay, 1, 1);
    left->addLayout(form);
    m_pCreateNew = new QCheckBox(QStringLiteral("Create as new frames"), this);
    RegisterControl(m_pCreateNew, 1202);
    left->addWidget(m_pCreateNew);
    m_pPingPong = new QCheckBox(QStringLiteral("Ping Pong"), this);
    RegisterControl(m_pPingPong, 1211);
    left->addWidget(m_pPingPong);

    auto* right = new QVBoxLayout;
    top->addLayout(right);
    auto* previews = new QHBoxLayout;
    right->addLayout(previews);
    const int previewIds[2] = {132, 133};
    for (int side = 0; side < 2; ++side) {
        // The preview is a child of the dialog so its messages come here;
        // the margin leaves room for the active side's frame.
        auto* box = new QHBoxLayout;
        box->setContentsMargins(2, 2, 2, 2);
        m_pPreview[side] = new CImagePreviewWnd(this);
        m_pPreview[side]->SetDocument(m_pDocument);
        RegisterControl(m_pPreview[side], previewIds[side]);
        box->addWidget(m_pPreview[side]);
        previews->addLayout(box);
    }
    auto* sides = new QHBoxLayout;
    m_pStart = new QRadioButton(QStringLiteral("Start"), this);
    m_pEnd = new QRadioButton(QStringLiteral("End"), this);
    RegisterControl(m_pStart, 1172);
    RegisterControl(m_pEnd, 1173);
    m_pStart->setChecked(true);
    sides->addWidget(m_pStart);
    sides->addWidget(m_pEnd);
    sides->addStretch();
    m_pPlay = new QToolButton(this);
    m_pPlay->setText(QStringLiteral("Play"));
    m_pStop = new QToolButton(this);
    m_pStop->setText(QStringLiteral("Stop"));
    m_pStop->setEnabled(false);
    RegisterControl(m_pPlay, 1171);
    RegisterControl(m_pStop, 1170);
    m_pZoomIn = new QToolButton(this);
    m_pZoomIn->setText(QStringLiteral("+"));
    m_pZoomOut = new QToolButton(this);
    m_pZoomOut->setText(QStringLiteral("-"));
    RegisterControl(m_pZoomIn, 1099);
    RegisterControl(m_pZoomOut, 1101);
    m_pZoomText = new QLabel(QStringLiteral("1:1"), this);
    RegisterControl(m_pZoomText, 1103);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pPlay, m_pStop, m_pZoomIn, m_pZoomOut, m_pZoomText})
        sides->addWidget(w);
    right->addLayout(sides);
    auto* panel = new QWidget(this);
    RegisterControl(panel, 1143);
    panel->hide();
    m_pPanelArea = new QStackedLayout;
    right->addLayout(m_pPanelArea);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    ok->setDefault(true);
    RegisterControl(ok, 1);
    RegisterControl(cancel, 2);
    RegisterControl(help, 1219);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    right->addLayout(buttons);

    BuildPanes();
    for (int i = 0; i < m_startPanes.GetSize(); ++i) {
        auto* item = new QTreeWidgetItem(m_pTree);
        ImageFilter* filter = m_startPanes.GetAt(i)->GetFilter();
        item->setText(0, QString::fromUtf8(filter ? filter->GetName().GetString() : ""));
        // The item carries its pane index, which the currentItemChanged handler hands to
        // SelectEffect.
        item->setData(0, Qt::UserRole, i);
    }
    // The unprocessed picture is composed once and shared by both previews, which show it during a
    // pan and when an effect returns no layer.
    if (ImageFilter* first = m_startPanes.GetAt(0) ? m_startPanes.GetAt(0)->GetFilter() : nullptr)
        m_pBase = first->CompositeVisibleLayers();
    // Centres the document: a width of 200 gives an offset of 50, a width of 1000 gives -350.
    for (CImagePreviewWnd* preview : m_pPreview)
        preview->SetScrollOffset((kPreviewWidth - m_pDocument->GetWidth()) / 2,
                                 (kPreviewHeight - m_pDocument->GetHeight()) / 2);
    m_pFrames->setText(QStringLiteral("20"));
    m_pDelay->setText(QStringLiteral("10"));
    // Equal ends, including -1 and -1 for no selection, propose ten new frames. Otherwise the
    // count is the difference of the two indices, 5 for 3 and 8, and the box stays clear.
    if (m_nFirst == m_nLast) {
        m_pCreateNew->setChecked(true);
        m_pFrames->setText(QStringLiteral("10"));
    } else {
        m_pCreateNew->setChecked(false);
        m_pFrames->setText(QString::number(m_nLast - m_nFirst));
    }

    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            SelectEffect(item->data(0, Qt::UserRole).toInt());
    });
    connect(m_pStart, &QRadioButton::clicked, this, [this] { SetSide(kStart); });
    connect(m_pEnd, &QRadioButton::clicked, this, [this] { SetSide(kEnd); });
    connect(m_pPlay, &QToolButton::clicked, this, [this] { OnPlay(); });
    connect(m_pStop, &QToolButton::clicked, this, [this] { OnStop(); });
    connect(m_pZoomIn, &QToolButton::clicked, this, [this] { OnZoomIn(); });
    connect(m_pZoomOut, &QToolButton::clicked, this, [this] { OnZoomOut(); });
    connect(m_pDelay, &QLineEdit::textEdited, this, [this] { OnDelayChanged(); });
    connect(help, &QPushButton::clicked, this, [] { TUIHelp::ShowContext(kHelpContext); });

    // The handler is connected by now, so this runs SelectEffect(0), which shows the first pane
    // and renders both sides.
    if (m_pTree->topLevelItemCount() > 0)
        m_pTree->setCurrentItem(m_pTree->topLevelItem(0));
    ShowActiveFrame();
    return TRUE;
}

// An index out of range is ignored, so m_nEffect keeps naming an existing pair. Playback stops
// before the switch, or its ticks would go on with the newly chosen panes.
void CAnimateMoveLayer::SelectEffect(int index)
{
    if (index < 0 || index >= m_startPanes.GetSize())
        return;
    if (m_bPlaying)
        OnStop();
    m_nEffect = index;
    ShowPane();
    RenderSide(kStart);
    RenderSide(kEnd);
}

void CAnimateMoveLayer::ShowPane()
{
    if (CFilterDialog* pane = GetPane(m_side, m_nEffect)) {
        m_pPanelArea->setCurrentWidget(pane);
        pane->OnShowPane();
    }
}

// The button handlers hang on clicked, which setChecked does not emit, so updating the buttons
// here does not lead back into SetSide. The null test covers a call before OnInitDialog.
void CAnimateMoveLayer::SetSide(Side side)
{
    m_side = side;
    if (m_pStart) {
        m_pStart->setChecked(side == kStart);
        m_pEnd->setChecked(side == kEnd);
    }
    ShowPane();
    ShowActiveFrame();
    // Overlays (the move outline) belong to the side being edited.
    for (CImagePreviewWnd* preview : m_pPreview)
        preview->Redraw();
}

void CAnimateMoveLayer::ShowActiveFrame() { update(); }

void CAnimateMoveLayer::paintEvent(QPaintEvent* event)
{
    CHintEnableDialog::paintEvent(event);
    CImagePreviewWnd* active = m_pPreview[m_side];
    if (!active)
        return;
    QPainter painter(this);
    const QColor red(kActiveFrame & 0xFF, (kActiveFrame >> 8) & 0xFF, (kActiveFrame >> 16) & 0xFF);
    const QRect r = active->geometry().adjusted(-1, -1, 0, 0);
    painter.setPen(red.lighter(130));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(red.darker(130));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// Runs one side's effect over what its preview shows. The visible rectangle is moved from document
// into layer coordinates: with the layer at (40, 10), the area (0, 0) to (300, 250) becomes (-40,
// -10) to (260, 240). The closing false marks a preview run; CCommonFilterDialog::OnOK passes true
// for the run it keeps.
void CAnimateMoveLayer::RenderSide(Side side)
{
    CFilterDialog* pane = GetPane(side, m_nEffect);
    CLayer* layer = m_pDocument ? m_pDocument->GetCurrentLayer() : nullptr;
    if (!pane || !layer || !m_pPreview[side])
        return;
    CRect rect = m_pPreview[side]->GetVisibleImageRect();
    rect.OffsetRect(-layer->GetPosition().x, -layer->GetPosition().y);
    if (ImageFilter* filter = pane->GetFilter())
        filter->SetTarget(m_pDocument, layer);
    // The assignment frees the layer the preview still points to, so SetImages has to follow at
    // once. With a null result the preview falls back on m_pBase.
    m_pRendered[side] = pane->ApplyFilter(rect.left, rect.top, rect.right, rect.bottom, false);
    m_pPreview[side]->SetImages(m_pRendered[side].get(), m_pBase.get());
}

// Renders one animation step into the end preview: the end pane computes it from the start pane
// and the percentage. Without a result the previous picture stays.
void CAnimateMoveLayer::RenderInterpolated(int percent)
{
    CFilterDialog* end = GetPane(kEnd, m_nEffect);
    CFilterDialog* start = GetPane(kStart, m_nEffect);
    CLayer* layer = m_pDocument ? m_pDocument->GetCurrentLayer() : nullptr;
    if (!end || !start || !layer)
        return;
    m_nLastPercent = percent;
    CRect rect = m_pPreview[kEnd]->GetVisibleImageRect();
    rect.OffsetRect(-layer->GetPosition().x, -layer->GetPosition().y);
    std::unique_ptr<CLayer> result =
        end->ApplyInterpolated(rect.left, rect.top, rect.right, rect.bottom, false, start, percent);
    if (result) {
        m_pRendered[kEnd] = std::move(result);
        m_pPreview[kEnd]->SetImages(m_pRendered[kEnd].get(), m_pBase.get());
    }
}

// Skipped during playback, when the end preview belongs to the timer ticks.
void CAnimateMoveLayer::OnParametersChanged()
{
    if (!m_bPlaying)
        RenderSide(m_side);
}

// Turns the frame count into a step in percent: 20 frames give 5, or 100 / (20 / 2) = 10 with ping
// pong, which goes out and back. The division rounds down, so 30 frames give 3 and the positions
// run 0, 3 and so on up to 99.
void CAnimateMoveLayer::OnPlay()
{
    if (m_bPlaying)
        return;
    const int count = FilterAtoi(m_pFrames->text());
    const int delay = std::clamp(FilterAtoi(m_pDelay->text()), 0, kMaxDelay);
    const bool pingPong = m_pPingPong->isChecked();
    // The step divides by the count (or half of it with ping pong).
    if (count < CAnimationEffectRenderer::kMinFrames) {
        AfxMessageBox(CString("The number of frames must be at least 2."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A long run still advances: the step is at least one percent.
    m_nStep = std::max(1, pingPong ? 100 / (count / 2) : 100 / count);
    m_nPosition = 0;
    m_bPlaying = true;
    m_pPlay->setEnabled(false);
    m_pStop->setEnabled(true);
    // A zero interval would make the timer fire on each turn of the event loop, hence at least 1
    // ms.
    m_timer.start(std::max(delay, 1));
}

// The position rises from 0 while the percentage handed on falls from 100. With ping pong and a
// step of 10, reaching 110 turns the step to -10; the next tick renders 110 clamped to 100, and
// the run goes back until -10 stops it. Without ping pong, passing 100 stops it.
void CAnimateMoveLayer::OnPlayTick()
{
    if (!m_bPlaying)
        return;
    RenderInterpolated(100 - std::clamp(m_nPosition, 0, 100));
    m_nPosition += m_nStep;
    if (m_pPingPong->isChecked()) {
        if (m_nPosition > 100)
            m_nStep = -m_nStep;
        else if (m_nPosition < 0)
            OnStop();
    } else if (m_nPosition > 100) {
        OnStop();
    }
}

// The timer is stopped even when nothing plays. After a playback RenderSide puts the end pane's
// own result back in place of the last interpolated step, and with m_bPlaying clear the overlay is
// drawn again.
void CAnimateMoveLayer::OnStop()
{
    m_timer.stop();
    if (!m_bPlaying)
        return;
    m_bPlaying = false;
    RenderSide(kEnd);
    m_pPlay->setEnabled(true);
    m_pStop->setEnabled(false);
}

// A zoom of 2.0 reads 2:1 and 0.25 reads 1:4. The zoom moves by factors of two, which float holds
// exactly, so neither int() nor the comparisons with the limits suffer from rounding.
QString CAnimateMoveLayer::GetZoomText() const
{
    return m_fZoom >= 1.0f ? QStringLiteral("%1:1").arg(int(m_fZoom)) : QStringLiteral("1:%1").arg(int(1.0f / m_fZoom));
}

// SetZoom answers with WM_PREVIEW_CHANGED, which comes back through event() to OnParametersChanged
// and, outside playback, renders the edited side again. The upper limit is 8, the lower one in
// OnZoomOut 0.125.
void CAnimateMoveLayer::OnZoomIn()
{
    m_fZoom = std::min(m_fZoom * 2.0f, 8.0f);
    m_pZoomIn->setEnabled(m_fZoom < 8.0f);
    m_pZoomOut->setEnabled(true);
    m_pZoomText->setText(GetZoomText());
    for (CImagePreviewWnd* preview : m_pPreview)
        preview->SetZoom(m_fZoom);
}

void CAnimateMoveLayer::OnZoomOut()
{
    m_fZoom = std::max(m_fZoom * 0.5f, 0.125f);
    m_pZoomOut->setEnabled(m_fZoom > 0.125f);
    m_pZoomIn->setEnabled(true);
    m_pZoomText->setText(GetZoomText());
    for (CImagePreviewWnd* preview : m_pPreview)
        preview->SetZoom(m_fZoom);
}

// An emptied field is left alone so that a new number can be typed. Other text becomes its clamped
// value, 1000000 turning into 999999. The setText does not call back here, since textEdited
// reports user edits alone.
void CAnimateMoveLayer::OnDelayChanged()
{
    const QString text = m_pDelay->text();
    if (text.isEmpty())
        return;
    const QString shown = QString::number(std::clamp(FilterAtoi(text), 0, kMaxDelay));
    if (shown != text)
        m_pDelay->setText(shown);
}

// Playback ends first, so no tick renders while frames are generated. The renderer borrows the
// filters from the panes, so it has to finish while the panes still exist.
void CAnimateMoveLayer::OnOK()
{
    if (m_bPlaying)
        OnStop();
    CFilterDialog* start = GetPane(kStart, m_nEffect);
    CFilterDialog* end = GetPane(kEnd, m_nEffect);
    if (!start || !end || !m_pDocument) {
        CHintEnableDialog::OnCancel();
        return;
    }
    CAnimationEffectRenderer renderer;
    renderer.m_pDocument = m_pDocument;
    renderer.m_pStartEffect = start->GetFilter();
    renderer.m_pEndEffect = end->GetFilter();
    renderer.m_bPingPong = m_pPingPong->isChecked();
    renderer.m_bCreateNewFrames = m_pCreateNew->isChecked();
    renderer.m_nFrames = FilterAtoi(m_pFrames->text());
    // Without a selected frame (-1) the run starts at the current frame, or at 0 when that index
    // is negative too.
    renderer.m_nStartIndex = m_nFirst >= 0 ? m_nFirst : std::max(m_pDocument->GetCurrentFrameIndex(), 0);
    renderer.m_nDelay = std::clamp(FilterAtoi(m_pDelay->text()), 0, kMaxDelay);
    // A refused count leaves the dialog open for another value.
    if (!renderer.GenerateEffectFrames())
        return;
    CHintEnableDialog::OnOK();
}

CAnimateMoveLayer::Side CAnimateMoveLayer::SideOf(const CImagePreviewWnd* window) const
{
    return window == m_pPreview[kEnd] ? kEnd : kStart;
}

// Only the side being edited takes the mouse; the other one pans.
LRESULT CAnimateMoveLayer::OnPreviewMouse(UINT message, const PreviewMouseRecord* record)
{
    // An answer of 0 tells the preview that the effect did not take the mouse, so it pans, during
    // playback as well.
    if (!record || m_bPlaying)
        return 0;
    const Side side = SideOf(record->window);
    CFilterDialog* pane = GetPane(side, m_nEffect);
    ImageFilter* filter = pane ? pane->GetFilter() : nullptr;
    if (!filter || side != m_side)
        return 0;
    const CPoint o = record->window->GetImageOrigin();
    const float z = record->window->GetZoom();
    int used = 0;
    if (message == WM_PREVIEW_MOUSE_DOWN) {
        used = filter->OnPreviewMouseDown(record->window, record->x, record->y, o.x, o.y, z);
    } else if (message == WM_PREVIEW_MOUSE_UP) {
        used = filter->OnPreviewMouseUp(record->window, record->x, record->y, o.x, o.y, z);
        // The pane knows no preview of this dialog: the grab ends here.
        if (used && QWidget::mouseGrabber() == record->window)
            record->window->releaseMouse();
    } else {
        used = filter->OnPreviewMouseMove(record->window, record->x, record->y, o.x, o.y, z);
    }
    // Over the move outline the cursor tells that it can be dragged.
    if (auto* move = dynamic_cast<ImageMoveFilter*>(filter)) {
        // HitTest takes the position relative to the image's top left corner, still in zoomed
        // pixels, with the zoom beside it.
        if (move->IsDragging() || move->HitTest(record->x - o.x, record->y - o.y, z))
            record->window->setCursor(Qt::SizeAllCursor);
        else
            record->window->unsetCursor();
    }
    if (used)
        record->window->Redraw();
    return used;
}

// Messages from panes, buttons and previews arrive here as Qt events, and SetResult carries the
// answer back to the sender. Commands 1 and 2 are the ids under which OK and Cancel were
// registered. The rest goes to the base class.
bool CAnimateMoveLayer::event(QEvent* event)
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
        case WM_PREVIEW_CHANGED:
            OnParametersChanged();
            m->SetResult(1);
            return true;
        // Moves the caller's point in place from document to layer coordinates: (50, 30) with the
        // layer at (40, 10) becomes (10, 20).
        case WM_FILTER_DOCUMENT_TO_LAYER:
            if (auto* point = reinterpret_cast<CPoint*>(m->wParam()); point && m_pDocument->GetCurrentLayer())
                *point -= m_pDocument->GetCurrentLayer()->GetPosition();
            m->SetResult(1);
            return true;
        // wParam is the drawing context and lParam the preview that asks, which gets the overlay
        // of its own side's effect. During playback no overlay is drawn.
        case WM_PREVIEW_DRAW_OVERLAY: {
            auto* window = reinterpret_cast<CImagePreviewWnd*>(m->lParam());
            CFilterDialog* pane = GetPane(SideOf(window), m_nEffect);
            if (pane && pane->GetFilter() && window && !m_bPlaying) {
                const CPoint o = window->GetImageOrigin();
                pane->GetFilter()->DrawOverlay(reinterpret_cast<CDC*>(m->wParam()), o.x, o.y, window->GetZoom());
            }
            m->SetResult(0);
            return true;
        }
        case WM_PREVIEW_MOUSE_DOWN:
        case WM_PREVIEW_MOUSE_UP:
        case WM_PREVIEW_MOUSE_MOVE:
            m->SetResult(OnPreviewMouse(m->message(), reinterpret_cast<const PreviewMouseRecord*>(m->wParam())));
            return true;
        default:
            break;
        }
    }
    return CHintEnableDialog::event(event);
}

// The current frame is noted before the dialog runs, because making frames can change it. HasFrame
// is asked before it is selected again, as it may no longer belong to the document. Reselection
// and view updates share one undo group; after Cancel none of this runs.
INT_PTR RunAnimationEffectsDialog(CCrestollDoc* document, int firstFrame, int lastFrame, QWidget* parent)
{
    if (!document)
        return IDCANCEL;
    CFrame* before = document->GetCurrentFrame();
    CAnimateMoveLayer dialog(document, firstFrame, lastFrame, parent);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
        document->BeginUndoGroup();
        if (before && document->HasFrame(before))
            document->SetCurrentFrame(before);
        document->UpdateAllViewsAndItems(kHintPixels);
        document->UpdateAllViewsAndItems(kHintOperationDone);
        document->EndUndoGroup();
    }
    return result;
}
