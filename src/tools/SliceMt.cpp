/*
 * Adds, moves and deletes the slice guides of the document and changes the matrix of cells along
 * with them. OnHover picks a guide or the kind of new guide, BeginDrag turns that into a drag
 * mode, OnDragStart opens the undo group and puts in a new guide with its cells, OnDragUpdate
 * moves it, and OnDragEnd settles the cells, closes the group and sorts. During a drag the lists
 * may be out of order, so a guide's place is counted by RankOf and not taken from its index. A
 * right click edits one cell through a dialog.
 */
#include "tools/SliceMt.h"

#include <QCursor>

#include <algorithm>

#include "Libraries/Geometry/LtGeneral.h"
#include "commands/ImageSliceDlg.h"
#include "document/CrestollDoc.h"
#include "document/ImageSlice.h"
#include "document/Slices.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UrlHistory.h"
#include "platform/resources/ResourceStringTable.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "tools/ImageMapMt.h"
#include "tools/ToolViewSite.h"

IMPLEMENT_DYNAMIC(CSliceMt, CBaseMt)

namespace {

const StringEntry kStrings[] = {
    {480, "New Image Slice"},
    {481, "Edit Image Slice"},
    {482, "Delete Image Slice"},
};
const ResourceStringRegistration kRegistration(kStrings, "slices");

constexpr UINT kMkShift = 0x0004;

// The view's image-to-client transform as the guides' hit test takes it.
CLtGeneral DocToDevice(const CToolViewSite& site)
{
    const Affine2D a = site.GetImageToClientMatrix();
    // The engine's m21 is the y coefficient of x'; the transform calls it m12.
    return CLtGeneral(a.m11, a.m21, a.dx, a.m12, a.m22, a.dy);
}

// How many guides other than skip come before position (equal ones before
// skip's index count as before).
int RankOf(const CSlices& guides, LONG position, int skip)
{
    // With guides 10, 30, 30 and position 30, skip 2 gives 2 (the 10 and the earlier 30) and skip
    // 1 gives 1. With skip -1 every equal guide counts, so a new guide at 30 gets 3.
    int rank = 0;
    for (int j = 0; j < guides.GetSize(); ++j) {
        if (j == skip)
            continue;
        const LONG p = guides.GetAt(j);
        if (p < position || (p == position && (skip < 0 || j < skip)))
            ++rank;
    }
    return rank;
}

// A band of empty cells goes in at index: a row, or a cell in every row.
void InsertBand(CImageSliceMatrix& matrix, bool column, int index, int cellsPerRow)
{
    if (!column) {
        // An index past the end becomes an append: 5 in a matrix of 3 rows inserts at 3.
        index = std::clamp(index, 0, int(matrix.GetSize()));
        // As a pointer: the array overload would insert the row's cells.
        matrix.InsertAt(index, static_cast<void*>(new CImageSliceArray(cellsPerRow)));
        return;
    }
    for (int r = 0; r < matrix.GetSize(); ++r) {
        CImageSliceArray* row = matrix.GetAt(r);
        // Each row gets a cell object of its own, and a row shorter than index gets it at its end.
        row->InsertAt(std::clamp(index, 0, int(row->GetSize())), static_cast<void*>(new CImageSlice()));
    }
}

void RemoveBand(CImageSliceMatrix& matrix, bool column, int index)
{
    if (!column) {
        // An index outside the array is ignored and not clamped, since clamping would delete a
        // neighbouring band instead.
        if (index >= 0 && index < matrix.GetSize())
            matrix.DeleteRange(index, 1);
        return;
    }
    for (int r = 0; r < matrix.GetSize(); ++r) {
        CImageSliceArray* row = matrix.GetAt(r);
        if (index >= 0 && index < row->GetSize())
            row->DeleteRange(index, 1);
    }
}

void MoveBand(CImageSliceMatrix& matrix, bool column, int from, int to)
{
    // Serves both the matrix, whose elements are rows, and a single row, whose elements are cells.
    // The target counts after the removal: moving 1 to 3 in A B C D gives A C D B.
    auto move = [from, to](auto& array) {
        if (from < 0 || from >= array.GetSize() || to < 0 || to >= array.GetSize())
            return;
        // The same object is taken out and put back, so links and texts travel with it. As void*
        // it also selects the pointer overload of InsertAt.
        void* element = array.GetAt(from);
        array.RemoveAt(from);
        array.InsertAt(to, element);
    };
    if (!column) {
        move(matrix);
        return;
    }
    for (int r = 0; r < matrix.GetSize(); ++r)
        move(*matrix.GetAt(r));
}

// The band holding position among guides that split 0..extent; -1 outside.
int BandOf(const CSlices& guides, LONG position, LONG extent)
{
    // The guides must be in ascending order. With guides 100 and 200 and an extent of 300,
    // position 100 is already in band 1, 250 is in band 2, and 300 is outside.
    if (position < 0 || position >= extent)
        return -1;
    LONG from = 0;
    for (int i = 0; i < guides.GetSize(); ++i) {
        const LONG to = guides.GetAt(i);
        if (position >= from && position < to)
            return i;
        from = to;
    }
    return position >= from ? int(guides.GetSize()) : -1;
}

}  // namespace

