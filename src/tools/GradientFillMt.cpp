/*
 * Turns one drag into a gradient fill of the current layer. Hovering records in the drag mode
 * whether painting is refused, and both the start of a drag and the cursor go by that mode. During
 * the drag the line's two ends are kept in image pixels and drawn as XOR feedback on the active
 * view. Releasing the button builds a colour gradient and a matching opacity gradient from the
 * line and paints them inside one undo group. The fill settings are read from and written to a
 * registry section through the preferences.
 */
#include "tools/GradientFillMt.h"

#include <QCursor>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "raster/FillGradient.h"
#include "raster/RefColour.h"
#include "raster/TransGradient.h"
#include "tools/DragConstraint.h"
#include "tools/PaintRefusal.h"
#include "tools/PaintSession.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CGradientFillMt, CBaseMt)

CGradientFillMt::CGradientFillMt() : CBaseMt(ID_TOOL_GRADIENTFILL)
{
    // The preferences are handed this object's address, so the destructor has to unregister it
    // before the object goes away.
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CGradientFillMt::~CGradientFillMt()
{
    GetPreferences()->UnregisterConfigurable(this);
}

const char* CGradientFillMt::GetSectionName() const
{
    return "Preferences\\GradientFill";
}

void CGradientFillMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    // Hand-edited values the tool has no meaning for fall back to the default.
    m_nFillType = int(key->ReadDwordDefault(section, "FillType", 0));
    if (m_nFillType < FILL_LINEAR || m_nFillType > FILL_SQUARE)
        m_nFillType = FILL_LINEAR;
    m_nBlendMode = int(key->ReadDwordDefault(section, "BlendMode", 0));
    if (m_nBlendMode < 0 || m_nBlendMode > kMaxBlendMode)
        m_nBlendMode = 0;
    // Opacities are clamped, not reset: a stored 150 becomes 100. The conversion to int comes
    // first, so 0xFFFFFFFF turns into -1 and ends as 0.
    m_nStartOpacity = std::clamp(int(key->ReadDwordDefault(section, "StartOpacity", 100)), 0, 100);
    m_nEndOpacity = std::clamp(int(key->ReadDwordDefault(section, "EndOpacity", 100)), 0, 100);
}

void CGradientFillMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "FillType", DWORD(m_nFillType));
        key->WriteDword(section, "BlendMode", DWORD(m_nBlendMode));
        key->WriteDword(section, "StartOpacity", DWORD(m_nStartOpacity));
        key->WriteDword(section, "EndOpacity", DWORD(m_nEndOpacity));
    }
}

void CGradientFillMt::OnHover(UINT flags, int x, int y)
{
    // A refusal stays in m_nDragMode, where BeginDrag and GetToolCursor look for it. The base
    // hover runs only when there is none, so it cannot overwrite a refusal.
    m_nDragMode = PaintRefusal::ModeFor(GetActiveDocument(), false);
    if (m_nDragMode == PaintRefusal::kNone)
        CBaseMt::OnHover(flags, x, y);
}

void CGradientFillMt::BeginDrag(UINT flags, int x, int y)
{
    if (PaintRefusal::IsRefused(m_nDragMode))
        return;
    BeginDragWithMode(MODE_DRAG_LINE, flags, x, y);
}

void CGradientFillMt::OnDragStart()
{
    m_ptStart = ClientToImage(m_ptDragStart);
    // The reference arm runs horizontally from the start point, and 1500 is the 15-degree step in
    // hundredths of a degree.
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->SetAngle(CPoint(m_ptStart.x + 1000, m_ptStart.y), m_ptStart, 0, 1500);
}

void CGradientFillMt::OnDragUpdate(UINT keyFlags)
{
    m_ptEnd = ClientToImage(m_ptCurrent);
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->ConstrainAngle(m_ptEnd, m_nAngle, keyFlags);
}

void CGradientFillMt::OnAfterDrag()
{
    // Drops the angle set up in OnDragStart, so that it does not carry over once this drag is
    // finished.
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->Reset();
}

void CGradientFillMt::ToggleFeedback()
{
    if (!m_bDragging || m_nDragMode != MODE_DRAG_LINE)
        return;
    CToolViewSite* site = GetActiveSite();
    if (!site)
        return;
    // The ends are converted from image pixels at every drawing. XOR erases only what it redraws
    // exactly, so the points must not change between a drawing and its erasure.
    const CPoint a = site->ImageToClient(m_ptStart);
    const CPoint b = site->ImageToClient(m_ptEnd);
    if (a == b)
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    dc->MoveTo(a.x, a.y);
    dc->LineTo(b.x, b.y);
}

void CGradientFillMt::DrawFeedback(CDC*)
{
    ToggleFeedback();
}

BOOL CGradientFillMt::GetToolCursor(QCursor* cursor)
{
    if (PaintRefusal::IsRefused(m_nDragMode))
        return LoadToolCursor(IDC_TOOL_REFUSED, cursor) ? TRUE : FALSE;
    return LoadToolCursor(IDC_TOOL_GRADIENT, cursor) ? TRUE : FALSE;
}

