/*
 * Holds the editable state of one open picture and keeps its lists, ids and current pointers in
 * step with each other. A new picture, from the dialog, stored parameters or a bitmap, is built as
 * one layer that goes through AddLayer, which assigns its id and selects it. Selecting a layer
 * crops the previous one to its content and grows the new one to the canvas, except in animations
 * and for text layers. Frames refer to layers by id and store a position and opacity for each,
 * which ApplyFrame writes back to the layers. The current layer and frame are plain pointers into
 * the owning lists, so code that empties or changes a list must also reset them.
 */
#include "document/CrestollDoc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "document/AppServices.h"
#include "document/DocParams.h"
#include "document/ImageInfo.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/NewImageDialog.h"
#include "document/Preferences.h"
#include "document/Slices.h"
#include "document/UndoEvent.h"
#include "document/UndoFactory.h"
#include "document/UndoStack.h"
#include "document/UpdateHints.h"
#include "platform/resources/ResourceStringTable.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

IMPLEMENT_DYNCREATE(CCrestollDoc, CDocument)

namespace {

CString DocString(unsigned id)
{
    return CString(LoadResourceString(id).c_str());
}

CString LayerName(int number)
{
    // String 247 is used as the format, so its text must take exactly one int.
    CString name;
    name.Format(DocString(247), number);
    return name;
}

}  // namespace

std::unique_ptr<CSelection> CCrestollDoc::NewCanvasSelection(int width, int height)
{
    auto selection = std::make_unique<CSelection>();
    selection->SetExtent(CRect(0, 0, width, height));
    return selection;
}

CCrestollDoc::CCrestollDoc()
    : m_pUndoStack(std::make_unique<CUndoStack>(this)), m_pImageInfo(std::make_unique<CImageInfo>())
{
    // Guides, grid and image maps exist from here on, which is why HasSliceGuides, GetSlice and
    // the image map methods use them without a null check.
    ResetSlicesAndMaps();
}

// Members are destroyed in reverse order of declaration, which would drop m_frames before
// m_pUndoStack. Clearing by hand gives the order needed here.
CCrestollDoc::~CCrestollDoc()
{
    // Undo steps may refer to the layers and frames: they go first.
    m_pUndoStack->ClearAll();
    m_pCurrentLayer = nullptr;
    m_pWorkLayer = nullptr;
    m_pCurrentFrame = nullptr;
    m_frames.clear();
    m_layers.clear();
}

BOOL CCrestollDoc::IsModified()
{
    return CDocument::IsModified();
}

void CCrestollDoc::SetModifiedFlag(BOOL modified)
{
    CDocument::SetModifiedFlag(modified);
}

// Empties the document but keeps the object usable. The id counters are not reset, so layers and
// frames added afterwards do not reuse ids given out before.
void CCrestollDoc::DeleteContents()
{
    m_pUndoStack->ClearAll();
    DeleteAllLayers();
    m_pSelection.reset();
    ResetSlicesAndMaps();
    DeleteAllFrames();
    m_nNativeFormat = 1;
    CDocument::DeleteContents();
}

void CCrestollDoc::DeleteAllLayers()
{
    // The current layer is a plain pointer into m_layers and would dangle once the list is
    // cleared.
    m_pCurrentLayer = nullptr;
    m_pWorkLayer = nullptr;
    m_layers.clear();
}

void CCrestollDoc::DeleteAllFrames()
{
    m_pCurrentFrame = nullptr;
    m_frames.clear();
}

void CCrestollDoc::ResetSlicesAndMaps()
{
    m_pHorzSlices = std::make_unique<CSlices>(CSlices::kHorizontal);
    m_pVertSlices = std::make_unique<CSlices>(CSlices::kVertical);
    // The grid has one row more than there are horizontal guides and one column more than there
    // are vertical ones, so no guides means 1 x 1.
    m_pSliceMatrix = std::make_unique<CImageSliceMatrix>(1, 1);
    m_pImageMaps = std::make_unique<CImageMapArray>();
}