CSliceMt::CSliceMt() : CBaseMt(ID_TOOL_SLICE) {}

CSliceMt::~CSliceMt() = default;

bool CSliceMt::MovesVertical() const
{
    return m_nDragMode == MODE_MOVE_VERTICAL || m_nDragMode == MODE_NEW_VERTICAL;
}

void CSliceMt::OnHover(UINT flags, int x, int y)
{
    // The base class goes first because the mode it leaves is replaced below in every case.
    CBaseMt::OnHover(flags, x, y);
    m_bShiftAtHover = (flags & kMkShift) ? TRUE : FALSE;
    m_nGuide = -1;
    CCrestollDoc* doc = GetActiveDocument();
    CToolViewSite* site = GetActiveSite();
    if (doc && site) {
        const CLtGeneral docToDevice = DocToDevice(*site);
        // Horizontal guides are tried first, so where two guides cross the horizontal one is
        // grabbed.
        m_nGuide = doc->GetHorizontalSlices()->FindGuide(x, y, kGuideTolerance, docToDevice);
        if (m_nGuide >= 0) {
            m_nDragMode = MODE_ON_HORIZONTAL;
        } else {
            m_nGuide = doc->GetVerticalSlices()->FindGuide(x, y, kGuideTolerance, docToDevice);
            if (m_nGuide >= 0)
                m_nDragMode = MODE_ON_VERTICAL;
        }
    }
    if (m_nGuide < 0)
        m_nDragMode = m_bShiftAtHover ? MODE_NEW_VERTICAL : MODE_NEW_HORIZONTAL;
    if (site)
        site->RefreshCursor();
}

void CSliceMt::BeginDrag(UINT flags, int x, int y)
{
    // Mode 2 stands for a drag that touches no guide: OnDragUpdate and OnDragEnd have no guide
    // case for it.
    int mode = 2;
    switch (m_nDragMode) {
    case MODE_ON_HORIZONTAL: mode = MODE_MOVE_HORIZONTAL; break;
    case MODE_NEW_HORIZONTAL: mode = MODE_NEW_HORIZONTAL; break;
    case MODE_ON_VERTICAL: mode = MODE_MOVE_VERTICAL; break;
    case MODE_NEW_VERTICAL: mode = MODE_NEW_VERTICAL; break;
    default: break;
    }
    BeginDragWithMode(mode, flags, x, y);
}

void CSliceMt::OnDragStart()
{
    m_ptAnchor = m_ptCurrentImage = ClientToImage(m_ptDragStart);
    // The drag stays tied to this document. OnDragUpdate stops moving the guide while another one
    // is active, and OnDragEnd finishes the work here.
    m_pDragDoc = GetActiveDocument();
    m_pUndo.reset();
    if (!m_pDragDoc)
        return;
    CCrestollDoc* doc = m_pDragDoc;
    const bool vertical = MovesVertical();
    CSlices& guides = vertical ? *doc->GetVerticalSlices() : *doc->GetHorizontalSlices();
    // The index came from the hover; the list may have changed since.
    if ((m_nDragMode == MODE_MOVE_HORIZONTAL || m_nDragMode == MODE_MOVE_VERTICAL) &&
        (m_nGuide < 0 || m_nGuide >= guides.GetSize()))
        m_nDragMode = 2;
    if (m_nGuide < 0)
        m_nGuide = int(guides.GetSize());
    // OnDragEnd must close this group. The undo event is created before the guide list and the
    // matrix change, and joins the document at the end of the drag.
    doc->BeginUndoGroup();
    m_pUndo = GetUndoFactory().CreateUndoEvent(doc, kUndoImageSlice);
    switch (m_nDragMode) {
    case MODE_MOVE_HORIZONTAL:
    case MODE_MOVE_VERTICAL:
        m_strStepName = LoadResourceString(481).c_str();
        m_nStartRank = RankOf(guides, guides.GetAt(m_nGuide), m_nGuide);
        break;
    case MODE_NEW_HORIZONTAL:
    case MODE_NEW_VERTICAL: {
        m_strStepName = LoadResourceString(480).c_str();
        const LONG position = vertical ? m_ptAnchor.x : m_ptAnchor.y;
        // Ranked before it is added, so every guide at the same position counts as before it. With
        // guides 100 and 200, a new one at 150 gets rank 1 and its empty band goes in at index 2,
        // between 150 and 200.
        m_nStartRank = RankOf(guides, position, -1);
        // Add puts the guide at the end of the list, so its index is the old size, whatever its
        // rank.
        m_nGuide = int(guides.GetSize());
        guides.Add(position);
        // The split band keeps its cells above (left of) the new guide.
        const int cellsPerRow = int(doc->GetVerticalSlices()->GetSize()) + 1;
        InsertBand(*doc->GetSliceMatrix(), vertical, m_nStartRank + 1, cellsPerRow);
        break;
    }
    default:
        break;
    }
}

