/*
 * Shows one document in a scrollable window and passes its input to the current tool. Changes mark
 * regions stale; the next paint redraws those into a picture image without tool feedback, copies
 * them to a backing image, adds the feedback there and copies the result to the viewport. When the
 * picture cannot be moved by a scroll, drawing goes straight to the backing image. Tools draw
 * between paints through a counted client DC on that same backing image, so acquire and release
 * calls must pair up. Document hints, zoom changes and ruler changes all end in the same
 * invalidation calls.
 */
#include "shell/CrestollView.h"

#include <cmath>
#include <cstring>

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QTimerEvent>

#include "Libraries/General/ResString.h"
#include "Libraries/General/Units.h"
#include "commands/TabletCt.h"
#include "document/CrestollDoc.h"
#include "document/KPrintInfo.h"
#include "document/Layer.h"
#include "document/PaintContext.h"
#include "document/Preferences.h"
#include "document/SnapGrid.h"
#include "document/TileModel.h"
#include "document/UpdateHints.h"
#include "interchange/ui/KPrintDialog.h"
#include "platform/gdi/ImageDC.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "raster/Selection.h"
#include "raster/SeparationTable.h"
#include "shell/AnimationDialog.h"
#include "shell/ControllerHost.h"
#include "controls/MainWnd.h"
#include "shell/ViewFrame.h"
#include "tools/BaseCt.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"

namespace {

constexpr int kIdsMask = 476;      // "(MASK)"
// A full repaint asked for by the effect and frame commands.
constexpr DWORD kHintRepaintAll = 0x4000;

// Set takes each output row in turn: the x and y coefficients and the offset of x', then the same
// for y'.
Affine2D ToAffine(const CLtGeneral& t)
{
    Affine2D a;
    // The engine names the y coefficient of x' m21; the transform calls it m12.
    a.Set(t.GetM11(), t.GetM12(), float(t.GetDx()), t.GetM21(), t.GetM22(), float(t.GetDy()));
    return a;
}

// Key flags of the message form: MK_LBUTTON 1, MK_RBUTTON 2, MK_SHIFT 4,
// MK_CONTROL 8, MK_MBUTTON 0x10.
enum : UINT { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };

// The virtual-key code tools know for a Qt key (letters and digits map to
// their upper-case characters).
UINT VirtualKey(const QKeyEvent* event)
{
    const int key = event->key();
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return UINT(key);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: break;
    }
    // Function keys are consecutive in both numberings, so the distance from F1 carries over: F5
    // gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return UINT(0x70 + (key - Qt::Key_F1));
    // Keys without an entry above, such as punctuation, keep the code the platform reported.
    return UINT(event->nativeVirtualKey());
}

// The key message's flags word: repeat in the low word, the previous-state
// and transition bits in the high word.
UINT KeyFlags(const QKeyEvent* event, bool down)
{
    // The bits are those of the high word moved down by 16. A first press gives 0, a repeated
    // press 0x4000 and a release 0xC000. The key handlers add 0x2000 themselves when Alt is held.
    UINT flags = 0;
    if (event->isAutoRepeat())
        flags |= 0x4000;
    if (!down)
        flags |= 0xC000;
    return flags;
}

}  // namespace