// Takes the picture's settings either from parameters stored beforehand or from the dialog, then
// builds one layer and, for an animation, one frame that includes it. FALSE means the dialog was
// not confirmed, the bitmap could not be made or the base class refused.
BOOL CCrestollDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;

    CPreferences* prefs = GetPreferences();
    CDocParams params;
    GetNewDocParams(params);
    if (params.m_nSet) {
        m_nWidth = params.m_nWidth;
        m_nHeight = params.m_nHeight;
        m_nResolution = params.m_nResolution;
        m_nBackground = params.m_nBackground;
        m_bAnimation = params.m_nAnimation == CDocParams::kAnimation;
        // Stored parameters serve one picture: the flag is cleared and written back, so the next
        // new picture asks through the dialog again.
        params.m_nSet = 0;
        SetNewDocParams(params);
    } else {
        CNewImageValues values;
        values.width = prefs->GetImageWidth();
        values.height = prefs->GetImageHeight();
        values.resolution = prefs->GetImageResolution();
        values.background = prefs->GetImageBackground();
        values.sizeUnit = prefs->GetImageUnits();
        values.resolutionUnit = prefs->GetResolutionUnits();
        values.embedding = IsEmbedded() != FALSE;
        // A result other than 1 leaves before any size member or preference is written.
        if (RunNewImageDialog(values) != 1)
            return FALSE;
        m_nWidth = values.width;
        m_nHeight = values.height;
        m_nResolution = values.resolution;
        m_nBackground = values.background;
        m_bAnimation = values.animation == CDocParams::kAnimation;
        // The answers become the starting values of the next dialog. The animation choice is not
        // among them.
        prefs->SetImageWidth(values.width);
        prefs->SetImageHeight(values.height);
        prefs->SetImageResolution(values.resolution);
        prefs->SetImageBackground(values.background);
        prefs->SetImageUnits(values.sizeUnit);
        prefs->SetResolutionUnits(values.resolutionUnit);
    }

    const bool transparent = m_nBackground == kBackgroundTransparent;
    // White is the fill for the white background kind. For a transparent picture the value goes
    // unused, as the fill below is skipped.
    const COLORREF fill = m_nBackground == kBackgroundColour ? prefs->GetBackColour() : 0xFFFFFF;
    auto layer = std::make_unique<CLayer>();
    // A size no bitmap can have fails the new picture instead of leaving
    // a document without pixels.
    if (!layer->CreateBitmap(m_nWidth, m_nHeight, transparent))
        return FALSE;
    if (!transparent)
        layer->FillSelection(nullptr, fill, 100);
    layer->SetName(transparent ? LayerName(1) : DocString(246));
    layer->SetBlendMode(0);
    layer->SetOpacity(100);
    m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
    // Adding also selects, and selecting compares the layer with the canvas, so m_nWidth and
    // m_nHeight must be set by now.
    CLayer* added = AddLayer(std::move(layer));

    if (m_bAnimation) {
        auto frame = std::make_unique<CFrame>();
        frame->SetDelay(50);
        // The frame names the layer by its id, which AddLayer has just assigned; before that call
        // there may be no valid id to store.
        frame->IncludeLayer(added->GetId(), 0, 0, 100);
        m_pCurrentFrame = AddFrame(std::move(frame));
    }
    m_nNativeFormat = 1;
    UpdateAllViews(nullptr, kHintNewDocument, nullptr);
    return TRUE;
}

BOOL CCrestollDoc::NewFromBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent)
{
    // Checked before the base class starts a new document, so a null bitmap leaves the present one
    // untouched.
    if (!bitmap)
        return FALSE;
    if (!CDocument::OnNewDocument())
        return FALSE;
    // The size must be read before the bitmap is moved into the layer, after which this pointer is
    // null.
    m_nWidth = bitmap->GetWidth();
    m_nHeight = bitmap->GetHeight();
    m_nBackground = kBackgroundColour;
    auto layer = std::make_unique<CLayer>();
    layer->AttachBitmap(std::move(bitmap), transparent);
    layer->SetName(transparent ? LayerName(1) : DocString(246));
    layer->SetBlendMode(0);
    layer->SetOpacity(100);
    m_pSelection = NewCanvasSelection(m_nWidth, m_nHeight);
    AddLayer(std::move(layer));
    m_nNativeFormat = 1;
    UpdateAllViews(nullptr, kHintNewDocument, nullptr);
    return TRUE;
}