void CSliceMt::OnDragUpdate(UINT)
{
    m_ptCurrentImage = ClientToImage(m_ptCurrent);
    m_rcDrag = CRect(m_ptAnchor, m_ptCurrentImage);
    m_rcDrag.NormalizeRect();
    CCrestollDoc* doc = m_pDragDoc;
    if (!doc || doc != GetActiveDocument())
        return;
    switch (m_nDragMode) {
    case MODE_MOVE_HORIZONTAL:
    case MODE_NEW_HORIZONTAL:
        if (m_nGuide >= 0 && m_nGuide < doc->GetHorizontalSlices()->GetSize())
            doc->GetHorizontalSlices()->SetAt(m_nGuide, m_ptCurrentImage.y);
        break;
    case MODE_MOVE_VERTICAL:
    case MODE_NEW_VERTICAL:
        if (m_nGuide >= 0 && m_nGuide < doc->GetVerticalSlices()->GetSize())
            doc->GetVerticalSlices()->SetAt(m_nGuide, m_ptCurrentImage.x);
        break;
    default:
        break;
    }
}

void CSliceMt::OnDragEnd(UINT)
{
    CCrestollDoc* doc = m_pDragDoc;
    // Both members are emptied before the early return, so that no later drag finds an old
    // document or undo event.
    m_pDragDoc = nullptr;
    std::unique_ptr<CUndoEvent> undo = std::move(m_pUndo);
    if (!doc)
        return;
    const int mode = m_nDragMode;
    // The range 16 to 20 also takes in MODE_ON_VERTICAL (18), which is a hover mode and is
    // therefore left out by name.
    if (mode >= MODE_MOVE_HORIZONTAL && mode <= MODE_NEW_VERTICAL && mode != MODE_ON_VERTICAL) {
        const bool vertical = MovesVertical();
        CSlices& guides = vertical ? *doc->GetVerticalSlices() : *doc->GetHorizontalSlices();
        const LONG extent = vertical ? doc->GetWidth() : doc->GetHeight();
        if (m_nGuide >= 0 && m_nGuide < guides.GetSize()) {
            const LONG position = guides.GetAt(m_nGuide);
            // A guide exactly on the border stays: with a height of 300, position 300 is kept,
            // while 301 and -1 delete it.
            if (position < 0 || position > extent) {
                m_strStepName = LoadResourceString(482).c_str();
                // The band to remove follows from the rank at the press, as the present position
                // is outside the picture. For a new guide it is the empty band that OnDragStart
                // put in.
                guides.RemoveAt(m_nGuide);
                // The bands on both sides merge into the one above (left).
                RemoveBand(*doc->GetSliceMatrix(), vertical, m_nStartRank + 1);
            } else if (mode == MODE_NEW_HORIZONTAL || mode == MODE_NEW_VERTICAL) {
                // The new guide may have been dragged past others: its empty
                // cells follow it to the band it now splits.
                const int rank = RankOf(guides, position, m_nGuide);
                // A guide placed at rank 0 and dropped past one other now has rank 1, so its empty
                // band goes from index 1 to 2. Moving an existing guide does not come here and
                // leaves the cells in their order.
                if (rank != m_nStartRank)
                    MoveBand(*doc->GetSliceMatrix(), vertical, m_nStartRank + 1, rank + 1);
            }
        }
        if (undo)
            doc->AddUndoRecord(std::move(undo), m_strStepName.GetString());
    }
    doc->EndUndoGroup();
    // Sorting waits until the drag is over, because it could put another guide at index m_nGuide.
    // BandOf depends on the sorted order.
    doc->GetHorizontalSlices()->Sort();
    doc->GetVerticalSlices()->Sort();
    doc->SetModifiedFlag(TRUE);
    m_nGuide = -1;
}