// The snap grid takes its spacing and colour from the preferences but starts hidden. The
// opaque-paint attributes stop Qt from erasing the background first, which paintEvent can afford
// because it covers the whole exposed area from the backing image. Without mouse tracking, moves
// would arrive just while a button is down, and the cursor and position text would not follow the
// pointer.
CCrestollView::CCrestollView(QWidget* parent) : CKScrollView(parent)
{
    SetScrollBarModes(BAR_WHEN_NEEDED, BAR_WHEN_NEEDED);
    CPreferences* prefs = GetPreferences();
    m_pSnapGrid = std::make_unique<CSnapGrid>();
    m_pSnapGrid->SetSpacing(prefs->GetSnapgridSpacingX(), prefs->GetSnapgridSpacingY());
    m_pSnapGrid->SetColour(prefs->GetSnapgridColour());
    m_pSnapGrid->SetStyle(1);
    m_pSnapGrid->SetShown(FALSE);
    SetDefaultUnit(prefs->GetUnits());
    SetSecondUnit(prefs->GetUnits());
    setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// The preferences and the tool manager hold pointers to this view, so they let go of it before any
// of its parts are destroyed. The client DC draws into m_backing and is dropped here explicitly,
// ahead of the images. The document is left last.
CCrestollView::~CCrestollView()
{
    GetPreferences()->ReleaseView(this);
    ToolManager* tools = GetToolManager();
    tools->ForgetView(this);
    m_controllers.clear();
    m_pClientDC.reset();
    if (CDocument* doc = CView::GetDocument())
        doc->RemoveView(this);
}

// Null when no document is attached or when it is of another class; callers test for this.
CCrestollDoc* CCrestollView::GetDocument() const
{
    return dynamic_cast<CCrestollDoc*>(CView::GetDocument());
}

// ---- lifecycle

void CCrestollView::OnCreate()
{
    // The tile model has to exist before the ruler bar is given it. A repeated call keeps the
    // ruler bar and replaces its tile model, since the assignment below destroys the one it was
    // using. The bar is hidden before it is created, so rulers appear first through ShowRulers.
    SetScreenResolution(96);
    m_pTileModel = std::make_unique<CTileSingle>(GetDocument());
    if (!m_pRulerBar) {
        m_pRulerBar = new CRulerBar(0);
        m_pRulerBar->Show(FALSE);
        m_pRulerBar->Create(viewport(), kRulerBarId);
        m_pRulerBar->SetOwner(this);
    }
    m_pRulerBar->SetTileModel(m_pTileModel.get());
    GetPreferences()->SetView(this);
    StartMarqueeTimer();
}

void CCrestollView::OnInitialUpdate()
{
    // Override cursors form a stack in Qt, so this call needs the matching restore at the end of
    // the method.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ZoomToFitNew();
    // Scrolls move the pixels already drawn where that gives the pixels a
    // full redraw would (ScrollClient decides), and redraw otherwise.
    Invalidate();
    m_bInitialUpdateDone = TRUE;
    if (CCrestollDoc* doc = GetDocument()) {
        // The group is opened and closed around the update, so that whatever the views and items
        // record in response to the hint belongs to one undo group.
        doc->BeginUndoGroup();
        doc->UpdateAllViewsAndItems(kHintOperationDone, nullptr);
        doc->EndUndoGroup();
    }
    QApplication::restoreOverrideCursor();
}

void CCrestollView::OnActivateView(BOOL activate, CCrestollView* activated, CCrestollView* deactivated)
{
    // The unit preference may have changed while the view was inactive, so it is read again on
    // activation. Either view pointer may be null.
    if (activate && activated)
        activated->SetRulerUnits(GetPreferences()->GetUnits());
    NotifyControllersOf(this, 0, nullptr);
    GetToolManager()->ActivateView(activate, activated, deactivated);
    // Playback runs in the active view only.
    for (CCrestollView* view : {activated, deactivated})
        if (CCrestollDoc* doc = view ? view->GetDocument() : nullptr)
            if (doc->IsAnimation() && doc->IsPlaying())
                CAnimationDialog::StopFramesTabTimer();
}

// ---- hints

void CCrestollView::InvalidateDocumentRect(const CRect& docRect, bool updateNow)
{
    // The mapped rectangle is put in order first, because InflateRect would shrink one with
    // swapped edges. The extra pixel on each side covers edge pixels that rounding in the mapping
    // would leave stale.
    CRect r = GetImageToScreen().MapRect(docRect);
    r.NormalizeRect();
    r.InflateRect(1, 1);
    InvalidateRect(r);
    if (updateNow)
        UpdateWindow();
}

// Zero means redraw everything; otherwise the hint is a set of bits and each is tested on its own,
// so one call can carry several. The same hint object is read as a rectangle or as a flag
// depending on the bit, and a wrong or null object simply makes the cast null. Controllers and the
// current tool are told after the view has marked its own areas.
void CCrestollView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    const DWORD bits = DWORD(hint);
    auto* rectObject = dynamic_cast<CDocumentRect*>(hintObject);
    if (bits == 0) {
        Invalidate();
    } else {
        if (bits & kHintPixels) {
            if (rectObject)
                InvalidateDocumentRect(rectObject->m_rect, true);
            else
                Invalidate();
        }
        if (bits & kHintImageSize)
            ZoomToFit(hintObject);
        // The outline is taken down while the old selection is still there to give its bounds. The
        // marquee then stays hidden until the hint that the replacement is done.
        if (bits & kHintSelectionReplacing) {
            m_bMarqueeVisible = FALSE;
            RedrawMarqueeArea();
        }
        if (bits & kHintSelectionReplaced)
            m_bMarqueeVisible = TRUE;
        if (bits & (kHintOutlineChanging | kHintOutlineChanged))
            RedrawMarqueeArea();
        if ((bits & kHintRect) && rectObject)
            InvalidateDocumentRect(rectObject->m_rect, true);
        if (bits & kHintLayerList)
            Invalidate();
        if (bits & kHintOperationDone) {
            // A flag object holding false suppresses the redraw; no object at all counts as true.
            auto* flag = dynamic_cast<CHintBool*>(hintObject);
            if (!flag || flag->m_bValue)
                Invalidate();
        }
        if (bits & kHintRepaintAll)
            Invalidate();
    }
    NotifyControllersOf(sender, hint, hintObject);
    if (CBaseMt* tool = GetToolManager()->GetCurrentTool())
        tool->OnUpdate(sender, hint, hintObject);
    // A change may have marked the document modified, or the mask mode
    // changed.
    UpdateTitle();
}

// Uses the bounds of the selection as it is now. To erase an outline that is about to change, this
// must run before the change, and again after it for the new outline.
void CCrestollView::RedrawMarqueeArea()
{
    CCrestollDoc* doc = GetDocument();
    CSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!selection || selection->IsEmpty())
        return;
    InvalidateDocumentRect(selection->GetBoundsRect(), false);
}

// Stays in force until a kHintSelectionReplaced hint makes the marquee visible again.
void CCrestollView::HideMarquee()
{
    m_bMarqueeVisible = FALSE;
    RedrawMarqueeArea();
}

// ---- painting