// --- Layers

void CCrestollDoc::AssignLayerId(CLayer* layer)
{
    // A layer coming back (undo) keeps its id, so frames find it again; a
    // new one, or one whose id is taken here, gets a fresh id.
    const int id = layer->GetId();
    bool taken = id == CLayer::kNoId;
    // A new layer needs no search: opening an animation adds thousands.
    for (size_t i = 0; i < m_layers.size() && !taken; ++i)
        if (m_layers[i].get() != layer && m_layers[i]->GetId() == id)
            taken = true;
    // With the counter at 5, a layer bringing the free id 9 keeps it and the counter moves to 10;
    // a second layer bringing 9 is given 10. The counter so stays above each id that has passed
    // through here.
    if (taken)
        layer->SetId(m_nNextLayerId++);
    else if (id >= m_nNextLayerId)
        m_nNextLayerId = id + 1;
}

CLayer* CCrestollDoc::AddLayer(std::unique_ptr<CLayer> layer)
{
    return InsertLayer(GetLayerCount(), std::move(layer));
}

CLayer* CCrestollDoc::InsertLayer(int index, std::unique_ptr<CLayer> layer)
{
    if (!layer)
        return nullptr;
    // An index out of range is clamped, not refused: -1 inserts at the bottom and anything above
    // the count goes on top.
    index = std::clamp(index, 0, GetLayerCount());
    CLayer* raw = layer.get();
    // Only the owning pointers shift inside the vector, not the layers, so m_pCurrentLayer stays
    // valid.
    m_layers.insert(m_layers.begin() + index, std::move(layer));
    AssignLayerId(raw);
    SelectLayer(index);
    return raw;
}

std::unique_ptr<CLayer> CCrestollDoc::RemoveLayerAt(int index)
{
    if (index < 0 || index >= GetLayerCount())
        return nullptr;
    std::unique_ptr<CLayer> layer = std::move(m_layers[size_t(index)]);
    m_layers.erase(m_layers.begin() + index);
    if (m_pWorkLayer == layer.get())
        m_pWorkLayer = nullptr;
    // The selection moves to the layer now at this index even if the removed one was not current:
    // taking index 2 out of 3 layers selects index 1. SelectLayer may still crop the removed layer
    // if it was current, which works because the local pointer keeps it alive.
    if (m_layers.empty())
        m_pCurrentLayer = nullptr;
    else
        SelectLayer(std::min(index, GetLayerCount() - 1));
    return layer;
}

std::unique_ptr<CLayer> CCrestollDoc::RemoveLayer(CLayer* layer)
{
    // A layer that is not in the list gives index -1, which RemoveLayerAt answers with null.
    return RemoveLayerAt(GetLayerIndex(layer));
}

// Outside animations the current layer covers the canvas, so tools can reach all of it, while the
// others are cropped to their content. The old layer must be shrunk before the pointer changes. An
// index out of range leaves no layer current.
void CCrestollDoc::SelectLayer(int index)
{
    if (m_pCurrentLayer)
        ShrinkLayerToContent(m_pCurrentLayer);
    m_pCurrentLayer = index >= 0 && index < GetLayerCount() ? m_layers[size_t(index)].get() : nullptr;
    if (m_pCurrentLayer)
        ExpandLayerToCanvas(m_pCurrentLayer);
}

CLayer* CCrestollDoc::GetLayer(int index) const
{
    return index >= 0 && index < GetLayerCount() ? m_layers[size_t(index)].get() : nullptr;
}

std::unique_ptr<CLayer> CCrestollDoc::SetLayer(std::unique_ptr<CLayer> layer, int index)
{
    // On a bad index the caller gets its own layer back, so a result equal to the argument means
    // nothing was replaced.
    if (!layer || index < 0 || index >= GetLayerCount())
        return layer;
    CLayer* raw = layer.get();
    std::swap(layer, m_layers[size_t(index)]);
    // The old layer has left the list by now, so a replacement carrying the same id keeps it and
    // the frames still find it.
    AssignLayerId(raw);
    if (m_pCurrentLayer == layer.get())
        m_pCurrentLayer = raw;
    return layer;
}