BOOL CGradientFillMt::GetPositionText(CString& text)
{
    if (m_nDragMode != MODE_DRAG_LINE || !m_bDragging)
        return CBaseMt::GetPositionText(text);
    const double dx = m_ptCurrent.x - m_ptDragStart.x;
    const double dy = m_ptCurrent.y - m_ptDragStart.y;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "Gradient Fill: Pos(%dpix,%dpix), Length %dpix, Angle %f", int(m_ptStart.x),
                  int(m_ptStart.y), int(std::sqrt(dx * dx + dy * dy)), double(uint16_t(m_nAngle)) * 0.01);
    text = buffer;
    return TRUE;
}

void CGradientFillMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    if (!layer || m_nDragMode != MODE_DRAG_LINE)
        return;
    // A line with no length has no direction: nothing to fill, no step.
    if (m_ptEnd == m_ptStart)
        return;
    const CPoint s = m_ptStart;
    const CPoint e = m_ptEnd;
    // The end point turned by 90 degrees about the start, which gives the square gradient a second
    // axis as long as the first. With s = (10,10) and e = (30,15) it is (10-5, 10+20) = (5,30).
    const CPoint third(s.x - (e.y - s.y), s.y + (e.x - s.x));

    std::unique_ptr<WinRXFillGradient> fill;
    std::unique_ptr<WinRXTransGradient> trans;
    // Each case gives the colour and the opacity gradient the same points, so that both run along
    // the same line. The default case is the linear fill and also takes values outside the enum,
    // which SetFillType does not reject.
    switch (m_nFillType) {
    case FILL_RADIAL: {
        auto f = std::make_unique<WinRXFillRadial>();
        f->SetPoints(s.x, s.y, e.x, e.y);
        auto t = std::make_unique<WinRXTransRadial>();
        t->SetPoints(s.x, s.y, e.x, e.y);
        fill = std::move(f);
        trans = std::move(t);
        break;
    }
    case FILL_CONICAL: {
        auto f = std::make_unique<WinRXFillConical>();
        f->SetPoints(s.x, s.y, e.x, e.y);
        auto t = std::make_unique<WinRXTransConical>();
        t->SetPoints(s.x, s.y, e.x, e.y);
        fill = std::move(f);
        trans = std::move(t);
        break;
    }
    case FILL_SQUARE: {
        auto f = std::make_unique<WinRXFillSquare>();
        f->SetPoints(s.x, s.y, e.x, e.y, third.x, third.y);
        auto t = std::make_unique<WinRXTransSquare>();
        t->SetPoints(s.x, s.y, e.x, e.y, third.x, third.y);
        fill = std::move(f);
        trans = std::move(t);
        break;
    }
    default: {
        auto f = std::make_unique<WinRXFillLinear>();
        f->SetPoints(s.x, s.y, e.x, e.y);
        auto t = std::make_unique<WinRXTransLinear>();
        t->SetPoints(s.x, s.y, e.x, e.y);
        fill = std::move(f);
        trans = std::move(t);
        break;
    }
    }
    const CRefColour fore(GetPreferences()->GetForeColour(), CString());
    const CRefColour back(GetPreferences()->GetBackColour(), CString());
    fill->RemoveStops();
    fill->SetColourStop(&fore, 0);
    fill->SetColourStop(&back, 100);
    // Percent becomes a level from 0 to 255, rounded down: 50 gives 12750 / 100 = 127, and 100
    // gives 255.
    trans->startLevel = m_nStartOpacity * 255 / 100;
    trans->endLevel = m_nEndOpacity * 255 / 100;

    CSelection* selection = doc->GetSelection();
    // A selection that is not empty narrows the filled polygon to its bounding rectangle;
    // otherwise the polygon is the whole canvas.
    const CRect area = selection && !selection->IsEmpty() ? selection->GetBoundsRect() : doc->GetCanvasRect();

    doc->BeginUndoGroup();
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    // The before state has to be taken ahead of the paint session, while the layer still holds its
    // old pixels.
    if (diff)
        diff->RecordBefore(layer);
    {
        // The block ends the paint session before the views are updated, the effects rendered and
        // the after state recorded.
        PaintSession paint(doc, layer, fill.get(), trans.get(), m_nBlendMode);
        if (paint) {
            paint->SetOversampling(8);
            const CRect canvas = doc->GetCanvasRect();
            const RasterRect clip{canvas.left, canvas.top, canvas.right, canvas.bottom};
            paint->SetClipRect(&clip);
            const RasterPoint corners[4] = {
                {area.left, area.top}, {area.right, area.top}, {area.right, area.bottom}, {area.left, area.bottom}};
            paint->FillPolygon(corners, 4);
        }
    }
    CRect changed = area;
    changed.InflateRect(1, 1);
    CDocumentRect rectHint(changed);
    doc->UpdateAllViewsAndItems(kHintRect, &rectHint);
    CDocumentLayer hint(layer->GetId());
    if (layer->GetEffectCount() > 0) {
        layer->RenderEffects();
        hint.m_bRedraw = 1;
    }
    if (diff) {
        // diff points into the object that event owns, so the after state is recorded before event
        // is moved into the undo record.
        diff->RecordAfter(layer);
        doc->AddUndoRecord(std::move(event), "Gradient Fill");
    }
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
}