void CCrestollView::ImageStore::Fit(QImage& image, QSize size)
{
    // The image is only a window onto the buffer, so equal size is not enough: it must also still
    // point at this store's memory.
    if (image.size() == size && !image.isNull() && image.constBits() == memory.get())
        return;
    // The buffer grows and does not shrink, which spares an allocation for each step of a window
    // resize. With a capacity of 800 by 600, a request for 1000 by 400 raises it to 1000 by 600; a
    // later 700 by 500 fits in that and uses rows of 4000 bytes.
    if (size.width() > capacity.width() || size.height() > capacity.height() || !memory) {
        capacity = size.expandedTo(capacity);
        // No fill: every pixel is drawn before it is shown.
        auto fresh = std::unique_ptr<uchar[]>(new uchar[size_t(capacity.width()) * size_t(capacity.height()) * 4]);
        // The image is pointed at the new buffer before the old one is freed by the move below.
        // QImage does not own memory passed to it this way, so the store must live as long as the
        // image.
        image = QImage(fresh.get(), size.width(), size.height(), capacity.width() * 4, QImage::Format_RGB32);
        memory = std::move(fresh);
        return;
    }
    image = QImage(memory.get(), size.width(), size.height(), capacity.width() * 4, QImage::Format_RGB32);
}

// Keeps both images at the viewport's size, with a minimum of 1 by 1 so that neither is ever null.
// After a size change the old contents no longer line up with the rows, hence everything is marked
// stale in both.
void CCrestollView::EnsureBacking()
{
    const QSize size = viewport()->size().isEmpty() ? QSize(1, 1) : viewport()->size();
    if (m_backing.size() == size && !m_backing.isNull() && m_picture.size() == size)
        return;
    // A DC handed out on the old image must not outlive it.
    m_pClientDC.reset();
    if (m_pSharedDC && m_nDCUseCount == 0)
        m_pSharedDC = nullptr;
    m_backingStore.Fit(m_backing, size);
    m_pictureStore.Fit(m_picture, size);
    m_dirty = QRegion(m_backing.rect());
    m_pictureDirty = m_dirty;
    // If the client DC is in use during the resize, the shared pointer moves to a DC on the new
    // image, and a nested AcquireClientDC gets that one.
    if (m_nDCUseCount > 0) {
        m_pClientDC = std::make_unique<CImageDC>(&m_backing);
        m_pSharedDC = m_pClientDC.get();
    }
}

// Both stale regions are copied and cleared before any drawing, so an invalidation made while
// drawing is kept for the next round instead of being wiped at the end.
void CCrestollView::PaintDirty()
{
    EnsureBacking();
    const QRegion all(m_backing.rect());
    const QRegion dirty = m_dirty & all;
    const QRegion redraw = m_pictureDirty & all;
    m_dirty = QRegion();
    m_pictureDirty = QRegion();
    if (!CanMovePicture()) {
        // No scroll will move this picture: draw straight into the backing
        // image and keep no copy (it is drawn anew when it is needed).
        m_pictureDirty = all;
        if (dirty.isEmpty())
            return;
        CImageDC dc(&m_backing);
        CRgn clip;
        clip.CreateFromRegion(dirty);
        dc.SelectClipRgn(&clip);
        OnDraw(&dc);
        return;
    }
    if (!redraw.isEmpty()) {
        CImageDC dc(&m_picture);
        CRgn clip;
        clip.CreateFromRegion(redraw);
        dc.SelectClipRgn(&clip);
        // With this flag OnDraw leaves out the tool feedback. Feedback drawn into the picture
        // would be carried along by the next scroll.
        m_bPictureOnly = true;
        OnDraw(&dc);
        m_bPictureOnly = false;
    }
    if (dirty.isEmpty())
        return;
    // Fresh pixels from the picture, then the feedback over them.
    const qsizetype stride = m_picture.bytesPerLine();
    const uchar* from = m_picture.constBits();
    // Both images use four bytes a pixel, so a rectangle starting at x = 10 is copied from byte 40
    // of each row.
    for (const QRect& r : dirty) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(m_backing.scanLine(y) + size_t(r.left()) * 4, from + y * stride + size_t(r.left()) * 4,
                        size_t(r.width()) * 4);
    }
    CImageDC dc(&m_backing);
    CRgn clip;
    clip.CreateFromRegion(dirty);
    dc.SelectClipRgn(&clip);
    // While feedback is drawn, the paint's own DC serves as the shared one. A tool that calls
    // AcquireClientDC then gets this clipped DC, and its release takes the count from 2 back to 1,
    // not to 0, so it does not ask for another viewport update from inside a paint.
    CDC* previousShared = m_pSharedDC;
    if (m_nDCUseCount++ == 0)
        m_pSharedDC = &dc;
    DrawToolFeedback(&dc);
    if (--m_nDCUseCount == 0)
        m_pSharedDC = nullptr;
    else
        m_pSharedDC = previousShared;
}

// Counts as a user of the shared DC for the same reason as PaintDirty. If a tool already holds the
// client DC, the shared pointer is left alone and the count returns to what it was.
void CCrestollView::OnDraw(CDC* dc)
{
    CDC* previousShared = m_pSharedDC;
    if (m_nDCUseCount++ == 0)
        m_pSharedDC = dc;
    DrawPicture(dc);
    if (!m_bPictureOnly)
        DrawToolFeedback(dc);
    if (--m_nDCUseCount == 0)
        m_pSharedDC = nullptr;
    else
        m_pSharedDC = previousShared;
}

