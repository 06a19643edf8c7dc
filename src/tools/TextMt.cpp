/*
 * Answers a click with text: it makes a selection in the shape of the text, edits the text layer
 * that was hit, or adds a new one. OnHover turns the modifier keys into m_nDragMode, and the click
 * handler calls it first because MakeTextSelection reads that mode. For a selection the text
 * becomes glyph polygons, which are cut to the canvas and combined one by one into a separate
 * result that replaces the selection at the end. Each path makes its changes to the document
 * within undo groups.
 */
#include "tools/TextMt.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "commands/TextDlg.h"
#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/TextDialogHook.h"
#include "document/TextLayer.h"
#include "document/UndoEvent.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "platform/framework/MessageBox.h"
#include "platform/framework/MulDiv.h"
#include "platform/gdi/GdiObjects.h"
#include "raster/PolygonRasterizer.h"
#include "raster/Selection.h"
#include "tamsk2d/T2DLtGeneral.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyPolygon.h"
#include "tamsk2d/T2DTextOutline.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CTextMt, CBaseMt)

namespace {

// Each glyph curve is cut into 2^6 pieces.
constexpr int kFlattenDepth = 6;

// One query shared by the whole program and created on the first call, so it can be set at any
// time. While it is empty, SelectedFrames uses the document's current frame.
CTextMt::FramesQuery& FramesQueryHook()
{
    static CTextMt::FramesQuery query;
    return query;
}

struct FPoint {
    double x, y;
};

// One ring cut to the rectangle (Sutherland-Hodgman). Under the even-odd
// rule the rings cut one by one cover, inside the rectangle, exactly what
// the whole glyph covered.
std::vector<FPoint> ClipRing(std::vector<FPoint> ring, const CRect& r)
{
    // Walks the ring edge by edge, keeps the points inside and adds the crossing wherever an edge
    // changes sides. Cut at left 0, the edge from (-10, 0) to (10, 20) gives the new point (0,
    // 10).
    auto clipEdge = [&ring](auto inside, auto cross) {
        std::vector<FPoint> out;
        out.reserve(ring.size() + 4);
        for (size_t i = 0; i < ring.size(); ++i) {
            const FPoint& a = ring[i];
            // The modulo joins the last point to the first, so the closing edge is cut as well.
            const FPoint& b = ring[(i + 1) % ring.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina)
                out.push_back(a);
            if (ina != inb)
                out.push_back(cross(a, b));
        }
        ring = std::move(out);
    };
    auto atX = [](double x) {
        // The division cannot be by zero: clipEdge asks for a crossing only when one end is inside
        // and the other outside, so their x values differ. The same holds for y in atY.
        return [x](const FPoint& a, const FPoint& b) { return FPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](const FPoint& a, const FPoint& b) { return FPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    const double left = r.left, right = r.right, top = r.top, bottom = r.bottom;
    clipEdge([left](const FPoint& p) { return p.x >= left; }, atX(left));
    if (!ring.empty())
        clipEdge([right](const FPoint& p) { return p.x <= right; }, atX(right));
    if (!ring.empty())
        clipEdge([top](const FPoint& p) { return p.y >= top; }, atY(top));
    if (!ring.empty())
        clipEdge([bottom](const FPoint& p) { return p.y <= bottom; }, atY(bottom));
    return ring;
}

// A glyph's rings cut to the canvas, as points and counts; false when
// nothing of it lies on the canvas.
bool ClipGlyph(const T2DPolyPolygon& glyph, const CRect& canvas, std::vector<RasterPoint>& points,
               std::vector<int32_t>& counts)
{
    points.clear();
    counts.clear();
    const T2DArrayPoint& source = glyph.GetPoints();
    const T2DArrayInt& sourceCounts = glyph.GetCounts();
    INT_PTR first = 0;
    for (INT_PTR c = 0; c < sourceCounts.GetSize(); ++c) {
        const INT_PTR n = sourceCounts[c];
        // A count that runs past the points ends the loop; rings already taken are kept.
        if (n < 0 || first + n > source.GetSize())
            break;
        std::vector<FPoint> ring;
        ring.reserve(size_t(n));
        for (INT_PTR i = first; i < first + n; ++i)
            ring.push_back(FPoint{double(source[i].x), double(source[i].y)});
        first += n;
        ring = ClipRing(std::move(ring), canvas);
        // Fewer than three points enclose no area, and skipping them keeps counts in step with
        // points.
        if (ring.size() < 3)
            continue;
        // Rounding comes after the cutting. The canvas edges are whole numbers, so a rounded point
        // cannot land outside them.
        for (const FPoint& p : ring)
            points.push_back(RasterPoint{int32_t(std::lround(p.x)), int32_t(std::lround(p.y))});
        counts.push_back(int32_t(ring.size()));
    }
    if (counts.empty())
        return false;
    // Reading the first point is allowed because counts is not empty, which means at least three
    // points were stored.
    RasterRect box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const RasterPoint& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Cutting and rounding can flatten a glyph to a line, for instance one that just touches the
    // canvas edge. Its box then has no width or height, and it counts as nothing.
    return box.right > box.left && box.bottom > box.top;
}

// The frames selected for a new layer.
std::vector<CFrame*> SelectedFrames(CCrestollDoc* doc)
{
    if (const CTextMt::FramesQuery& query = FramesQueryHook())
        return query(doc);
    std::vector<CFrame*> frames;
    if (CFrame* frame = doc->GetCurrentFrame())
        frames.push_back(frame);
    return frames;
}

}  // namespace

CTextMt::CTextMt() : CBaseMt(ID_TOOL_TEXT) {}

CTextMt::~CTextMt() = default;

void CTextMt::SetSelectedFramesQuery(FramesQuery query)
{
    FramesQueryHook() = std::move(query);
}

BOOL CTextMt::GetToolCursor(QCursor* cursor)
{
    switch (m_nDragMode) {
    case DRAG_NONE:
    case 2:
    case MODE_ADD:
    case MODE_SUBTRACT:
        // If the resource cannot be loaded, a standard Qt cursor takes its place, so these modes
        // always supply one.
        if (!LoadToolCursor(IDC_TEXT_TOOL, cursor))
            *cursor = QCursor(Qt::CrossCursor);
        return TRUE;
    case MODE_OVER_TEXT:
        if (!LoadToolCursor(IDC_TEXT_EDIT, cursor))
            *cursor = QCursor(Qt::IBeamCursor);
        return TRUE;
    default:
        return FALSE;
    }
}

CTextLayer* CTextMt::TextLayerAt(CCrestollDoc* doc, CPoint image)
{
    if (!doc)
        return nullptr;
    // Runs from the highest index down, so of several overlapping text layers the last one in the
    // list is found. Hidden layers are passed over.
    for (int i = doc->GetLayerCount() - 1; i >= 0; --i) {
        CLayer* layer = doc->GetLayer(i);
        if (layer && layer->IsTextLayer() && layer->GetFlag(CLayer::kFlagVisible) && layer->HitTest(image))
            return static_cast<CTextLayer*>(layer);
    }
    return nullptr;
}

void CTextMt::OnHover(UINT flags, int x, int y)
{
    // A key counts if either the mouse flags or the tool manager reports it. Shift is tested
    // first, so Shift and Control together mean MODE_ADD.
    const UINT keys = flags | GetToolManager()->GetKeyState();
    if (keys & ToolManager::KEY_SHIFT)
        m_nDragMode = MODE_ADD;
    else if (keys & ToolManager::KEY_CONTROL)
        m_nDragMode = MODE_SUBTRACT;
    else if (m_bSelectionMode)
        m_nDragMode = DRAG_NONE;
    else
        m_nDragMode = TextLayerAt(GetActiveDocument(), ClientToImage(CPoint(x, y))) ? int(MODE_OVER_TEXT)
                                                                                    : int(DRAG_NONE);
    if (CToolViewSite* site = GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
}

void CTextMt::OnToolLButtonDown(UINT flags, int x, int y)
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!doc)
        return;
    OnHover(flags, x, y);
    const CPoint image = ClientToImage(CPoint(x, y));
    // While a mask is being edited a click makes a selection too, even on top of a text layer.
    if (m_bSelectionMode || doc->IsEditingMask()) {
        MakeTextSelection(doc, image);
    } else if (CTextLayer* layer = TextLayerAt(doc, image)) {
        EditTextLayer(doc, layer);
    } else {
        AddTextLayer(doc, image);
    }
    // The dialog may have changed what lies under the pointer.
    OnHover(flags, x, y);
}

std::unique_ptr<T2DOutline> CTextMt::BuildTextOutline(const LOGFONT& lf, const CString& text, int x, int y) const
{
    auto outline = std::make_unique<T2DOutline>();
    CFont font;
    // On failure the caller gets an empty outline and not null, so it can loop over the glyphs
    // without a check.
    if (!font.CreateFontIndirect(&lf))
        return outline;
    T2DTextOutline converter;
    converter.SelectFont(&font);
    // Glyph space has y up: flip it and put the first line's top at y.
    T2DLtGeneral transform;
    // The flip has to come before the shift. With lfHeight -40 and y 100, the baseline lands at
    // 140 and a point 40 units above it at 100.
    transform += T2DLtScale(1.0f, -1.0f);
    transform += T2DLtTranslate(double(x), double(y) + std::fabs(double(lf.lfHeight)));
    converter.GetOutline(outline.get(), text, &transform, kFlattenDepth);
    return outline;
}

void CTextMt::MakeTextSelection(CCrestollDoc* doc, CPoint image)
{
    CTextDlg dialog(QApplication::activeWindow());
    dialog.m_crColour = 0;
    dialog.EnableColourButton(false);
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONT lf{};
    dialog.CreateTextFont()->GetLogFont(&lf);
    // The text has its point size at the picture's resolution.
    const int dpi = doc->GetResolution() > 0 ? doc->GetResolution() : 96;
    // Turns points into pixels: 36 points at 96 dpi give -48. The negative sign asks for the
    // height of the characters and not of the line cell.
    lf.lfHeight = -MulDiv(CTextDlg::Settings().lastPointSize, dpi, 72);

    // Code 0 means replace: the old selection is then not copied into the result, which starts out
    // empty.
    const int code = m_nDragMode == MODE_ADD ? CSelection::combineAdd
                   : m_nDragMode == MODE_SUBTRACT ? CSelection::combineSubtract
                                                  : 0;
    // The result is built aside, so that running out of memory leaves the
    // selection as it was.
    std::unique_ptr<CSelection> result = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
    bool failed = false;
    if (code != 0 && doc->GetSelection()) {
        result->Assign(*doc->GetSelection());
        // Assign's outcome is judged by its effect: if the source has content and the copy is
        // empty, the memory ran out.
        failed = !doc->GetSelection()->IsEmpty() && result->IsEmpty();
    }
    const CRect canvas = doc->GetCanvasRect();
    std::unique_ptr<T2DOutline> outline = BuildTextOutline(lf, dialog.GetText(), image.x, image.y);
    std::vector<RasterPoint> points;
    std::vector<int32_t> counts;
    for (int i = 0; i < outline->GetSize() && !failed; ++i) {
        const T2DPolyPolygon* glyph = outline->GetAt(i);
        // Only the part on the canvas is made: a huge text stays cheap.
        if (!glyph || glyph->IsEmpty() || !ClipGlyph(*glyph, canvas, points, counts))
            continue;
        auto shape = CCrestollDoc::NewCanvasSelection(doc->GetWidth(), doc->GetHeight());
        // Even-odd filling keeps the holes of letters such as "o" open, and it is the rule that
        // cutting ring by ring relies on.
        shape->SetPolyPolygon(points.data(), counts.data(), int32_t(counts.size()), kPolygonFillAlternate, 1, 1);
        if (!shape->GetMask()) {
            failed = true;
            break;
        }
        if (shape->IsEmpty())
            continue;
        const uint8_t* before = result->GetMask();
        // Without a modifier the glyphs are added to the empty result. With Control each glyph in
        // turn is taken out of the copied selection.
        result->Combine(*shape, code == 0 ? CSelection::combineAdd : code);
        // A combine always moves to a new mask; the same one means it had
        // no memory for it.
        failed = result->GetMask() == before;
    }
    outline.reset();
    if (failed) {
        AfxMessageBox(CString("Insufficient memory to perform operation."));
        return;
    }

    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintSelectionReplacing);
    // The undo event is created while the document still holds the old selection, and so must stay
    // ahead of SetSelection.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoSelectionEdit),
                       code == 0 ? "New Selection" : "Modify Selection");
    doc->SetSelection(std::move(result));
    doc->UpdateAllViewsAndItems(kHintSelectionReplaced);
    doc->EndUndoGroup();
}