void CSliceMt::OnToolRButtonDown(UINT flags, int x, int y)
{
    CBaseMt::OnToolRButtonDown(flags, x, y);
    CCrestollDoc* doc = GetActiveDocument();
    // The base class has had the click by now; if a drag is still going on, no dialog opens.
    if (IsDragging() || !doc || !doc->HasSliceGuides())
        return;
    const CPoint point = ClientToImage(CPoint(x, y));
    const int row = BandOf(*doc->GetHorizontalSlices(), point.y, doc->GetHeight());
    const int column = BandOf(*doc->GetVerticalSlices(), point.x, doc->GetWidth());
    CImageSlice* cell = row >= 0 && column >= 0 ? doc->GetSlice(row, column) : nullptr;
    if (!cell)
        return;
    CImageSliceDlg dialog(GetMainFrame());
    dialog.SetUrlHistory(&GetUrlHistory());
    dialog.SetUrl(cell->m_strLink);
    dialog.m_strAltText = cell->m_strAltText;
    if (RunLinkDialog(dialog) != IDOK)
        return;
    // The dialog may have outlived the document's cell (it ran modally).
    if (GetActiveDocument() != doc || doc->GetSlice(row, column) != cell)
        return;
    doc->BeginUndoGroup();
    // The event is created before the cell's link and text are overwritten.
    doc->AddUndoRecord(GetUndoFactory().CreateUndoEvent(doc, kUndoImageSlice), LoadResourceString(481).c_str());
    cell->m_strLink = dialog.GetURL();
    cell->m_strAltText = dialog.GetAltText();
    doc->SetModifiedFlag(TRUE);
    doc->EndUndoGroup();
}

// Draws every guide across the whole picture. Both ends are converted from image to client
// coordinates, so the lines follow the view's zoom and scroll position.
void CSliceMt::ToggleFeedback()
{
    CCrestollDoc* doc = GetActiveDocument();
    CToolViewSite* site = GetActiveSite();
    if (!doc || !site)
        return;
    CImageMapFeedbackDC dc;
    if (!dc)
        return;
    const CSlices& horizontal = *doc->GetHorizontalSlices();
    for (int i = 0; i < horizontal.GetSize(); ++i) {
        const LONG y = horizontal.GetAt(i);
        dc->MoveTo(site->ImageToClient(CPoint(0, y)));
        dc->LineTo(site->ImageToClient(CPoint(doc->GetWidth(), y)));
    }
    const CSlices& vertical = *doc->GetVerticalSlices();
    for (int i = 0; i < vertical.GetSize(); ++i) {
        const LONG x = vertical.GetAt(i);
        dc->MoveTo(site->ImageToClient(CPoint(x, 0)));
        dc->LineTo(site->ImageToClient(CPoint(x, doc->GetHeight())));
    }
}

void CSliceMt::DrawFeedback(CDC* dc)
{
    // The dc serves just for this test. ToggleFeedback opens its own and draws for the active
    // view, so painting another view must not set it off.
    if (PaintsActiveView(dc))
        ToggleFeedback();
}

BOOL CSliceMt::GetToolCursor(QCursor* cursor)
{
    switch (m_nDragMode) {
    case MODE_ON_HORIZONTAL:
    case MODE_MOVE_HORIZONTAL:
    case MODE_NEW_HORIZONTAL:
        *cursor = QCursor(m_nDragMode == MODE_NEW_HORIZONTAL ? Qt::SplitVCursor : Qt::SizeVerCursor);
        return TRUE;
    case MODE_ON_VERTICAL:
    case MODE_MOVE_VERTICAL:
    case MODE_NEW_VERTICAL:
        *cursor = QCursor(m_nDragMode == MODE_NEW_VERTICAL ? Qt::SplitHCursor : Qt::SizeHorCursor);
        return TRUE;
    default:
        return CBaseMt::GetToolCursor(cursor);
    }
}

BOOL CSliceMt::GetPositionText(CString& text)
{
    // The guides speak for themselves: no pointer position.
    text.Empty();
    return FALSE;
}

void CSliceMt::Deactivate()
{
    // Guide indexes do not outlast changes to the list, so none is kept while the tool is
    // inactive.
    m_nGuide = -1;
    m_bShiftAtHover = FALSE;
}