void CCrestollDoc::MoveLayer(int from, int to)
{
    const int count = GetLayerCount();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to)
        return;
    // The layer at one end of the range moves to the other end. With A B C D, moving 0 to 2 gives
    // B C A D, and moving 2 to 0 gives C A B D.
    if (from < to)
        std::rotate(m_layers.begin() + from, m_layers.begin() + from + 1, m_layers.begin() + to + 1);
    else
        std::rotate(m_layers.begin() + to, m_layers.begin() + from, m_layers.begin() + from + 1);
}

int CCrestollDoc::GetLayerIndex(const CLayer* layer) const
{
    if (!layer)
        return -1;
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i].get() == layer)
            return int(i);
    return -1;
}

int CCrestollDoc::GetCurrentLayerIndex() const
{
    return GetLayerIndex(m_pCurrentLayer);
}

// The walk's position is kept in the document, so a second walk over the layers started inside the
// first one disturbs it.
CLayer* CCrestollDoc::GetFirstLayer()
{
    m_nLayerIteration = 0;
    return GetLayer(0);
}

CLayer* CCrestollDoc::GetNextLayer()
{
    // The position stops at the count, so calls after the last layer go on returning null.
    if (m_nLayerIteration < GetLayerCount())
        ++m_nLayerIteration;
    return GetLayer(m_nLayerIteration);
}

CLayer* CCrestollDoc::GetLayerById(int id) const
{
    if (id == CLayer::kNoId)
        return nullptr;
    for (const auto& layer : m_layers)
        if (layer->GetId() == id)
            return layer.get();
    return nullptr;
}

int CCrestollDoc::GetLayerIndexOfId(int layerId) const
{
    // An unknown id gives -1, since GetLayerIndex accepts the null layer.
    return GetLayerIndex(GetLayerById(layerId));
}

int CCrestollDoc::GetLayerIdAt(int index) const
{
    const CLayer* layer = GetLayer(index);
    return layer ? layer->GetId() : CLayer::kNoId;
}

void CCrestollDoc::GetNextLayerName(CString& name) const
{
    int highest = 0;
    for (const auto& layer : m_layers) {
        const char* text = layer->GetName();
        if (std::strncmp(text, "Layer ", 6) != 0)
            continue;
        // atoi stops at the first character that is not a digit and gives 0 when there is no
        // number. "Layer 2" and "Layer 7 copy" count as 2 and 7, so the next number is 8.
        const int number = std::atoi(text + 6);
        if (number != 0 && number > highest)
            highest = number;
    }
    // The largest number plus one; a name at INT_MAX leaves no next one.
    name = LayerName(highest < INT_MAX ? highest + 1 : highest);
}

void CCrestollDoc::MoveLayerTo(int index, CPoint point)
{
    CLayer* layer = GetLayer(index);
    if (!layer)
        return;
    layer->SetPosition(point);
    if (!m_bAnimation)
        return;
    // Drawing an animation sets each layer's position from the current frame's entry, so without
    // this the move would be lost at the next draw. It applies to each frame that includes the
    // layer.
    for (const auto& frame : m_frames) {
        if (!frame->IncludesLayer(layer->GetId()))
            continue;
        CFrameEntry* entry = frame->GetEntry(frame->GetLayerIndex(layer->GetId()));
        entry->x = point.x;
        entry->y = point.y;
    }
}

bool CCrestollDoc::ShrinkLayerToContent(CLayer* layer)
{
    // In an animation the frame entries hold layer positions, and applying one would overwrite the
    // new position that goes with a resize.
    if (!layer || m_bAnimation || layer->IsTextLayer())
        return false;
    CRect content;
    // The union covers image and mask, so cropping to one does not cut into the other.
    content.UnionRect(layer->GetContentBounds(CLayer::kPlaneImage, false),
                      layer->GetContentBounds(CLayer::kPlaneMask, false));
    // An empty layer keeps its bitmap: a layer of no size has none.
    if (content.IsRectEmpty() || content.Size() == layer->GetSize())
        return false;
    // Content bounds are in document coordinates, and subtracting the layer's position gives
    // offsets inside its bitmap. A layer at (10,20) with content from (15,30) is cropped by 5 and
    // 10, then placed at (15,30), so its pixels stay where they were.
    if (!layer->Resize(content.Size(), false, 0, 0, content.left - layer->GetX(), content.top - layer->GetY(),
                       GetPreferences()->GetBackColour()))
        return false;
    layer->SetPosition(content.TopLeft());
    return true;
}