// Paints from back to front: white, the composite, the snap grid and last the hatch around the
// canvas. Each change of the clip region sits between SaveDC and RestoreDC, so the caller's clip
// is back in force for the next layer.
void CCrestollView::DrawPicture(CDC* dc)
{
    CRect clipBox;
    dc->GetClipBox(&clipBox);
    CCrestollDoc* doc = GetDocument();
    if (doc) {
        // Behind a transparent or partly drawn canvas the window is white;
        // where the composite paints every pixel (the canvas as it maps it)
        // the white would only be painted over.
        const CRect canvas = GetImageToScreen().MapRect(doc->GetCanvasRect());
        CLtGeneral documentToScreen;
        CRect covered;
        // The conditions are tested in order, and documentToScreen is filled in by the last one.
        // If any fails, covered stays empty and the whole canvas gets its white ground.
        const bool paintsAll = doc->GetCurrentLayer() && !doc->IsViewingMask() &&
                               GetScreenToImage().Invert(documentToScreen);
        if (paintsAll) {
            covered = documentToScreen.MapRect(doc->GetCanvasRect());
            covered.NormalizeRect();
            covered.IntersectRect(covered, clipBox);
        }
        const int whiteSaved = dc->SaveDC();
        if (!covered.IsRectEmpty())
            dc->ExcludeClipRect(&covered);
        dc->FillSolidRect(&canvas, 0xFFFFFF);
        dc->RestoreDC(whiteSaved);
        doc->DrawComposite(dc, &clipBox, GetScreenToImage(), true);

        // The clip box is mapped back to image units to limit the grid drawing. One unit is added
        // on each side against rounding, and the result is then cut to the canvas.
        CRect imageRect = GetScreenToImage().MapRect(clipBox);
        imageRect.NormalizeRect();
        imageRect.InflateRect(1, 1);
        imageRect.IntersectRect(imageRect, doc->GetCanvasRect());
        CDrawContext context(GetImageToScreen(), imageRect, dc);
        m_pSnapGrid->Draw(context);

        // The hatch outside the canvas.
        CRect screenCanvas = GetImageToScreen().MapRect(doc->GetCanvasRect());
        screenCanvas.NormalizeRect();
        const int saved = dc->SaveDC();
        // With the canvas taken out of the clip region, a fill of the whole area reaches just the
        // surroundings.
        dc->ExcludeClipRect(&screenCanvas);
        CBrush hatch(HS_DIAGCROSS, kHatchColour);
        dc->SetBkColor(0xFFFFFF);
        dc->SetBkMode(OPAQUE);
        CRect all(0, 0, clipBox.right, clipBox.bottom);
        dc->FillRect(&all, &hatch);
        dc->RestoreDC(saved);
    } else {
        CBrush hatch(HS_DIAGCROSS, kHatchColour);
        dc->FillRect(&clipBox, &hatch);
    }
}

void CCrestollView::DrawToolFeedback(CDC* dc)
{
    // Tools draw their feedback on the active view: only its repaint
    // carries it.
    ToolManager* tools = GetToolManager();
    if (tools->GetHideCount() == 0 && CBaseCt::GetActiveView() == this) {
        if (CBaseMt* tool = tools->GetCurrentTool())
            tool->DrawFeedback(dc);
    }
}

// Uncovering the window without a change in content costs only the copy, since PaintDirty then
// finds nothing stale.
void CCrestollView::paintEvent(QPaintEvent* event)
{
    PaintDirty();
    QPainter painter(viewport());
    painter.drawImage(event->rect(), m_backing, event->rect());
}

void CCrestollView::resizeEvent(QResizeEvent* event)
{
    CKScrollView::resizeEvent(event);
    EnsureBacking();
    if (m_pRulerBar)
        m_pRulerBar->Layout();
}

// Nested calls share one DC; the first creates it. The DC belongs to the view, and what is drawn
// goes into the backing image, reaching the screen after the last release. Each call needs its own
// ReleaseClientDC.
CDC* CCrestollView::AcquireClientDC()
{
    if (m_nDCUseCount++ == 0) {
        EnsureBacking();
        m_pClientDC = std::make_unique<CImageDC>(&m_backing);
        m_pSharedDC = m_pClientDC.get();
    }
    return m_pSharedDC;
}

// A release without a matching acquire is ignored, and so is the argument. The drawn area is not
// marked stale, so the pixels stay until that part of the view is next invalidated.
void CCrestollView::ReleaseClientDC(CDC*)
{
    if (m_nDCUseCount <= 0)
        return;
    if (--m_nDCUseCount == 0) {
        m_pSharedDC = nullptr;
        m_pClientDC.reset();
        // Show what was drawn; nothing needs redrawing.
        viewport()->update();
    }
}

void CCrestollView::InvalidateClient() { Invalidate(); }