void CTextMt::EditTextLayer(CCrestollDoc* doc, CTextLayer* layer)
{
    // The layer as it was, recorded before the dialog changes it.
    auto event = MakeUndoEvent<CUndoTextEdit>(doc, kUndoTextEdit);
    if (event)
        event->Record(layer);
    // When EditText returns false the method ends here, and the recorded event is discarded
    // without entering the undo list.
    if (!layer->EditText())
        return;
    CString name;
    // The name is taken from the text, so an edit replaces whatever name the layer had.
    layer->GetShortText(name);
    layer->SetName(name);
    doc->BeginUndoGroup();
    doc->AddUndoRecord(std::move(event), "Edit Text Layer");
    doc->UpdateAllViewsAndItems(kHintPixels);
    doc->UpdateAllViewsAndItems(kHintLayerOrder);
    doc->EndUndoGroup();
}

void CTextMt::AddTextLayer(CCrestollDoc* doc, CPoint image)
{
    std::unique_ptr<CTextLayer> layer = CreateTextLayer(image);
    if (!layer)
        return;
    CString name;
    layer->GetShortText(name);
    layer->SetName(name);
    layer->SetPosition(image);

    doc->BeginUndoGroup();
    // Ownership passes to the document and layer is null from here on, so the rest works with the
    // returned pointer.
    CLayer* added = doc->AddLayer(std::move(layer));
    if (auto event = MakeUndoEvent<CUndoAddLayer>(doc, kUndoAddLayer)) {
        event->Record(added);
        doc->AddUndoRecord(std::move(event), "New Layer");
    }
    doc->SelectLayer(doc->GetLayerIndex(added));
    doc->UpdateAllViewsAndItems(kHintLayerList);
    doc->EndUndoGroup();

    // In an animation the new layer must also be included in frames, which happens in a second
    // undo group after the first is closed.
    if (doc->IsAnimation()) {
        doc->BeginUndoGroup();
        // The frames may come from the replaceable query, so each is checked against this document
        // before it is changed.
        for (CFrame* frame : SelectedFrames(doc))
            if (doc->HasFrame(frame))
                frame->IncludeLayer(added->GetId(), 0, 0, 100);
        doc->SelectLayer(doc->GetLayerIndex(added));
        CDocumentLayer hint(added->GetId());
        doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
        doc->UpdateAllViewsAndItems(kHintLayerOrder);
        doc->EndUndoGroup();
    }
}