bool CCrestollDoc::ExpandLayerToCanvas(CLayer* layer)
{
    if (!layer || m_bAnimation || layer->IsTextLayer())
        return false;
    const CRect canvas = GetCanvasRect();
    const CRect rect = layer->GetRect(false);
    CRect inside;
    inside.IntersectRect(rect, canvas);
    if (inside == canvas)
        return false;
    // Parts outside the canvas are kept. On a 400 x 400 canvas, a 100 x 100 layer at (50,-10)
    // grows to 400 x 410 at (0,-10), with its old pixels placed at offset (50,0).
    CRect all;
    all.UnionRect(rect, canvas);
    if (!layer->Resize(all.Size(), false, rect.left - all.left, rect.top - all.top, 0, 0,
                       GetPreferences()->GetBackColour()))
        return false;
    layer->SetPosition(all.TopLeft());
    return true;
}

// --- Selection and mask modes

void CCrestollDoc::SetSelection(std::unique_ptr<CSelection> selection)
{
    // Without the canvas, the next invert or grow would wipe the selection.
    if (selection && selection->GetExtent().IsRectEmpty())
        selection->SetExtent(GetCanvasRect());
    // Null is accepted and leaves the document without a selection object.
    m_pSelection = std::move(selection);
}

// Asking has a side effect: without a mask on the current layer the mode is switched off and stays
// off until SetEditingMask turns it on. True therefore guarantees a current layer with a mask,
// which GetEditBitmap relies on.
bool CCrestollDoc::IsEditingMask()
{
    if (!m_pCurrentLayer || !m_pCurrentLayer->HasMask())
        m_nEditMask = 0;
    return m_nEditMask != 0;
}

bool CCrestollDoc::IsViewingMask()
{
    // Same reset as for editing; DrawViewMask uses the current layer and its mask without checking
    // them.
    if (!m_pCurrentLayer || !m_pCurrentLayer->HasMask())
        m_nViewMask = 0;
    return m_nViewMask != 0;
}

// --- Frames

void CCrestollDoc::AssignFrameId(CFrame* frame)
{
    const int id = frame->GetId();
    bool taken = id == CFrame::kNoId;
    for (size_t i = 0; i < m_frames.size() && !taken; ++i)
        if (m_frames[i].get() != frame && m_frames[i]->GetId() == id)
            taken = true;
    // Same rule as for layers: a frame that returns with a free id keeps it, and the counter moves
    // past it.
    if (taken)
        frame->SetId(m_nNextFrameId++);
    else if (id >= m_nNextFrameId)
        m_nNextFrameId = id + 1;
}

void CCrestollDoc::SelectFrame(int index)
{
    if (m_frames.empty())
        return;
    index = std::clamp(index, 0, GetFrameCount() - 1);
    m_pCurrentFrame = m_frames[size_t(index)].get();
    // Visibility is set both ways here, while ApplyFrame only switches layers on. Positions and
    // opacities are left to the animation drawing, which takes them from the current frame.
    for (const auto& layer : m_layers)
        layer->SetVisible(m_pCurrentFrame->IncludesLayer(layer->GetId()));
    BeginUndoGroup();
    UpdateAllViewsAndItems(kHintPixels, nullptr);
    EndUndoGroup();
}

void CCrestollDoc::SetCurrentFrame(CFrame* frame)
{
    // The frame is not looked up in the list, so the caller must pass one the document holds, or
    // null for none.
    m_pCurrentFrame = frame;
    ApplyFrame(frame);
}

void CCrestollDoc::ApplyFrame(CFrame* frame)
{
    if (!frame)
        return;
    for (int i = 0; i < frame->GetEntryCount(); ++i) {
        const CFrameEntry* entry = frame->GetEntry(i);
        if (!entry->included)
            continue;
        // An entry may name a layer that is no longer in the list; it is skipped.
        CLayer* layer = GetLayerById(entry->m_nLayerId);
        if (!layer)
            continue;
        layer->SetPosition(CPoint(entry->x, entry->y));
        layer->SetOpacity(entry->opacity);
        layer->SetVisible(true);
    }
}