// Tells whether a scrolled copy of the picture would equal a fresh drawing. PaintDirty and
// ScrollClient both rely on it, so anything new that DrawPicture paints at fixed screen positions
// needs a condition here.
bool CCrestollView::CanMovePicture() const
{
    CCrestollDoc* doc = GetDocument();
    if (!doc || doc->IsAnimation() || doc->IsViewingMask() || m_pSnapGrid->IsShown() || doc->GetLayerCount() == 0)
        return false;
    // Moved hatch or checkerboard would leave their device-pixel grid: the
    // canvas must fill the view and an opaque layer cover the canvas.
    CRect canvas = GetImageToScreen().MapRect(doc->GetCanvasRect());
    canvas.NormalizeRect();
    const QRect view = m_picture.rect();
    // QRect edges are inclusive and CRect's right and bottom are not. For a view 800 wide, right()
    // is 799 and the canvas must reach at least 800.
    if (canvas.left > view.left() || canvas.top > view.top() || canvas.right <= view.right() ||
        canvas.bottom <= view.bottom())
        return false;
    // Index 0 is the lowest layer. Only the first visible one is examined: if it is opaque,
    // unmasked, in blend mode 0 and covers the canvas, nothing transparent can show through from
    // below.
    const CLayer* bottom = nullptr;
    for (int i = 0; i < doc->GetLayerCount() && !bottom; ++i)
        if (doc->GetLayer(i)->IsVisible())
            bottom = doc->GetLayer(i);
    CRect covered;
    if (!bottom || bottom->IsTransparent() || bottom->GetOpacity() != 100 || bottom->GetBlendMode() != 0 ||
        (bottom->IsMaskEnabled() && bottom->GetMask()) ||
        !covered.IntersectRect(bottom->GetRect(false), doc->GetCanvasRect()) || covered != doc->GetCanvasRect())
        return false;
    // Samples of a whole-number scale keep their place relative to the
    // pixels when the picture moves by whole image units.
    const CLtGeneral& t = GetScreenToImage();
    // Accepts whole scales and their reciprocals: 3 passes, 0.5 passes because its reciprocal is
    // 2, and 0.4 fails because its reciprocal is 2.5. Rotation or shear fails through the two
    // cross terms.
    const auto whole = [](double v) { return v > 0 && (v == std::floor(v) || 1.0 / v == std::floor(1.0 / v)); };
    return t.GetM12() == 0 && t.GetM21() == 0 && whole(t.GetM11()) && whole(t.GetM22());
}

// Positive dx moves the picture to the right and positive dy moves it down. A move by the full
// width or height leaves nothing to keep, so that case redraws everything.
void CCrestollView::ScrollClient(int dx, int dy)
{
    EnsureBacking();
    const QRect all = m_picture.rect();
    m_bPictureMoved = false;
    if (!CanMovePicture() || std::abs(dx) >= all.width() || std::abs(dy) >= all.height()) {
        Invalidate();
        return;
    }
    // The picture's rows move in place; only the strips they leave are
    // drawn anew, the backing image is rebuilt over all of it.
    const qsizetype stride = m_picture.bytesPerLine();
    uchar* bits = m_picture.bits();
    const int width = all.width() - std::abs(dx);
    // For dx = -30 each row is read from pixel 30 and written from pixel 0, and the last 30 pixels
    // are left to be redrawn. The ranges overlap within a row when dy is 0, hence memmove.
    const int fromX = dx < 0 ? -dx : 0, toX = dx > 0 ? dx : 0;
    const auto moveRow = [&](int y) {
        std::memmove(bits + (y + dy) * stride + size_t(toX) * 4, bits + y * stride + size_t(fromX) * 4,
                     size_t(width) * 4);
    };
    // The order of rows keeps a source row from being overwritten before it is read. Moving down
    // by 100 in a view 600 high starts with row 499 going to 599 and works upwards; moving up
    // starts at the top.
    if (dy > 0)
        for (int y = all.height() - 1 - dy; y >= 0; --y)
            moveRow(y);
    else
        for (int y = -dy; y < all.height(); ++y)
            moveRow(y);
    // Parts that were already stale move with the picture and remain stale; the strips uncovered
    // by the move are added to them.
    m_pictureDirty = (m_pictureDirty.translated(dx, dy) & QRegion(all)) + (QRegion(all) - QRegion(all.translated(dx, dy)));
    m_dirty = QRegion(all);
    // Read once by OnZoomChanged, which would otherwise invalidate everything and undo the saving.
    m_bPictureMoved = true;
    viewport()->update();
}

// Draws nothing itself. Marks both images stale and asks for a paint event, so several calls
// before that event lead to one redraw.
void CCrestollView::Invalidate()
{
    m_dirty = QRegion(viewport()->rect());
    m_pictureDirty = m_dirty;
    viewport()->update();
}

void CCrestollView::InvalidateRect(const CRect& rect)
{
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    m_dirty += r;
    m_pictureDirty += r;
    viewport()->update(r);
}

void CCrestollView::UpdateWindow()
{
    if (m_dirty.isEmpty())
        return;
    // PaintDirty empties m_dirty, so the region is kept here for the viewport update. The drawing
    // into the images happens now; the copy to the screen follows with the paint event.
    const QRegion area = m_dirty;
    PaintDirty();
    viewport()->update(area);
}

void CCrestollView::InvalidateCanvas()
{
    if (CCrestollDoc* doc = GetDocument())
        InvalidateDocumentRect(doc->GetCanvasRect(), false);
}

void CCrestollView::GetRulerMargins(CRect* margins) const
{
    const int room = AreRulersShown() ? CRuler::kThickness : 0;
    *margins = CRect(room, room, 0, 0);
}

void CCrestollView::ShowRulers(BOOL show)
{
    // Both sides are reduced to bool because BOOL is an integer, and two different non-zero values
    // mean the same state.
    if (!m_pRulerBar || bool(show) == bool(m_pRulerBar->IsShown()))
        return;
    m_pRulerBar->Show(show);
    RefreshRulers();
}

