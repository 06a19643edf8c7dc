#include "document/CrestollDoc.h"

#include "document/ImageInfo.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/Slices.h"
#include "document/UndoEvent.h"
#include "document/UndoStack.h"
#include "raster/Selection.h"

IMPLEMENT_DYNCREATE(CCrestollDoc, CDocument)

CCrestollDoc::CCrestollDoc()
    : m_pUndoStack(std::make_unique<CUndoStack>()), m_pImageInfo(std::make_unique<CImageInfo>())
{
    ResetSlicesAndMaps();
}

CCrestollDoc::~CCrestollDoc() = default;

BOOL CCrestollDoc::IsModified() { return CDocument::IsModified(); }
void CCrestollDoc::SetModifiedFlag(BOOL modified) { CDocument::SetModifiedFlag(modified); }
void CCrestollDoc::DeleteContents() { CDocument::DeleteContents(); }
BOOL CCrestollDoc::OnNewDocument() { return FALSE; }
BOOL CCrestollDoc::NewFromBitmap(std::unique_ptr<LockedLTB>, bool) { return FALSE; }
CLayer* CCrestollDoc::AddLayer(std::unique_ptr<CLayer>) { return nullptr; }
CLayer* CCrestollDoc::InsertLayer(int, std::unique_ptr<CLayer>) { return nullptr; }
std::unique_ptr<CLayer> CCrestollDoc::RemoveLayerAt(int) { return nullptr; }
std::unique_ptr<CLayer> CCrestollDoc::RemoveLayer(CLayer*) { return nullptr; }
void CCrestollDoc::SelectLayer(int) {}
CLayer* CCrestollDoc::GetLayer(int index) const { return m_layers[size_t(index)].get(); }
std::unique_ptr<CLayer> CCrestollDoc::SetLayer(std::unique_ptr<CLayer>, int) { return nullptr; }
void CCrestollDoc::MoveLayer(int, int) {}
int CCrestollDoc::GetLayerIndex(const CLayer*) const { return -1; }
int CCrestollDoc::GetCurrentLayerIndex() const { return -1; }
CLayer* CCrestollDoc::GetFirstLayer() { return nullptr; }
CLayer* CCrestollDoc::GetNextLayer() { return nullptr; }
CLayer* CCrestollDoc::GetLayerById(int) const { return nullptr; }
void CCrestollDoc::GetNextLayerName(CString&) const {}
void CCrestollDoc::MoveLayerTo(int, CPoint) {}
int CCrestollDoc::GetLayerIndexOfId(int) const { return -1; }
int CCrestollDoc::GetLayerIdAt(int) const { return -1; }
bool CCrestollDoc::ShrinkLayerToContent(CLayer*) { return false; }
bool CCrestollDoc::ExpandLayerToCanvas(CLayer*) { return false; }
void CCrestollDoc::SetSelection(std::unique_ptr<CSelection> selection) { m_pSelection = std::move(selection); }
bool CCrestollDoc::IsEditingMask() { return false; }
bool CCrestollDoc::IsViewingMask() { return false; }
void CCrestollDoc::SelectFrame(int) {}
void CCrestollDoc::SetCurrentFrame(CFrame*) {}
void CCrestollDoc::ApplyFrame(CFrame*) {}
CFrame* CCrestollDoc::AddFrame(std::unique_ptr<CFrame>) { return nullptr; }
CFrame* CCrestollDoc::InsertFrame(int, std::unique_ptr<CFrame>) { return nullptr; }
std::unique_ptr<CFrame> CCrestollDoc::RemoveFrame(CFrame*) { return nullptr; }
CFrame* CCrestollDoc::GetFrame(int) const { return nullptr; }
int CCrestollDoc::GetFrameIndex(const CFrame*) const { return -1; }
int CCrestollDoc::GetCurrentFrameIndex() const { return -1; }
bool CCrestollDoc::HasFrame(const CFrame*) const { return false; }
int CCrestollDoc::GetFrameDelay(int) const { return -1; }
CFrame* CCrestollDoc::GetFirstFrame() { return nullptr; }
CFrame* CCrestollDoc::GetNextFrame() { return nullptr; }
CFrame* CCrestollDoc::GetFrameById(int) const { return nullptr; }
bool CCrestollDoc::HasSliceGuides() const { return false; }
CImageSlice* CCrestollDoc::GetSlice(int, int) const { return nullptr; }
void CCrestollDoc::AddSliceRowOrColumn(bool) {}
void CCrestollDoc::RemoveSliceRowOrColumn(bool) {}
bool CCrestollDoc::HasImageMaps() const { return false; }
int CCrestollDoc::GetImageMapCount() const { return 0; }
CImageMap* CCrestollDoc::AddImageMap(std::unique_ptr<CImageMap>) { return nullptr; }
void CCrestollDoc::DeleteImageMap(CImageMap*) {}
CImageMap* CCrestollDoc::GetImageMap(int) const { return nullptr; }
int CCrestollDoc::GetImageMapIndex(const CImageMap*) const { return -1; }
void CCrestollDoc::MoveImageMap(CImageMap*, int) {}
void CCrestollDoc::BeginUndoGroup() {}
void CCrestollDoc::EndUndoGroup() {}
void CCrestollDoc::AddUndoRecord(std::unique_ptr<CUndoEvent>, const char*) {}
void CCrestollDoc::Undo() {}
void CCrestollDoc::Redo() {}
void CCrestollDoc::UpdateAllViewsAndItems(DWORD, CObject*) {}
void CCrestollDoc::AssignLayerId(CLayer*) {}
void CCrestollDoc::AssignFrameId(CFrame*) {}
void CCrestollDoc::ResetSlicesAndMaps()
{
    m_pHorzSlices = std::make_unique<CSlices>(CSlices::kHorizontal);
    m_pVertSlices = std::make_unique<CSlices>(CSlices::kVertical);
    m_pSliceMatrix = std::make_unique<CImageSliceMatrix>(1, 1);
    m_pImageMaps = std::make_unique<CImageMapArray>();
}
void CCrestollDoc::DeleteAllFrames() {}
void CCrestollDoc::DeleteAllLayers() {}
