/*
 * Deforms the current layer, or the selected part of it, by dragging the corners, edges, inside or
 * surroundings of a four-cornered outline. Prepare takes the outline and copies of the layer and
 * selection; hovering and the modifier keys choose the operation, ApplyOperation computes the new
 * corners from those saved at the start of the drag, and the release calls Render. Render begins
 * from the copies each time, so several drags in a row resample the original pixels once instead
 * of wearing them down. The first rendering after Prepare adds the undo record, and the later ones
 * build on it.
 */
#include "tools/DeformMt.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

#include "Libraries/General/RegistryKey.h"
#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/Progress.h"
#include "document/TextLayer.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/DeformerCrestoll.h"
#include "effects/core/Quad.h"
#include "platform/framework/Document.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/Selection.h"
#include "tools/ToolCursor.h"
#include "tools/ToolManager.h"
#include "tools/ToolViewSite.h"
#include "tools/XorFeedback.h"

IMPLEMENT_DYNAMIC(CDeformHintData, CObject)
IMPLEMENT_DYNAMIC(CDeformMt, CBaseMt)

namespace {

constexpr unsigned kIdsDeforming = 118;
const StringEntry kStrings[] = {{kIdsDeforming, "Deforming..."}};
const ResourceStringRegistration kRegistration(kStrings, "deform-tool");

// OnUpdate takes a new outline and new copies when a hint is zero or has one of these bits.
constexpr DWORD kPrepareHints = 0x1 | 0x4 | 0x8 | 0x20 | 0x80 | 0x100 | 0x1000 | 0x4000;
// Fifteen degrees in radians, pi / 12.
constexpr double kStep15 = 0.2617993877991494;
// Corners beyond this are refused, so rounding them into a 32-bit LONG cannot overflow.
constexpr double kLimit = 1073741824.0;  // 2^30

// Corners are computed in doubles and rounded once at the end, so chained intersections do not
// gather rounding errors.
struct Vec {
    double x, y;
};
Vec V(CPoint p) { return {double(p.x), double(p.y)}; }
Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec VAdd(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec Mul(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
// Zero for parallel vectors. With y pointing down, a positive result means that b lies clockwise
// from a on the screen.
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// The meeting point of the lines p + t d and q + s e; false when parallel.
bool Intersect(Vec p, Vec d, Vec q, Vec e, Vec& out)
{
    const double den = Cross(d, e);
    if (den == 0 || !std::isfinite(den))
        return false;
    // Solves Cross(p + t d - q, e) = 0 for t. With p = (0, 0), d = (1, 0), q = (5, -3) and e = (0,
    // 1), den is 1 and t is 5, which gives (5, 0).
    const double t = Cross(Sub(q, p), e) / den;
    out = VAdd(p, Mul(d, t));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

// The projection of p onto the line a + t d; false for a zero direction.
bool Project(Vec p, Vec a, Vec d, Vec& out)
{
    const double len = Dot(d, d);
    if (len == 0)
        return false;
    // The dot product over the squared length is the fraction of d to travel. For p = (3, 4), a =
    // (0, 0) and d = (10, 0) it is 30 / 100, which gives (3, 0).
    out = VAdd(a, Mul(d, Dot(Sub(p, a), d) / len));
    return true;
}

// Tells whether a computed corner may be stored as a CPoint; NaN and infinity fail as well as
// values past the limit.
bool Representable(Vec v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::fabs(v.x) <= kLimit && std::fabs(v.y) <= kLimit;
}

// The remainder of a negative number is negative in C++, so 4 is added before the second
// remainder: -1 becomes 3.
int Wrap(int i) { return ((i % 4) + 4) % 4; }

// Handle number (2..9) to corner or edge index.
bool HandleCorner(int handle, int& corner)
{
    // Corners run 0 bottom left, 1 bottom right, 2 top right, 3 top left in the outline Prepare
    // makes from a region, while handles run row by row from the top left. An unmatched handle
    // leaves the output argument untouched.
    switch (handle) {
    case 2: corner = 3; return true;
    case 4: corner = 2; return true;
    case 7: corner = 0; return true;
    case 9: corner = 1; return true;
    default: return false;
    }
}
// Edge k joins corners k and k + 1, so 0 is the bottom, 1 the right, 2 the top and 3 the left edge
// of an undistorted region.
bool HandleEdge(int handle, int& edge)
{
    switch (handle) {
    case 3: edge = 2; return true;
    case 5: edge = 3; return true;
    case 6: edge = 1; return true;
    case 8: edge = 0; return true;
    default: return false;
    }
}

// The status tips, by operation.
const char* const kTips[CDeformMt::OP_PERSPECTIVE + 1] = {
    "Drag to move, scale, or rotate region; watch cursor for cues; press Shift, Alt, Ctrl for HintLine tips on special options",
    "Drag to move region",
    "Drag to scale region in two dimensions (height and width); also +Shift, +Ctrl, +Alt",
    "Drag to move edge in/out, for squash/stretch effect; also +Ctrl, +Alt",
    "Drag to scale region, keeping constant proportions; also +Ctrl, +Alt",
    "Drag to scale region relative to fixed point; drag 'x' to move fixed point; also +Shift, +Ctrl",
    "Drag in/out; opposite edge mirrors, for squash/stretch relative to fixed point; drag 'x' to move f.p.; also +Ctrl",
    "Drag to scale region relative to the fixed point, keeping constant proportions; also +Ctrl",
    "Drag to rotate about the fixed point; drag 'x' to move fixed point; also +Shift",
    "Drag to rotate about the fixed point in 15-degree steps",
    "Drag the fixed point to a new location",
    "Drag to move edge freely, for skew effect; also +Shift, +Alt",
    "Drag edge along its line, for constrained skew effect; also +Alt",
    "Drag to move edge freely; opposite edge mirrors movement, for skew relative to fixed point; also +Shift",
    "Drag edge along its line; opposite edge mirrors movement, for constrained skew relative to fixed point",
    "Drag to freely distort region from one corner; also +Shift, +Alt",
    "Drag to distort region along either adjacent edge; also +Alt",
    "Drag; opposite corner mirrors movement, for distortion relative to fixed point; also +Shift",
    "Drag; adjacent corner mirrors movement, for perspective effect",
};

}  // namespace

CDeformMt::CDeformMt() : CBaseMt(ID_TOOL_DEFORM)
{
    // The destructor undoes this registration, so the preferences keep no pointer to a destroyed
    // tool.
    GetPreferences()->RegisterConfigurable(this, CPrefConfig::kSaveWithPreferences);
}

CDeformMt::~CDeformMt()
{
    GetPreferences()->UnregisterConfigurable(this);
}

const char* CDeformMt::GetSectionName() const
{
    return "Preferences\\DeformTool";
}

void CDeformMt::LoadSection(const char* section)
{
    CRegistryKey* key = GetRegistryKey(0);
    if (!key)
        return;
    m_nResampling = int(key->ReadDwordDefault(section, "ResampleMethod", RESAMPLE_BILINEAR));
    // A stored number outside the known methods falls back to the default; the selection mode
    // below is treated the same way.
    if (m_nResampling < RESAMPLE_NEAREST || m_nResampling > RESAMPLE_BICUBIC)
        m_nResampling = RESAMPLE_BILINEAR;
    m_nSelectionMode = int(key->ReadDwordDefault(section, "Selection Mode", SELECTION_CUT));
    if (m_nSelectionMode < SELECTION_CUT || m_nSelectionMode > SELECTION_COPY)
        m_nSelectionMode = SELECTION_CUT;
}

void CDeformMt::SaveSection(const char* section)
{
    if (CRegistryKey* key = GetRegistryKey(0)) {
        key->WriteDword(section, "ResampleMethod", DWORD(m_nResampling));
        key->WriteDword(section, "Selection Mode", DWORD(m_nSelectionMode));
    }
}

// A changed method renders again from the copies, so the present deformation is redone instead of
// being resampled a second time. Text layers are skipped, since their rendering takes no
// resampling method.
void CDeformMt::SetResampling(int method)
{
    const bool changed = method != m_nResampling;
    m_nResampling = method;
    if (changed && !m_bTextLayer)
        Render();
}

void CDeformMt::SetSelectionMode(int mode)
{
    const bool changed = mode != m_nSelectionMode;
    m_nSelectionMode = mode;
    if (changed && !m_bTextLayer)
        Render();
}

// --- preparation

CLayer* CDeformMt::CurrentDeformLayer() const
{
    // The layer is kept by id and looked up at each use, so no layer pointer is held between
    // events.
    return m_pDoc && m_nLayerId >= 0 ? m_pDoc->GetLayerById(m_nLayerId) : nullptr;
}

void CDeformMt::DropCopies()
{
    m_pLayerCopy.reset();
    m_pSelectionCopy.reset();
}

// Clearing m_bHasRegion is what switches off the hit tests, the figure and the rendering; the old
// corners stay in m_quad but are not used.
void CDeformMt::DropAll()
{
    DropCopies();
    m_pDoc = nullptr;
    m_nLayerId = -1;
    m_bHasRegion = false;
}

void CDeformMt::Prepare()
{
    // Everything is dropped first, so the early returns below leave the tool without a region.
    DropAll();
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    for (CPoint& p : m_quad)
        p = CPoint(0, 0);
    if (!layer)
        return;
    m_bTextLayer = layer->IsTextLayer();
    if (m_bTextLayer) {
        double q[8];
        static_cast<CTextLayer*>(layer)->GetCornerPoints(q);
        POINT pts[4];
        QuadToPoints(q, pts);
        // pts in the quad's own order: P3, P2, P0, P1.
        m_quad[3] = pts[0];
        m_quad[2] = pts[1];
        m_quad[0] = pts[2];
        m_quad[1] = pts[3];
    } else {
        CSelection* selection = doc->GetSelection();
        // A selection that is not empty sets the outline; otherwise the bounds of the layer's
        // content do.
        CRect region = selection && !selection->IsEmpty() ? selection->GetBoundsRect()
                                                          : layer->GetContentBounds(CLayer::kPlaneImage, false);
        // Nothing to deform: no copies, no handles.
        if (region.IsRectEmpty())
            return;
        // Corners are the outermost pixels themselves, hence the - 1 against the exclusive right
        // and bottom. A region (10, 20, 30, 50) gives (10, 49), (29, 49), (29, 20) and (10, 20).
        m_quad[0] = CPoint(region.left, region.bottom - 1);
        m_quad[1] = CPoint(region.right - 1, region.bottom - 1);
        m_quad[2] = CPoint(region.right - 1, region.top);
        m_quad[3] = CPoint(region.left, region.top);
    }
    m_bHasRegion = true;
    // Has to be set before ComputeCentre, which returns at once while it is false.
    m_bFollowCentre = true;
    // Tells Render that the copies are new and that its next run must add an undo record.
    m_bRenderPending = true;
    ComputeCentre();
    m_pDoc = doc;
    m_nLayerId = layer->GetId();
    // Taken while the layer is still undeformed; each Render starts by putting this copy back.
    m_pLayerCopy = CloneLayer(*layer);
    if (CSelection* selection = doc->GetSelection())
        m_pSelectionCopy = std::make_unique<CSelection>(*selection);
}

// Puts the fixed point where the lines joining the midpoints of opposite edges cross. For corners
// (10, 49), (29, 49), (29, 20) and (10, 20) that is (19.5, 34.5), rounded to (20, 35).
void CDeformMt::ComputeCentre()
{
    if (!m_bFollowCentre)
        return;
    Vec mid[4];
    for (int k = 0; k < 4; ++k)
        mid[k] = Mul(VAdd(V(m_quad[k]), V(m_quad[Wrap(k + 1)])), 0.5);
    const Vec d02 = Sub(mid[2], mid[0]);
    const Vec d13 = Sub(mid[3], mid[1]);
    Vec c;
    // A collapsed outline may have no such crossing. If two opposite midpoints coincide, a
    // midpoint of the other pair serves, and for parallel lines the midpoint of edge 0.
    if (Dot(d02, d02) == 0)
        c = mid[1];
    else if (Dot(d13, d13) == 0)
        c = mid[0];
    else if (!Intersect(mid[0], d02, mid[1], d13, c))
        c = mid[0];
    // A centre out of range leaves the fixed point where it was.
    if (Representable(c))
        m_ptFixed = CPoint(LONG(std::lround(c.x)), LONG(std::lround(c.y)));
}

// --- handles and hit tests

CPoint CDeformMt::GetHandlePoint(int handle) const
{
    // One operand is widened to double before the addition, so the sum of two large coordinates
    // cannot overflow.
    auto mid = [this](int a, int b) {
        return CPoint(LONG(std::lround((m_quad[a].x + double(m_quad[b].x)) / 2)),
                      LONG(std::lround((m_quad[a].y + double(m_quad[b].y)) / 2)));
    };
    switch (handle) {
    case 1: return m_ptFixed;
    case 2: return m_quad[3];
    case 3: return mid(3, 2);
    case 4: return m_quad[2];
    case 5: return mid(3, 0);
    case 6: return mid(2, 1);
    case 7: return m_quad[0];
    case 8: return mid(1, 0);
    default: return m_quad[1];
    }
}

int CDeformMt::HitHandle(CPoint client) const
{
    CToolViewSite* site = GetActiveSite();
    if (!site || !m_bHasRegion)
        return 0;
    // The fixed point is handle 1, so it is tested first and wins where it overlaps another
    // handle.
    for (int h = 1; h <= 9; ++h) {
        const CPoint p = site->ImageToClient(GetHandlePoint(h));
        // After the adjustments below, a handle at x is hit from x - 3 to x + 2, and the fixed
        // point, with its larger square, from x - 5 to x + 4.
        CRect square(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
        if (h == 1)
            square.InflateRect(2, 2);
        square.left -= 1;
        square.top -= 1;
        if (square.PtInRect(client))
            return h;
    }
    return 0;
}

// Counts the edges that a ray to the right of the point crosses; an odd count means inside. This
// also works for an outline whose edges cross each other, where both lobes count as inside.
bool CDeformMt::InsideQuad(CPoint image) const
{
    const Vec p = V(image);
    int crossings = 0;
    for (int k = 0; k < 4; ++k) {
        const Vec a = V(m_quad[k]);
        const Vec b = V(m_quad[Wrap(k + 1)]);
        // On the edge counts as inside.
        if (Cross(Sub(b, a), Sub(p, a)) == 0 && Dot(Sub(p, a), Sub(p, b)) <= 0)
            return true;
        // Comparing both ends with the same strict test counts a shared corner once and skips
        // horizontal edges, so the division below never has a zero divisor.
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x)
                ++crossings;
        }
    }
    return crossings % 2 == 1;
}

// Maps what is under the mouse and the modifier keys to an operation. Ctrl is looked at first and
// switches from scaling to distorting or skewing; Shift then constrains and Alt brings in the
// fixed point. Ctrl, Shift and Alt together on a corner give the perspective operation. Moving
// ignores the keys.
int CDeformMt::ChooseOperation(int mode) const
{
    if (mode == MODE_INSIDE)
        return OP_MOVE;
    if (mode == MODE_NEAR_FIXED)
        return m_bShift ? OP_ROTATE_IN_STEPS : OP_ROTATE;
    if (mode != MODE_OVER_HANDLE)
        return OP_NONE;
    if (m_nHotHandle == 1)
        return OP_MOVE_FIXED_POINT;
    int index = 0;
    if (HandleCorner(m_nHotHandle, index)) {
        if (m_bCtrl)
            return m_bShift ? (m_bAlt ? OP_PERSPECTIVE : OP_DISTORT_ALONG_EDGE)
                            : (m_bAlt ? OP_DISTORT_ABOUT_FIXED : OP_DISTORT);
        if (m_bAlt)
            return m_bShift ? OP_SCALE_PROPORTIONAL_ABOUT_FIXED : OP_SCALE_ABOUT_FIXED;
        return m_bShift ? OP_SCALE_PROPORTIONAL : OP_SCALE;
    }
    if (HandleEdge(m_nHotHandle, index)) {
        if (m_bCtrl)
            return m_bShift ? (m_bAlt ? OP_SKEW_ALONG_EDGE_ABOUT_FIXED : OP_SKEW_ALONG_EDGE)
                            : (m_bAlt ? OP_SKEW_ABOUT_FIXED : OP_SKEW);
        // Shift makes no difference to an edge unless Ctrl is held.
        return m_bAlt ? OP_STRETCH_ABOUT_FIXED : OP_STRETCH_EDGE;
    }
    return OP_NONE;
}

// Reports whether a key really changed state, which lets OnToolKey ignore the repeats of a key
// held down during a drag.
bool CDeformMt::ReadModifiers()
{
    const UINT keys = GetToolManager()->GetKeyState();
    const bool ctrl = keys & ToolManager::KEY_CONTROL;
    const bool shift = keys & ToolManager::KEY_SHIFT;
    const bool alt = keys & ToolManager::KEY_ALT;
    const bool changed = ctrl != m_bCtrl || shift != m_bShift || alt != m_bAlt;
    m_bCtrl = ctrl;
    m_bShift = shift;
    m_bAlt = alt;
    return changed;
}

// --- hover and drag

void CDeformMt::OnHover(UINT, int x, int y)
{
    // The keys are read first, because the cursor and status text refreshed at the end depend on
    // them.
    ReadModifiers();
    CView* mouseView = GetMouseView();
    if (mouseView && mouseView != GetActiveView()) {
        m_nDragMode = DRAG_NONE;
        m_nHotHandle = 0;
    } else if (!m_bHasRegion) {
        m_nDragMode = DRAG_NONE;
        m_nHotHandle = 0;
    } else if ((m_nHotHandle = HitHandle(CPoint(x, y))) != 0) {
        m_nDragMode = MODE_OVER_HANDLE;
    } else {
        CToolViewSite* site = GetActiveSite();
        const CPoint f = site ? site->ImageToClient(m_ptFixed) : m_ptFixed;
        const long long dx = x - f.x, dy = y - f.y;
        // 401 takes in a distance of exactly 20 pixels, whose square is 400. This test comes
        // before InsideQuad, so near the fixed point a press rotates instead of moving.
        if (dx * dx + dy * dy < 401)
            m_nDragMode = MODE_NEAR_FIXED;
        else if (InsideQuad(ClientToImage(CPoint(x, y))))
            m_nDragMode = MODE_INSIDE;
        else
            m_nDragMode = DRAG_NONE;
    }
    if (CToolViewSite* site = GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
}

void CDeformMt::BeginDrag(UINT flags, int x, int y)
{
    // Remembered so that OnToolKey can choose another operation in mid-drag as if the press had
    // just been made.
    m_nDragHoverMode = m_nDragMode;
    m_nOperation = ChooseOperation(m_nDragMode);
    // A press away from the outline still starts a drag, but with OP_NONE, which leaves the
    // corners alone.
    BeginDragWithMode(m_nDragMode == DRAG_NONE ? int(DRAG_DEFAULT) : m_nDragMode, flags, x, y);
}

void CDeformMt::OnDragStart()
{
    std::copy(m_quad, m_quad + 4, m_savedQuad);
    m_ptSavedFixed = m_ptFixed;
}

void CDeformMt::OnDragUpdate(UINT)
{
    if (!m_bHasRegion)
        return;
    // Each update starts again from the saved corners, so the operation sees the whole drag and
    // rounding does not build up.
    std::copy(m_savedQuad, m_savedQuad + 4, m_quad);
    m_ptFixed = m_ptSavedFixed;
    ApplyOperation();
}

// Computes the corners r from the saved corners q and the pointer, and stores them only if every
// step succeeds. ok turns false when a construction has no answer; centre turns false when the
// fixed point served as the pivot and must stay put. Callers restore m_quad and m_ptFixed
// beforehand, so a refused result shows the saved outline.
void CDeformMt::ApplyOperation()
{
    const Vec start = V(ClientToImage(m_ptDragStart));
    const Vec ptr = V(ClientToImage(m_ptCurrent));
    const Vec d = Sub(ptr, start);
    const Vec F = V(m_ptSavedFixed);
    Vec q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = V(m_savedQuad[i]);
    Vec r[4] = {q[0], q[1], q[2], q[3]};
    auto edgeDir = [&q](int k) { return Sub(q[Wrap(k + 1)], q[Wrap(k)]); };
    bool ok = true;
    bool centre = true;
    // At most one of the two calls matches the hot handle; the other leaves its index at 0, which
    // the chosen operation does not read.
    int c = 0, k = 0;
    HandleCorner(m_nHotHandle, c);
    HandleEdge(m_nHotHandle, k);

    switch (m_nOperation) {
    case OP_MOVE:
        for (Vec& p : r)
            p = VAdd(p, d);
        break;
    case OP_SCALE:
    case OP_SCALE_PROPORTIONAL: {
        Vec t = ptr;
        if (m_nOperation == OP_SCALE_PROPORTIONAL)
            ok = Project(ptr, q[c], Sub(q[Wrap(c + 2)], q[c]), t);
        // The corner follows the pointer and the opposite corner stays. The two neighbours slide
        // along their edges to the opposite corner so that the moved edges keep their directions.
        // On a square (0, 10), (10, 10), (10, 0), (0, 0), dragging corner 1 to (20, 15) puts
        // corner 2 at (20, 0) and corner 0 at (0, 15).
        r[c] = t;
        ok = ok && Intersect(q[Wrap(c + 1)], edgeDir(c + 1), t, edgeDir(c), r[Wrap(c + 1)]);
        ok = ok && Intersect(q[Wrap(c + 2)], edgeDir(c + 2), t, edgeDir(c + 3), r[Wrap(c + 3)]);
        break;
    }
    case OP_STRETCH_EDGE:
        // The edge is moved parallel to itself through the pointer, and its two ends slide along
        // the lines of the neighbouring edges.
        ok = Intersect(ptr, edgeDir(k), q[Wrap(k + 3)], edgeDir(k + 3), r[k]) &&
             Intersect(ptr, edgeDir(k), q[Wrap(k + 1)], edgeDir(k + 1), r[Wrap(k + 1)]);
        break;
    case OP_SCALE_ABOUT_FIXED:
    case OP_SCALE_PROPORTIONAL_ABOUT_FIXED: {
        Vec t = ptr;
        if (m_nOperation == OP_SCALE_PROPORTIONAL_ABOUT_FIXED)
            ok = Project(ptr, q[c], Sub(F, q[c]), t);
        // A corner level with the fixed point has no ratio on that axis, so the factor is 1. With
        // F = (50, 50), dragging a corner from (100, 100) to (150, 75) gives 2 and 0.5, and a
        // corner at (0, 0) goes to (-50, 25).
        const double sx = q[c].x == F.x ? 1 : (t.x - F.x) / (q[c].x - F.x);
        const double sy = q[c].y == F.y ? 1 : (t.y - F.y) / (q[c].y - F.y);
        for (int i = 0; i < 4; ++i)
            r[i] = {F.x + (q[i].x - F.x) * sx, F.y + (q[i].y - F.y) * sy};
        centre = false;
        break;
    }
    case OP_STRETCH_ABOUT_FIXED: {
        // Signed distances from F along the edge's normal.
        const Vec e = edgeDir(k);
        const double len = std::sqrt(Dot(e, e));
        if (len == 0) {
            ok = false;
            break;
        }
        const Vec n{-e.y / len, e.x / len};
        const double d0 = Dot(Sub(q[k], F), n);
        const double d1 = Dot(Sub(ptr, F), n);
        const double e0 = Dot(Sub(q[Wrap(k + 2)], F), n);
        // An edge running through the fixed point has no distance to scale from.
        if (d0 == 0) {
            ok = false;
            break;
        }
        // The opposite edge is scaled by the same ratio on its own side. With d0 = 20, d1 = 30 and
        // e0 = -20 it goes to -30. It is then laid parallel to the dragged edge, whatever its
        // direction was before.
        const Vec opposite = VAdd(F, Mul(n, e0 * d1 / d0));
        ok = Intersect(ptr, e, q[Wrap(k + 3)], edgeDir(k + 3), r[k]) &&
             Intersect(ptr, e, q[Wrap(k + 1)], edgeDir(k + 1), r[Wrap(k + 1)]) &&
             Intersect(opposite, e, q[Wrap(k + 1)], edgeDir(k + 1), r[Wrap(k + 2)]) &&
             Intersect(opposite, e, q[Wrap(k + 3)], edgeDir(k + 3), r[Wrap(k + 3)]);
        centre = false;
        break;
    }
    case OP_ROTATE:
    case OP_ROTATE_IN_STEPS: {
        const Vec v = Sub(start, F);
        const Vec w = Sub(ptr, F);
        const double lv = std::sqrt(Dot(v, v)), lw = std::sqrt(Dot(w, w));
        // With the press or the pointer exactly on the fixed point there is no angle to measure.
        if (lv == 0 || lw == 0) {
            ok = false;
            break;
        }
        // Rounding can take the cosine just past 1.
        double a = std::acos(std::clamp(Dot(v, w) / (lv * lw), -1.0, 1.0));
        // acos gives 0 to pi without a direction. Turning clockwise on the screen is therefore
        // taken as the rest of a full circle, since the formula below turns counterclockwise. From
        // (10, 0) to (0, 10) the angle becomes 270 degrees, which carries (10, 0) to (0, 10).
        if (Cross(v, w) > 0)
            a = 2 * M_PI - a;
        if (m_nOperation == OP_ROTATE_IN_STEPS)
            a = std::round(a / kStep15) * kStep15;
        const double sa = std::sin(a), ca = std::cos(a);
        for (int i = 0; i < 4; ++i) {
            const Vec o = Sub(q[i], F);
            r[i] = {F.x + (o.y * sa + o.x * ca), F.y + (o.y * ca - o.x * sa)};
        }
        centre = false;
        break;
    }
    case OP_MOVE_FIXED_POINT:
        if (Representable(ptr)) {
            m_ptFixed = CPoint(LONG(ptr.x), LONG(ptr.y));
            // From now on the user's point is kept; ComputeCentre does nothing until Prepare sets
            // the flag again.
            m_bFollowCentre = false;
        }
        return;
    case OP_SKEW:
    case OP_SKEW_ALONG_EDGE:
    case OP_SKEW_ABOUT_FIXED:
    case OP_SKEW_ALONG_EDGE_ABOUT_FIXED: {
        Vec t = ptr;
        if (m_nOperation == OP_SKEW_ALONG_EDGE || m_nOperation == OP_SKEW_ALONG_EDGE_ABOUT_FIXED)
            ok = Project(ptr, q[k], edgeDir(k), t);
        if (!ok)
            break;
        const Vec mid = Mul(VAdd(q[k], q[Wrap(k + 1)]), 0.5);
        // The edge is carried along so that its midpoint lands on the target; both ends move by
        // the same amount and its length is kept.
        const Vec delta = Sub(t, mid);
        r[k] = VAdd(q[k], delta);
        r[Wrap(k + 1)] = VAdd(q[Wrap(k + 1)], delta);
        const bool mirror = m_nOperation == OP_SKEW_ABOUT_FIXED || m_nOperation == OP_SKEW_ALONG_EDGE_ABOUT_FIXED;
        // When the fixed point lies on the edge's own line there is no distance to mirror across,
        // so the opposite edge stays.
        const bool onLine = Cross(edgeDir(k), Sub(F, q[k])) == 0;
        if (!mirror || onLine)
            break;
        centre = false;
        const Vec e = edgeDir(k);
        // Sets up a frame with F as origin and the x axis along the edge, so y is the distance
        // from F across the edge and x the skew. A vertical edge gets its angle directly, to avoid
        // dividing by zero.
        const double theta = e.x == 0 ? M_PI / 2 : std::atan(e.y / e.x);
        const double cs = std::cos(theta), sn = std::sin(theta);
        auto toFrame = [&](Vec p) {
            const Vec o = Sub(p, F);
            return Vec{o.x * cs + o.y * sn, -o.x * sn + o.y * cs};
        };
        auto fromFrame = [&](Vec p) { return Vec{F.x + p.x * cs - p.y * sn, F.y + p.x * sn + p.y * cs}; };
        // Each pair joins an opposite corner to the moved corner at the other end of the same side
        // edge.
        const int pairs[2][2] = {{Wrap(k + 3), k}, {Wrap(k + 2), Wrap(k + 1)}};
        for (const auto& pr : pairs) {
            const Vec so = toFrame(q[pr[0]]);
            const Vec sp = toFrame(q[pr[1]]);
            const Vec np = toFrame(r[pr[1]]);
            Vec no = so;
            if (sp.y != 0)
                no.y = so.y * (np.y / sp.y);
            // The sideways shift is scaled by the ratio of the distances from F. If a corner goes
            // from (-10, 20) to (-5, 20), its partner at (-10, -20) has the ratio -1 and goes to
            // (-15, -20).
            if (np.y != 0)
                no.x = so.x + (np.x - sp.x) * (no.y / np.y);
            r[pr[0]] = fromFrame(no);
        }
        break;
    }
    case OP_DISTORT:
    case OP_DISTORT_ALONG_EDGE:
    case OP_DISTORT_ABOUT_FIXED:
    case OP_PERSPECTIVE: {
        Vec t = ptr;
        int mirrored = -1;
        if (m_nOperation == OP_DISTORT_ALONG_EDGE || m_nOperation == OP_PERSPECTIVE) {
            // For corner 0 the lower neighbour is index -1, which Wrap turns into 3.
            const Vec a = q[Wrap(c - 1)], b = q[Wrap(c + 1)];
            Vec pa, pb;
            const bool okA = Project(ptr, q[c], Sub(q[c], a), pa);
            const bool okB = Project(ptr, q[c], Sub(b, q[c]), pb);
            if (!okA && !okB) {
                ok = false;
                break;
            }
            // The pointer snaps to the nearer of the two edge lines. An edge of zero length counts
            // as infinitely far, so the other one is taken, and a tie goes to the lower neighbour.
            const double da = okA ? Dot(Sub(ptr, pa), Sub(ptr, pa)) : INFINITY;
            const double db = okB ? Dot(Sub(ptr, pb), Sub(ptr, pb)) : INFINITY;
            const bool useB = db < da;
            t = useB ? pb : pa;
            if (m_nOperation == OP_PERSPECTIVE)
                mirrored = useB ? Wrap(c + 1) : Wrap(c - 1);
        } else if (m_nOperation == OP_DISTORT_ABOUT_FIXED) {
            mirrored = Wrap(c + 2);
        }
        r[c] = t;
        // The mirrored corner moves by the same offset the other way. For the perspective
        // operation, a corner going from (0, 0) to (2, 0) sends its neighbour from (10, 0) to (8,
        // 0), so the edge narrows from both ends.
        if (mirrored >= 0)
            r[mirrored] = VAdd(q[mirrored], Sub(q[c], t));
        break;
    }
    default:
        return;
    }
    // Parallel lines, zero-length projections and corners out of range leave
    // the saved quad.
    if (!ok)
        return;
    // All four corners are checked before any is stored, so the outline is never half updated.
    for (const Vec& p : r)
        if (!Representable(p))
            return;
    for (int i = 0; i < 4; ++i)
        m_quad[i] = CPoint(LONG(std::lround(r[i].x)), LONG(std::lround(r[i].y)));
    // After operations that do not pivot on it, the fixed point returns to the centre, unless the
    // user has placed it by hand.
    if (centre)
        ComputeCentre();
    else if (m_bFollowCentre && m_nOperation != OP_SCALE_ABOUT_FIXED && m_nOperation != OP_STRETCH_ABOUT_FIXED &&
             m_nOperation != OP_SCALE_PROPORTIONAL_ABOUT_FIXED && m_nOperation != OP_ROTATE &&
             m_nOperation != OP_ROTATE_IN_STEPS && m_nOperation != OP_SKEW_ABOUT_FIXED &&
             m_nOperation != OP_SKEW_ALONG_EDGE_ABOUT_FIXED)
        ComputeCentre();
}

void CDeformMt::OnDragEnd(UINT)
{
    // Moving the fixed point changes no pixels, so there is nothing to render.
    if (m_nOperation == OP_NONE || m_nOperation == OP_MOVE_FIXED_POINT || !m_bHasRegion)
        return;
    if (std::equal(m_quad, m_quad + 4, m_savedQuad))
        return;
    Render();
}

BOOL CDeformMt::OnToolKey(BOOL, UINT key, UINT, UINT)
{
    // 16, 17 and 18 are the virtual key codes of Shift, Ctrl and Alt.
    if (key != 16 && key != 17 && key != 18)
        return TRUE;
    if (ReadModifiers() && m_bDragging) {
        // The XOR figure is erased with the corners it was drawn with, before the new operation
        // replaces them.
        HideFeedback();
        m_nOperation = ChooseOperation(m_nDragHoverMode);
        std::copy(m_savedQuad, m_savedQuad + 4, m_quad);
        m_ptFixed = m_ptSavedFixed;
        ApplyOperation();
        ShowFeedback();
    }
    if (CToolViewSite* site = GetActiveSite()) {
        site->RefreshCursor();
        site->RefreshStatusText();
    }
    return TRUE;
}

BOOL CDeformMt::OnToolSysKey(BOOL down, UINT key, UINT repeat, UINT flags)
{
    if (key != 16 && key != 17 && key != 18)
        return FALSE;
    OnToolKey(down, key, repeat, flags);
    return TRUE;
}

// --- rendering

void CDeformMt::Render()
{
    CLayer* layer = CurrentDeformLayer();
    CCrestollDoc* doc = m_pDoc;
    if (!layer || !m_pLayerCopy || !doc || !m_bHasRegion)
        return;
    CSelection* selection = doc->GetSelection();
    // The originals are put back before the undo record is made, so the record holds the
    // undeformed layer and selection.
    layer->Copy(*m_pLayerCopy);
    if (selection && m_pSelectionCopy)
        selection->Assign(*m_pSelectionCopy);

    doc->BeginUndoGroup();
    CDeformHintData own;
    doc->UpdateAllViewsAndItems(kHintOutlineChanging, &own);
    std::unique_ptr<CUndoEvent> event;
    // Later renderings start from the same originals, which the first record already holds, so
    // they add none.
    if (m_bRenderPending) {
        event = GetUndoFactory().CreateUndoEvent(doc, kUndoDeform);
        if (auto* undo = dynamic_cast<CUndoDeform*>(event.get()))
            undo->Record(layer, selection);
    }
    double quad[8];
    // The order expected here is corners 3, 2, 0, 1, the same that Prepare reads from a text
    // layer.
    QuadSetCorners(quad, m_quad[3].x, m_quad[3].y, m_quad[2].x, m_quad[2].y, m_quad[0].x, m_quad[0].y, m_quad[1].x,
                   m_quad[1].y);
    CDeformerCrestoll deformer;
    bool ready = false;
    if (m_bTextLayer) {
        auto* text = static_cast<CTextLayer*>(layer);
        ready = deformer.SetQuadForText(text, quad);
        if (ready)
            deformer.AddTextLayerJob(text, false);
    } else if (selection && !selection->IsEmpty()) {
        ready = deformer.SetQuadForSelection(selection, quad);
        if (ready) {
            deformer.AddLayerSelectionJob(doc, layer, selection, m_nSelectionMode, m_nResampling);
            deformer.AddSelectionJob(doc, selection, m_nResampling);
        }
    } else {
        ready = deformer.SetQuadForLayer(doc, layer, quad, true, true);
        if (ready)
            deformer.AddLayerJob(doc, layer, m_nResampling, true, true);
    }
    // When the quad is refused, the group is closed without a record and m_bRenderPending stays
    // set, so the next successful run still records.
    if (!ready) {
        doc->EndUndoGroup();
        return;
    }
    SetProgressText(LoadResourceString(kIdsDeforming).c_str());
    deformer.SetProgressCallback([](int percent) {
        SendProgressMessage(WPARAM(percent), 100);
        return 1;
    });
    deformer.Run();
    EndProgress();
    if (event) {
        doc->AddUndoRecord(std::move(event), "Deform");
        m_bRenderPending = false;
    }
    doc->UpdateAllViewsAndItems(kHintOutlineChanged, &own);
    doc->UpdateAllViewsAndItems(kHintPixels, &own);
    CDocumentLayer hint(layer->GetId());
    doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    doc->EndUndoGroup();
}

// --- document and view events

void CDeformMt::OnUpdate(CView*, LPARAM hint, CObject* hintObject)
{
    // A hint of zero passes as a general update; other hints pass only with one of the chosen
    // bits.
    if (hint != 0 && !(DWORD(hint) & kPrepareHints))
        return;
    // Our own renderings: the copies stay.
    if (dynamic_cast<CDeformHintData*>(hintObject))
        return;
    // Preparing in mid-drag would replace the corners and copies that the drag is working from.
    if (m_bDragging)
        return;
    HideFeedback();
    Prepare();
    ShowFeedback();
}

void CDeformMt::Activate()
{
    CBaseMt::Activate();
    Prepare();
}

void CDeformMt::Deactivate()
{
    DropAll();
}

void CDeformMt::OnToolActivateView(BOOL activate, CView* view)
{
    if (activate) {
        // ToggleFeedback draws nothing without a region, so the outline has to be prepared before
        // the figure is shown.
        Prepare();
        ReadModifiers();
        if (GetToolManager()->GetHideCount() == 1)
            ShowFeedback();
    } else {
        CancelDrag();
        // Hidden before DropAll, for after it ToggleFeedback would return early and leave the
        // figure on the screen. The count tests here and above keep repeated calls from hiding or
        // showing twice.
        if (GetToolManager()->GetHideCount() == 0)
            HideFeedback();
        DropAll();
    }
    (void)view;
}

void CDeformMt::OnViewGone(CView* view)
{
    // Compares documents, not views: closing any view of the prepared document drops the region
    // and the pointer to the document.
    if (view && m_pDoc && view->GetDocument() == m_pDoc) {
        CancelDrag();
        DropAll();
    }
}

// --- feedback, cursor, status

void CDeformMt::ToggleFeedback()
{
    if (!m_bHasRegion)
        return;
    CToolViewSite* site = GetActiveSite();
    if (!site)
        return;
    if (m_quad[0] == m_quad[1] && m_quad[1] == m_quad[2] && m_quad[2] == m_quad[3])
        return;
    CXorFeedbackDC dc;
    if (!dc)
        return;
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&black);
    CPoint c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = site->ImageToClient(m_quad[i]);
    // Starting at corner 3 and drawing to 0, 1, 2 and 3 closes the outline.
    dc->MoveTo(c[3].x, c[3].y);
    for (int i = 0; i < 4; ++i)
        dc->LineTo(c[i].x, c[i].y);
    for (int h = 2; h <= 9; ++h) {
        const CPoint p = site->ImageToClient(GetHandlePoint(h));
        dc->Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    }
    const CPoint f = site->ImageToClient(m_ptFixed);
    CRect square(f.x - 4, f.y - 4, f.x + 5, f.y + 5);
    dc->MoveTo(square.left, f.y);
    dc->LineTo(square.right, f.y);
    dc->MoveTo(f.x, square.top);
    dc->LineTo(f.x, square.bottom);
    CRect inner = square;
    inner.DeflateRect(2, 2);
    dc->Ellipse(inner.left, inner.top, inner.right, inner.bottom);
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    dc->SelectObject(&dotted);
    CRect ring = square;
    ring.InflateRect(20, 20);
    dc->Ellipse(ring.left, ring.top, ring.right, ring.bottom);
    // The pens are local and are destroyed on return, so the earlier pen is selected again first.
    dc->SelectObject(old);
}

void CDeformMt::DrawFeedback(CDC*)
{
    ToggleFeedback();
}

// Sorts a handle's direction into classes 1 to 4 for the cursor, or 0 for no handle, the fixed
// point or a collapsed edge. It uses the present corners, so the cursor turns with the outline.
int CDeformMt::GetDirectionClass(int handle) const
{
    // Angles in degrees on the screen (y down); false for a degenerate edge.
    auto towards = [](CPoint from, CPoint to, double& degrees) {
        if (from == to)
            return false;
        degrees = std::atan2(double(to.y - from.y), double(to.x - from.x)) * 180 / M_PI;
        return true;
    };
    // A cursor points both ways, so angles 180 degrees apart are the same; they are brought into
    // the range above -90 up to 90.
    auto fold = [](double degrees) {
        while (degrees > 90)
            degrees -= 180;
        while (degrees <= -90)
            degrees += 180;
        return degrees;
    };
    // Handles 2 to 9: corner 3, edge 2, corner 2, edge 3, edge 1, corner 0,
    // edge 0, corner 1; edge k joins corners k and k + 1.
    static const struct {
        bool corner;
        int index;
    } kinds[10] = {{}, {}, {true, 3}, {false, 2}, {true, 2}, {false, 3}, {false, 1}, {true, 0}, {false, 0}, {true, 1}};
    if (handle < 2 || handle > 9)
        return 0;
    const int k = kinds[handle].index;
    double angle = 0;
    if (kinds[handle].corner) {
        double a = 0, b = 0;
        if (!towards(m_quad[k], m_quad[(k + 1) % 4], a) || !towards(m_quad[k], m_quad[(k + 3) % 4], b))
            return 0;
        // Averaging two angles on either side of 180 can give the reverse of the bisector, which
        // fold makes equal again. The top left corner of an upright outline has 90 and 0, so 45,
        // and falls into class 2.
        angle = fold((a + b) / 2);
    } else {
        if (!towards(m_quad[k], m_quad[(k + 1) % 4], angle))
            return 0;
        angle = fold(angle);
    }
    // An edge is dragged across its direction and a corner along its bisector, so classes 1 and 3
    // are exchanged between them.
    switch (int(std::lround(angle / 45))) {
    case 0: return kinds[handle].corner ? 3 : 1;
    case -1: return 4;
    case 1: return 2;
    default: return kinds[handle].corner ? 1 : 3;
    }
}

BOOL CDeformMt::GetToolCursor(QCursor* cursor)
{
    // During a drag the operation in progress counts; otherwise the one that a press would start.
    const int op = m_bDragging ? m_nOperation : ChooseOperation(m_nDragMode);
    const int id = DeformCursorId(op, GetDirectionClass(m_nHotHandle));
    if (id && LoadToolCursor(id, cursor))
        return TRUE;
    *cursor = QCursor(Qt::ArrowCursor);
    return TRUE;
}

BOOL CDeformMt::GetPositionText(CString& text)
{
    CBaseMt::GetPositionText(text);
    const int op = m_bDragging ? m_nOperation : ChooseOperation(m_nDragMode);
    // kTips is indexed by the operation number, so its entries must stay in the order of the OP_
    // values.
    CString tip(kTips[std::clamp(op, int(OP_NONE), int(OP_PERSPECTIVE))]);
    text = text.IsEmpty() ? tip : CString((std::string(text.GetString()) + "   " + tip.GetString()).c_str());
    return TRUE;
}
