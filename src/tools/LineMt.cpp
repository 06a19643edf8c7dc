/*
 * A drag turns into a four-cornered polygon filled on the current layer. Hovering stores a refusal
 * in m_nDragMode, which BeginDrag checks before it enters MODE_DRAG_LINE; the drag then keeps both
 * ends in image pixels, and ToggleFeedback shows them as an XOR outline. The layer is not touched
 * until OnDragEnd, which takes the corners from LineCorners, fills them through a paint session
 * and records the change for undo. The option values used there are loaded from and saved to the
 * registry.
 */
#include "tools/LineMt.h"

#include <QCursor>

#include <algorithm>
#include <cmath>
#include <memory>

#include "Libraries/General/RegistryKey.h"
#include "Libraries/General/Units.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/Document.h"
#include "raster/Fill.h"
#include "raster/RefColour.h"
#include "raster/Trans.h"
#include "tools/DragConstraint.h"
#include "tools/PaintRefusal.h"
#include "tools/PaintSession.h"
#include "tools/ToolCursor.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CLineMt, CBaseMt)

namespace {
constexpr int kAngleUnit = 8;
}  // namespace

CLineMt::CLineMt() : CBaseMt(ID_TOOL_LINE)
{
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

// Pairs with the registration in the constructor, which hands out this pointer; the preferences
// must not keep it once the tool is gone.
CLineMt::~CLineMt()
{
    GetPreferences()->UnregisterConfigurable(this);
}

const char* CLineMt::GetSectionName() const
{
    return "Preferences\\Line";
}

// Stored values may be out of range. An unknown blend mode falls back to 0, while opacity and
// weight go to the nearest limit, so a stored weight of 5000 loads as 1000. Without a key the
// members keep their present values.
void CLineMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    m_nBlendMode = int(key->ReadDwordDefault(section, "BlendMode", 0));
    if (m_nBlendMode < 0 || m_nBlendMode > kMaxBlendMode)
        m_nBlendMode = 0;
    m_nOpacity = std::clamp(int(key->ReadDwordDefault(section, "Opacity", 100)), 0, 100);
    m_nWeight = std::clamp(int(key->ReadDwordDefault(section, "Weight", 10)), 1, kMaxWeight);
    m_bAntiAliased = key->ReadDwordDefault(section, "Anti-Aliased", 1) != 0;
}

void CLineMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "BlendMode", DWORD(m_nBlendMode));
        key->WriteDword(section, "Opacity", DWORD(m_nOpacity));
        key->WriteDword(section, "Weight", DWORD(m_nWeight));
        key->WriteDword(section, "Anti-Aliased", m_bAntiAliased ? 1 : 0);
    }
}

bool CLineMt::LineCorners(CPoint start, CPoint end, int weight, POINT (&c)[4])
{
    // Equal ends would give a length of 0 and a division by zero below.
    if (start == end)
        return false;
    const double sx = double(start.x) * kOversampling, sy = double(start.y) * kOversampling;
    const double ex = double(end.x) * kOversampling, ey = double(end.y) * kOversampling;
    const double length = std::sqrt((ex - sx) * (ex - sx) + (ey - sy) * (ey - sy));
    const double w = double(weight) * kOversampling - 1;
    // (sy - ey, ex - sx) is the line's direction turned by a right angle, scaled here to half of
    // w. From (0,0) to (10,0) with weight 10, length is 80 and w is 79, so nx is 0 and ny is 39.
    const LONG nx = LONG(std::trunc((sy - ey) * w / length / 2));
    const LONG ny = LONG(std::trunc((ex - sx) * w / length / 2));
    // Moves the corners from a pixel's top-left to its centre: pixel 10 starts at 80 and has its
    // centre at 84. The example above gives (4,43), (84,43), (84,-35), (4,-35), in order round the
    // outline so that the polygon does not cross itself.
    const LONG half = kOversampling / 2;
    c[0] = POINT{LONG(sx) + nx + half, LONG(sy) + ny + half};
    c[1] = POINT{LONG(ex) + nx + half, LONG(ey) + ny + half};
    c[2] = POINT{LONG(ex) - nx + half, LONG(ey) - ny + half};
    c[3] = POINT{LONG(sx) - nx + half, LONG(sy) - ny + half};
    return true;
}

// The answer must be in m_nDragMode before a button goes down, since both the cursor and BeginDrag
// read it from there.
void CLineMt::OnHover(UINT flags, int x, int y)
{
    m_nDragMode = PaintRefusal::ModeFor(GetActiveDocument(), false);
    if (m_nDragMode == PaintRefusal::kNone)
        CBaseMt::OnHover(flags, x, y);
}

void CLineMt::BeginDrag(UINT flags, int x, int y)
{
    if (PaintRefusal::IsRefused(m_nDragMode))
        return;
    BeginDragWithMode(MODE_DRAG_LINE, flags, x, y);
}

void CLineMt::OnDragStart()
{
    m_ptStart = ClientToImage(m_ptDragStart);
    // The reference point lies straight to the right of the start, so the constraint has a
    // horizontal arm to work from.
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->SetAngle(CPoint(m_ptStart.x + 1000, m_ptStart.y), m_ptStart, 0, 1500);
}

// The end is set afresh from the pointer each time and then handed to the constraint, so an
// earlier snap does not build up. m_nAngle is set nowhere else in this class.
void CLineMt::OnDragUpdate(UINT keyFlags)
{
    m_ptEnd = ClientToImage(m_ptCurrent);
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->ConstrainAngle(m_ptEnd, m_nAngle, keyFlags);
}

void CLineMt::OnAfterDrag()
{
    if (CDragConstraint* constraint = GetDragConstraint())
        constraint->Reset();
}