CFrame* CCrestollDoc::AddFrame(std::unique_ptr<CFrame> frame)
{
    return InsertFrame(GetFrameCount(), std::move(frame));
}

// Unlike InsertLayer, this does not select what it inserts; the caller sets the current frame.
CFrame* CCrestollDoc::InsertFrame(int index, std::unique_ptr<CFrame> frame)
{
    if (!frame)
        return nullptr;
    index = std::clamp(index, 0, GetFrameCount());
    CFrame* raw = frame.get();
    m_frames.insert(m_frames.begin() + index, std::move(frame));
    AssignFrameId(raw);
    return raw;
}

std::unique_ptr<CFrame> CCrestollDoc::RemoveFrame(CFrame* frame)
{
    const int index = GetFrameIndex(frame);
    if (index < 0)
        return nullptr;
    std::unique_ptr<CFrame> removed = std::move(m_frames[size_t(index)]);
    m_frames.erase(m_frames.begin() + index);
    // Only removing the current frame changes the current one. Taking out index 2 of 3 makes index
    // 1 current and applies it to the layers.
    if (m_pCurrentFrame == frame) {
        if (m_frames.empty())
            m_pCurrentFrame = nullptr;
        else
            SetCurrentFrame(m_frames[size_t(std::min(index, GetFrameCount() - 1))].get());
    }
    return removed;
}

CFrame* CCrestollDoc::GetFrame(int index) const
{
    return index >= 0 && index < GetFrameCount() ? m_frames[size_t(index)].get() : nullptr;
}

int CCrestollDoc::GetFrameIndex(const CFrame* frame) const
{
    if (!frame)
        return -1;
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i].get() == frame)
            return int(i);
    return -1;
}

int CCrestollDoc::GetCurrentFrameIndex() const
{
    return GetFrameIndex(m_pCurrentFrame);
}

bool CCrestollDoc::HasFrame(const CFrame* frame) const
{
    return GetFrameIndex(frame) >= 0;
}

int CCrestollDoc::GetFrameDelay(int index) const
{
    const CFrame* frame = GetFrame(index);
    // -1 stands for an index without a frame.
    return frame ? frame->GetDelay() : -1;
}

CFrame* CCrestollDoc::GetFirstFrame()
{
    // Frames have their own position, apart from the layers' one, so a layer walk can run inside a
    // frame walk.
    m_nFrameIteration = 0;
    return GetFrame(0);
}

CFrame* CCrestollDoc::GetNextFrame()
{
    if (m_nFrameIteration < GetFrameCount())
        ++m_nFrameIteration;
    return GetFrame(m_nFrameIteration);
}

CFrame* CCrestollDoc::GetFrameById(int id) const
{
    if (id == CFrame::kNoId)
        return nullptr;
    for (const auto& frame : m_frames)
        if (frame->GetId() == id)
            return frame.get();
    return nullptr;
}

// --- Slices

bool CCrestollDoc::HasSliceGuides() const
{
    return m_pHorzSlices->GetSize() > 0 || m_pVertSlices->GetSize() > 0;
}

CImageSlice* CCrestollDoc::GetSlice(int row, int column) const
{
    if (row < 0 || row >= m_pSliceMatrix->GetSize())
        return nullptr;
    const CImageSliceArray* cells = m_pSliceMatrix->GetAt(row);
    if (!cells || column < 0 || column >= cells->GetSize())
        return nullptr;
    return cells->GetAt(column);
}

void CCrestollDoc::AddSliceRowOrColumn(bool column)
{
    if (column) {
        // The smaller of the two counts keeps the loop inside the matrix when guides and grid are
        // out of step.
        const int rows = std::min<int>(int(m_pHorzSlices->GetSize()) + 1, int(m_pSliceMatrix->GetSize()));
        for (int r = 0; r < rows; ++r) {
            auto cell = std::make_unique<CImageSlice>();
            m_pSliceMatrix->GetAt(r)->Add(cell.get());
            // The smart pointer lets go only after Add has returned, so the cell is freed if Add
            // throws.
            cell.release();
        }
        return;
    }
    // The row's length comes from the vertical guides: two of them make three cells.
    auto row = std::make_unique<CImageSliceArray>(int(m_pVertSlices->GetSize()) + 1);
    m_pSliceMatrix->Add(row.get());
    row.release();
}