BOOL CCrestollView::AreRulersShown() const { return m_pRulerBar && m_pRulerBar->IsShown(); }

void CCrestollView::RefreshRulers()
{
    if (!m_pRulerBar)
        return;
    // The order matters: the new layout fixes the margins, RecalcLayout moves the image
    // accordingly, and only then are the transforms right for the ruler bar.
    m_pRulerBar->Layout();
    // The margins changed: the image moves over and the transforms follow.
    RecalcLayout();
    m_pRulerBar->SetTransforms(GetImageToScreen(), GetScreenToImage());
    Invalidate();
}

void CCrestollView::OnZoomChanged()
{
    if (m_pRulerBar)
        m_pRulerBar->SetTransforms(GetImageToScreen(), GetScreenToImage());
    NotifyControllersOf(this, kHintZoomChanged, nullptr);
    // After a scroll that moved the picture only the strips it uncovered
    // need drawing; they are marked already.
    if (m_bPictureMoved)
        m_bPictureMoved = false;
    else
        Invalidate();
    UpdateTitle();
}

// ---- zoom to fit

namespace {

// The area a document window may take: the MDI area of the main frame
// (maximised windows fill it) or, without one, the view's own parent.
CSize FitReference(const QWidget* view)
{
    if (TUIMDIFrameWnd* frame = AfxGetMainWnd()) {
        const QSize s = frame->GetMDIClient()->viewport()->size();
        return CSize(s.width(), s.height());
    }
    const QWidget* parent = view->parentWidget() ? view->parentWidget() : view;
    return CSize(parent->width(), parent->height());
}

QMdiSubWindow* ChildFrameOf(const QWidget* view)
{
    for (QWidget* w = view->parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
    return nullptr;
}

}  // namespace

// Zooms are in thousandths, so the search starts at 1000 for 1:1, or at the present zoom when the
// hint object is a true flag.
void CCrestollView::ZoomToFit(CObject* hintObject)
{
    CCrestollDoc* doc = GetDocument();
    if (!doc)
        return;
    SetZoomLimitsForImage(1, 20000, 1000, doc->GetWidth(), doc->GetHeight());
    int start = 1000;
    if (auto* flag = dynamic_cast<CHintBool*>(hintObject); flag && flag->m_bValue)
        start = ScaleToView(1000);
    int zoom = 0;
    CSize shown;
    // An empty document or a window with no room keeps the zoom it has.
    const bool fits = ComputeFitZoom(doc->GetSize(), FitReference(this), start, &zoom, &shown);
    QMdiSubWindow* child = ChildFrameOf(this);
    if (fits && child && !child->isMaximized()) {
        // The difference between window and viewport is the room taken by borders and bars. With a
        // window of 520 by 430 around a viewport of 500 by 400, an image shown at 300 by 200 gets
        // a window of 320 by 230.
        const QSize extra = child->size() - viewport()->size();
        child->resize(shown.cx + extra.width(), shown.cy + extra.height());
    }
    SetImageRect(doc->GetCanvasRect());
    SetRulerUnits(GetPreferences()->GetUnits());
    if (fits)
        SetZoom(zoom, 1000);
    Invalidate();
}

void CCrestollView::ZoomToFitNew() { ZoomToFit(nullptr); }

// ---- marquee and timers

void CCrestollView::StartMarqueeTimer() { SetToolTimer(kMarqueeTimer, kMarqueePeriod); }
void CCrestollView::StopMarqueeTimer() { KillToolTimer(kMarqueeTimer); }

// The old timer is stopped first. Overwriting its entry alone would leave it running in Qt with no
// id left to stop it by.
void CCrestollView::SetToolTimer(int id, int ms)
{
    KillToolTimer(id);
    m_timers[id] = startTimer(ms);
}

void CCrestollView::KillToolTimer(int id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    killTimer(it->second);
    m_timers.erase(it);
}

void CCrestollView::timerEvent(QTimerEvent* event)
{
    int id = -1;
    // Qt hands out its own timer numbers, so the event is traced back to the tool's id. Since -1
    // stands for not found, ids given to SetToolTimer must not be negative.
    for (const auto& [own, qt] : m_timers)
        if (qt == event->timerId())
            id = own;
    if (id < 0) {
        CKScrollView::timerEvent(event);
        return;
    }
    if (id == kAirbrushTimer) {
        // The spray timer belongs to the current tool.
        GetToolManager()->OnTimer(UINT(id));
        return;
    }
    // Just notes that a step is due; UpdateMarquee draws it. Ticks that pile up in between
    // therefore cost one drawing.
    m_bMarqueeDue = TRUE;
}

// Draws the outline directly into the backing image, without redrawing the document. The due flag
// is cleared even when nothing could be drawn, so a hidden or empty selection waits for the next
// tick.
void CCrestollView::UpdateMarquee()
{
    if (!m_bMarqueeDue)
        return;
    CCrestollDoc* doc = GetDocument();
    CSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (selection && !selection->IsEmpty() && m_bMarqueeVisible && isVisible()) {
        CDC* dc = AcquireClientDC();
        selection->DrawOutline(dc, 0x000000, 0xFFFFFF, ToAffine(GetScreenToImage()), ToAffine(GetImageToScreen()));
        ReleaseClientDC(dc);
    }
    m_bMarqueeDue = FALSE;
}

// ---- cursor, status, units

void CCrestollView::RefreshCursorAndStatus(int bits)
{
    // Bit 1 refreshes the cursor and bit 2 the position text, so 3 does both.
    ToolManager* tools = GetToolManager();
    if (bits & 1) {
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        CRect canvas = GetCanvasScreenRect();
        if (CCrestollDoc* doc = GetDocument()) {
            CRect image = GetImageToScreen().MapRect(doc->GetCanvasRect());
            image.NormalizeRect();
            // The tool's cursor is meant for the visible part of the canvas. While the viewport
            // has grabbed the mouse it is also kept outside, so that a drag does not change its
            // look at the canvas edge.
            canvas.IntersectRect(canvas, image);
        }
        if (viewport()->hasMouseTracking() && (QWidget::mouseGrabber() == viewport() ||
                                                canvas.PtInRect(CPoint(pos.x(), pos.y())))) {
            QCursor cursor(Qt::ArrowCursor);
            if (tools->GetCursor(&cursor))
                viewport()->setCursor(cursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    if (bits & 2) {
        CBaseMt* tool = tools->GetCurrentTool();
        CString text;
        if (tool && tool->GetPositionText(text))
            if (TUIMDIFrameWnd* frame = AfxGetMainWnd())
                frame->SetMessageText(QString::fromUtf8(text.GetString()));
    }
}

void CCrestollView::SetRulerUnits(int unit)
{
    SetScreenResolution(96);
    CPreferences* prefs = GetPreferences();
    CCrestollDoc* doc = GetDocument();
    // Positions and sizes are image pixels: the reference resolution says
    // how many of them make an inch in the unit shown.
    if (unit == kUnitPixels || !doc) {
        SetBaseResolution(96.0);
        m_pSnapGrid->SetSpacing(float(int(prefs->GetSnapgridSpacingX())), float(int(prefs->GetSnapgridSpacingY())));
    } else {
        // The preference is a length in the unit, and the grid needs whole image pixels. At
        // resolution 300 with a factor of 2.54, a spacing of 0.5 gives 300 * 0.5 / 2.54 = 59.06,
        // cut to 59. A resolution or factor that is not positive leaves the earlier value in
        // place.
        const double factor = GetUnitFactor(unit);
        const double res = doc->GetResolution();
        if (res > 0)
            SetBaseResolution(res);
        if (factor > 0)
            m_pSnapGrid->SetSpacing(float(int(res * prefs->GetSnapgridSpacingX() / factor)),
                                    float(int(res * prefs->GetSnapgridSpacingY() / factor)));
    }
    SetDefaultUnit(unit);
    SetSecondUnit(unit);
    if (m_pRulerBar) {
        m_pRulerBar->SetUnits(unit, unit);
        // Pixels are the screen's: 96 of them an inch, as the base above.
        m_pRulerBar->SetResolution(unit == kUnitPixels || !doc ? 96 : doc->GetResolution());
    }
}

// ---- caption

CString CCrestollView::FormatZoomText(int zoom)
{
    // The zoom is in thousandths and both divisions drop the remainder: 2500 gives [2:1] and 333
    // gives [1:3]. Zero or less gives an empty text.
    if (zoom <= 0)
        return CString();
    char text[32];
    if (zoom >= 1000)
        std::snprintf(text, sizeof text, " [%d:1]", zoom / 1000);
    else
        std::snprintf(text, sizeof text, " [1:%d]", 1000 / zoom);
    return CString(text);
}

// The window number is not stored anywhere here; it is recovered from the present caption. With
// the title Art and the caption "Art:2 [1:1]", the tail is ":2 [1:1]" and the part before the
// space, ":2", is kept. A caption that does not begin with the title yields no number.
CString CCrestollView::BuildCaption(const CString& current, const CString& title, int zoom, bool editingMask)
{
    std::string number;
    const std::string cur = current.GetString();
    const std::string ttl = title.GetString();
    if (cur.size() > ttl.size() && cur.compare(0, ttl.size(), ttl) == 0) {
        const std::string tail = cur.substr(ttl.size());
        if (!tail.empty() && tail[0] == ':')
            number = tail.substr(0, tail.find(' '));
    }
    std::string caption = ttl + number + FormatZoomText(zoom).GetString();
    if (editingMask)
        caption += CResString(kIdsMask).GetText();
    return CString(caption.c_str());
}

// The caption to take the number from can be passed in; null means the window's present one. Does
// nothing until the view has both a document and a child window.
void CCrestollView::UpdateTitle(const QString* currentCaption)
{
    CCrestollDoc* doc = GetDocument();
    QMdiSubWindow* child = ChildFrameOf(this);
    if (!doc || !child)
        return;
    QString current = currentCaption ? *currentCaption : child->windowTitle();
    // The mark is no part of the window number.
    if (current.endsWith(QLatin1Char('*')) && current.size() > QString::fromUtf8(doc->GetTitle().GetString()).size())
        current.chop(1);
    const bool modified = doc->IsModified();
    const CString caption =
        BuildCaption(CString(current.toUtf8().constData()), doc->GetTitle(), ScaleToView(1000), doc->IsEditingMask());
    // The desktop's mark for unsaved changes. A caption set only when its
    // text changes, and never from a paint, cannot start a round of
    // repaints and caption changes.
    const QString text = QString::fromUtf8(caption.GetString()) + (modified ? "*" : "");
    if (child->windowTitle() != text)
        child->setWindowTitle(text);
}

// ---- input

UINT CCrestollView::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    UINT flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= MK_CONTROL;
    return flags;
}

// A false result would make mouseMoveEvent drop the move before the tool sees it.
bool CCrestollView::CoalesceMouseMoves(UINT) { return true; }

void CCrestollView::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Qt's button set already includes the button being pressed, whereas on a release it no longer
    // holds the one let go. The handlers therefore pick the tool call by button(), not by these
    // flags.
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    ToolManager* tools = GetToolManager();
    tools->SetMouseView(this);
    if (event->button() == Qt::LeftButton)
        tools->OnLButtonDown(flags, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        tools->OnRButtonDown(flags, p.x(), p.y());
}

void CCrestollView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton)
        GetToolManager()->OnLButtonUp(flags, p.x(), p.y());
    else if (event->button() == Qt::RightButton)
        GetToolManager()->OnRButtonUp(flags, p.x(), p.y());
}

// Qt sends this in place of the second press, so the tool gets OnLButtonDblClk there and no second
// OnLButtonDown.
void CCrestollView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        GetToolManager()->OnLButtonDblClk(MouseFlags(event->buttons(), event->modifiers()), p.x(), p.y());
}