// XOR drawing: a second call with the same ends and weight erases the first, so these must not
// change between the two calls.
void CLineMt::ToggleFeedback()
{
    if (!m_bDragging || m_nDragMode != MODE_DRAG_LINE || m_ptStart == m_ptEnd)
        return;
    CToolViewSite* site = GetActiveSite();
    if (!site)
        return;
    // Midpoint between a pixel's corner and the next pixel's corner on screen. If pixel 10 spans
    // client 80 to 88, the result is 84.
    auto centre = [site](CPoint p) {
        const CPoint a = site->ImageToClient(p);
        const CPoint b = site->ImageToClient(CPoint(p.x + 1, p.y + 1));
        return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
    };
    const CPoint a = centre(m_ptStart);
    const CPoint b = centre(m_ptEnd);
    // Measured in image pixels, while a and b are client points, so dividing one by the other
    // brings in the zoom. With weight 10 and a level line of 20 pixels at double size, oy is 10 *
    // 40 / 20 / 2 = 10 client pixels.
    const double length = std::hypot(double(m_ptEnd.x - m_ptStart.x), double(m_ptEnd.y - m_ptStart.y));
    // Perpendicular to the line, half the weight long at the view's zoom.
    const int ox = int(m_nWeight * double(a.y - b.y) / length / 2);
    const int oy = int(m_nWeight * double(b.x - a.x) / length / 2);
    CXorFeedbackDC dc;
    if (!dc)
        return;
    // With no offset the outline would run along the same line there and back, and XOR would wipe
    // it out again.
    if (ox == 0 && oy == 0) {
        dc->MoveTo(a.x, a.y);
        dc->LineTo(b.x, b.y);
        return;
    }
    dc->MoveTo(a.x + ox, a.y + oy);
    dc->LineTo(b.x + ox, b.y + oy);
    dc->LineTo(b.x - ox, b.y - oy);
    dc->LineTo(a.x - ox, a.y - oy);
    dc->LineTo(a.x + ox, a.y + oy);
}

void CLineMt::DrawFeedback(CDC*)
{
    ToggleFeedback();
}

BOOL CLineMt::GetToolCursor(QCursor* cursor)
{
    if (PaintRefusal::IsRefused(m_nDragMode))
        return LoadToolCursor(IDC_TOOL_REFUSED, cursor) ? TRUE : FALSE;
    *cursor = QCursor(Qt::CrossCursor);
    return TRUE;
}

BOOL CLineMt::GetPositionText(CString& text)
{
    if (m_nDragMode != MODE_DRAG_LINE || !m_bDragging)
        return CBaseMt::GetPositionText(text);
    const POINT start = m_ptStart;
    const int length = int(std::hypot(double(m_ptCurrent.x - m_ptDragStart.x), double(m_ptCurrent.y - m_ptDragStart.y)));
    // The cast keeps the low 16 bits, so a negative angle is passed as a value up to 65535; -1
    // becomes 65535.
    FormatUnits(text, "Line: Pos (%p), Length %h, Angle %u", &start, length, kAngleUnit, int(uint16_t(m_nAngle)));
    return TRUE;
}

void CLineMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    POINT corners[4];
    // Both ends on one pixel: no direction, nothing drawn and no step.
    if (!layer || m_nDragMode != MODE_DRAG_LINE || !LineCorners(m_ptStart, m_ptEnd, m_nWeight, corners))
        return;
    WinRXFillSolid fill(CRefColour(GetPreferences()->GetForeColour(), CString()));
    WinRXTransSolid trans;
    // Percent to a level of 0 to 255, rounded down: 50 gives 127, 100 gives 255.
    trans.SetLevel(m_nOpacity * 255 / 100);

    doc->BeginUndoGroup();
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    // The state before must be taken while the layer is still unpainted. If the factory gives some
    // other event, the line is drawn without an undo record.
    if (diff)
        diff->RecordBefore(layer);
    {
        // The inner scope ends the session before RecordAfter reads the layer.
        PaintSession paint(doc, layer, &fill, &trans, m_nBlendMode);
        if (paint) {
            paint->SetOversampling(kOversampling);
            paint.SetAntiAlias(m_bAntiAliased != FALSE);
            paint.ScaleLogical(kOversampling);
            // The clip is in the same 1/8 pixels as the corners; a document 100 pixels wide gives
            // 800.
            const RasterRect clip{0, 0, doc->GetWidth() * kOversampling, doc->GetHeight() * kOversampling};
            paint->SetClipRect(&clip);
            const RasterPoint points[4] = {{corners[0].x, corners[0].y},
                                           {corners[1].x, corners[1].y},
                                           {corners[2].x, corners[2].y},
                                           {corners[3].x, corners[3].y}};
            paint->FillPolygon(points, 4);
        }
    }
    if (diff)
        diff->RecordAfter(layer);
    CRect box(corners[0], corners[0]);
    for (const POINT& p : corners) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Integer division cuts towards zero, so -35 becomes -4 and 43 becomes 5. Growing the box by
    // one pixel to -5 and 6 covers the partly touched pixels.
    box = CRect(box.left / kOversampling, box.top / kOversampling, box.right / kOversampling,
                box.bottom / kOversampling);
    box.InflateRect(1, 1);
    CDocumentRect rectHint(box);
    doc->UpdateAllViewsAndItems(kHintRect, &rectHint);
    CDocumentLayer hint(layer->GetId());
    if (layer->GetEffectCount() > 0) {
        layer->RenderEffects();
        hint.m_bRedraw = 1;
    }
    if (diff)
        doc->AddUndoRecord(std::move(event), "Line");
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
}