// The last row or column goes, whichever guide was removed.
void CCrestollDoc::RemoveSliceRowOrColumn(bool column)
{
    if (column) {
        const int rows = std::min<int>(int(m_pHorzSlices->GetSize()) + 1, int(m_pSliceMatrix->GetSize()));
        for (int r = 0; r < rows; ++r) {
            CImageSliceArray* cells = m_pSliceMatrix->GetAt(r);
            if (cells->GetSize() > 0)
                cells->DeleteRange(int(cells->GetSize()) - 1, 1);
        }
        return;
    }
    if (m_pSliceMatrix->GetSize() > 0)
        m_pSliceMatrix->DeleteRange(int(m_pSliceMatrix->GetSize()) - 1, 1);
}

// --- Image maps

bool CCrestollDoc::HasImageMaps() const
{
    return m_pImageMaps->GetSize() > 0;
}

int CCrestollDoc::GetImageMapCount() const
{
    return int(m_pImageMaps->GetSize());
}

CImageMap* CCrestollDoc::AddImageMap(std::unique_ptr<CImageMap> map)
{
    if (!map)
        return nullptr;
    // Added before release, so a throwing Add does not leak the map. The returned pointer is for
    // use only; the array holds the map from now on.
    m_pImageMaps->Add(map.get());
    return map.release();
}

void CCrestollDoc::DeleteImageMap(CImageMap* map)
{
    const int index = GetImageMapIndex(map);
    if (index >= 0)
        m_pImageMaps->DeleteRange(index, 1);
}

CImageMap* CCrestollDoc::GetImageMap(int index) const
{
    return index >= 0 && index < GetImageMapCount() ? m_pImageMaps->GetAt(index) : nullptr;
}

int CCrestollDoc::GetImageMapIndex(const CImageMap* map) const
{
    if (!map)
        return -1;
    for (int i = 0; i < GetImageMapCount(); ++i)
        if (m_pImageMaps->GetAt(i) == map)
            return i;
    return -1;
}

void CCrestollDoc::MoveImageMap(CImageMap* map, int index)
{
    const int from = GetImageMapIndex(map);
    if (from < 0 || from == index || index < 0 || index >= GetImageMapCount())
        return;
    BeginUndoGroup();
    // The event is created before the list changes, while the old order is still in place.
    AddUndoRecord(GetUndoFactory().CreateUndoEvent(this, kUndoImageMap), DocString(478));
    m_pImageMaps->RemoveAt(from);
    // The index is the final position, counted after the removal: moving A from 0 to 2 in A B C
    // leaves B C, and inserting at 2 gives B C A.
    m_pImageMaps->InsertAt(index, map);
    SetModifiedFlag(TRUE);
    EndUndoGroup();
}

// --- Undo

void CCrestollDoc::BeginUndoGroup()
{
    ++m_nUndoNesting;
    m_pUndoStack->BeginGroup();
}

void CCrestollDoc::EndUndoGroup()
{
    // An end without a matching begin is ignored, so the count cannot fall below zero and the
    // stack gets no extra EndGroup.
    if (m_nUndoNesting <= 0)
        return;
    --m_nUndoNesting;
    m_pUndoStack->EndGroup();
}

void CCrestollDoc::AddUndoRecord(std::unique_ptr<CUndoEvent> event, const char* name)
{
    m_pUndoStack->AddEvent(std::move(event), name);
}

void CCrestollDoc::Undo()
{
    m_pUndoStack->Undo();
}

void CCrestollDoc::Redo()
{
    m_pUndoStack->Redo();
}

void CCrestollDoc::UpdateAllViewsAndItems(DWORD hint, CObject* object)
{
    // The flag is set first, so a view that asks during its update already finds the document
    // modified.
    if (HintMarksModified(hint))
        SetModifiedFlag(TRUE);
    // Embedded copies of the picture do not exist here: the views are all.
    UpdateAllViews(nullptr, LPARAM(hint), object);
}