void CCrestollView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const UINT flags = MouseFlags(event->buttons(), event->modifiers());
    if (!CoalesceMouseMoves(flags))
        return;
    ToolManager* tools = GetToolManager();
    tools->SetMouseView(this);
    // The tool handles the move before the status is refreshed, so the position text reflects the
    // new point.
    tools->OnMouseMove(flags, p.x(), p.y());
    RefreshCursorAndStatus(3);
    if (m_pRulerBar && m_pRulerBar->IsShown())
        m_pRulerBar->TrackCursor(event->globalPosition().toPoint());
}

// Qt asks with this event before it runs a shortcut. Accepting it makes the key arrive as an
// ordinary key press, which lets a tool use a letter that is also a shortcut. Combinations with
// Ctrl or Alt are left to the shortcuts.
bool CCrestollView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        CBaseMt* tool = GetToolManager()->GetCurrentTool();
        if (tool && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && tool->TakesKey(VirtualKey(key))) {
            event->accept();
            return true;
        }
    }
    return CKScrollView::event(event);
}

void CCrestollView::keyPressEvent(QKeyEvent* event)
{
    ToolManager* tools = GetToolManager();
    const UINT key = VirtualKey(event);
    const UINT flags = KeyFlags(event, true);
    // With Alt held, the base class sees the key only if the tool manager declines it. Other keys
    // go to both.
    if (event->modifiers() & Qt::AltModifier) {
        if (!tools->OnSysKeyDown(key, 1, flags | 0x2000))
            CKScrollView::keyPressEvent(event);
        return;
    }
    // The key comes first and the character after it, and only for printable text; Backspace or an
    // arrow key gives no OnChar.
    tools->OnKeyDown(key, 1, flags);
    if (!event->text().isEmpty() && event->text()[0].isPrint())
        tools->OnChar(event->text()[0].unicode(), 1, flags);
    CKScrollView::keyPressEvent(event);
}

void CCrestollView::keyReleaseEvent(QKeyEvent* event)
{
    ToolManager* tools = GetToolManager();
    const UINT key = VirtualKey(event);
    const UINT flags = KeyFlags(event, false);
    if (event->modifiers() & Qt::AltModifier) {
        if (!tools->OnSysKeyUp(key, 1, flags | 0x2000))
            CKScrollView::keyReleaseEvent(event);
        return;
    }
    tools->OnKeyUp(key, 1, flags);
    CKScrollView::keyReleaseEvent(event);
}

bool CCrestollView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverMove:
        RefreshCursorAndStatus(1);
        break;
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        // The pen's pressure and end go to the tool manager first; left
        // unaccepted, the event comes back as the mouse event the tool
        // paints with.
        auto* tablet = static_cast<QTabletEvent*>(event);
        // The packet lives on the stack and is passed by address, so a receiver must copy what it
        // wants to keep.
        TabletPacket packet = CTabletCt::MakePacket(*tablet);
        if (event->type() == QEvent::TabletRelease)
            packet.pressure = 0;
        SendMessageTo(AfxGetMainWnd(), CTabletCt::WT_PACKET, 0, LPARAM(&packet));
        event->ignore();
        return false;
    }
    default:
        break;
    }
    return CKScrollView::viewportEvent(event);
}

void CCrestollView::focusInEvent(QFocusEvent* event) { CKScrollView::focusInEvent(event); }

// ---- the active view

CCrestollView* GetActiveView()
{
    // Null when there is no main frame, no active child window, or a child that holds some other
    // kind of view. A child that is not a CViewFrame is asked for its inner widget directly.
    TUIMDIFrameWnd* frame = AfxGetMainWnd();
    if (!frame)
        return nullptr;
    QMdiSubWindow* child = frame->MDIGetActive();
    if (!child)
        return nullptr;
    if (auto* viewFrame = dynamic_cast<CViewFrame*>(child))
        return dynamic_cast<CCrestollView*>(viewFrame->GetActiveView());
    return dynamic_cast<CCrestollView*>(child->widget());
}
