// CCrestollDoc: the picture document. One per open picture: the canvas size
// and resolution, the layers (bottom first) with the current layer, the
// selection, the undo stack, the animation frames and their playback
// settings, the slice guides and grid and the image-map hot spots.
//
// The document owns its layers and frames. Removing one from a list hands
// ownership back to the caller (an undo event keeps it), so nothing is ever
// owned twice or lost. Each layer and frame gets a stable id as it enters
// its list; frames and update hints name layers by that id.
#pragma once

#include <memory>
#include <vector>

#include "document/Frame.h"
#include "platform/common/TCFFDoc.h"
#include "platform/framework/Document.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"
#include "platform/framework/SafeFile.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "raster/LockedBitmap.h"
#include "platform/resources/CommandIds.h"

class CArchive;
class CDC;
class CImageInfo;
class CImageMap;
class CImageMapArray;
class CImageSlice;
class CImageSliceMatrix;
class CLayer;
class CLtGeneral;
class CSelection;
class CSlices;
class CUndoEvent;
class CUndoStack;
class LockedLTB;
class TCFFRootStorage;
class TCFFStorage;
struct ExportOptions;

class CCrestollDoc : public TCFFDoc<CDocument>, public CLayerIndexResolver {
    DECLARE_DYNCREATE(CCrestollDoc)
public:
    static constexpr int kBackgroundWhite = 0;
    static constexpr int kBackgroundColour = 1;
    static constexpr int kBackgroundTransparent = 2;

    // Storage modes of the load and save sequence (bit 0: loading).
    static constexpr int kModeStore = 2;
    static constexpr int kModeLoad = 3;

    CCrestollDoc();
    ~CCrestollDoc() override;

    // --- Framework overrides.
    void Serialize(CArchive& ar) override;
    BOOL IsModified() override;
    void SetModifiedFlag(BOOL modified = TRUE) override;
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR path) override;
    BOOL OnSaveDocument(LPCTSTR path) override;
    BOOL SaveModified() override;
    // A new path also takes the file's stamp, against which a later save
    // finds out whether another program changed the file meanwhile.
    void SetPathName(LPCTSTR path, BOOL addToRecentList = TRUE) override;

    // --- Native storage (compound file): the load and save sequence over
    // the root storage, in the compound-file document template's shape.
    void LoadFromStorage(TCFFRootStorage* root) override;
    // With an object (saving on an embedded item's behalf) nothing but the
    // embedding hook runs.
    void SaveToStorage(TCFFRootStorage* root, CObject* object = nullptr) override;
    void StorageLoadSave(TCFFStorage& storage, int mode) override;
    void WriteSummaryInfo(TCFFStorage& storage, int mode) override;
    void SerializeContents(TCFFStorage& storage, int mode) override;
    void BuildPreview() override;
    int GetPageCount() override { return 1; }
    void BuildThumbnail();
    void BuildFramePreviewList();

    // --- Opening and saving.
    void OnFileSave();
    void OnFileSaveAs();
    BOOL SaveThroughFilter(LPCTSTR path);
    static void ReadPngExportOptions(ExportOptions& record);
    bool ImportMultiPage(LPCTSTR path, int pages);

    // A new picture from a bitmap (paste as new, scanner): one layer that
    // takes the bitmap over.
    BOOL NewFromBitmap(std::unique_ptr<LockedLTB> bitmap, bool transparent);

    // --- Canvas.
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    CSize GetSize() const { return CSize(m_nWidth, m_nHeight); }
    CRect GetCanvasRect() const { return CRect(0, 0, m_nWidth, m_nHeight); }
    void SetSize(int width, int height)
    {
        m_nWidth = width;
        m_nHeight = height;
    }
    int GetResolution() const { return m_nResolution; }
    void SetResolution(int dpi) { m_nResolution = dpi; }
    int GetBackgroundKind() const { return m_nBackground; }
    void SetBackgroundKind(int kind) { m_nBackground = kind; }
    int GetNativeFormat() const { return m_nNativeFormat; }
    void SetNativeFormat(int native) { m_nNativeFormat = native; }
    CImageInfo* GetImageInfo() const { return m_pImageInfo.get(); }

    // --- Layers (index 0 is the bottom layer).
    int GetLayerCount() const override { return int(m_layers.size()); }
    // Appends on top and selects it; returns the layer.
    CLayer* AddLayer(std::unique_ptr<CLayer> layer);
    // Inserts at index (0..count) and selects it.
    CLayer* InsertLayer(int index, std::unique_ptr<CLayer> layer);
    // Takes the layer out of the list and hands it to the caller; selects
    // the layer now at the index (or the new top), none when the list is
    // empty. Null for an invalid index or a layer not in the list.
    std::unique_ptr<CLayer> RemoveLayerAt(int index);
    std::unique_ptr<CLayer> RemoveLayer(CLayer* layer);
    void SelectLayer(int index);
    // index must be valid.
    CLayer* GetLayer(int index) const;
    // Puts layer at index in place of the one there, which is handed back
    // (reordering keeps every layer owned exactly once).
    std::unique_ptr<CLayer> SetLayer(std::unique_ptr<CLayer> layer, int index);
    // Reorders: the layer at from moves to to; the others shift.
    void MoveLayer(int from, int to);
    int GetLayerIndex(const CLayer* layer) const;
    int GetCurrentLayerIndex() const;
    CLayer* GetCurrentLayer() const { return m_pCurrentLayer; }
    CLayer* GetFirstLayer();
    CLayer* GetNextLayer();
    // Looks a layer up by its stable id; null when not in the list.
    CLayer* GetLayerById(int id) const;
    void GetNextLayerName(CString& name) const;
    void MoveLayerTo(int index, CPoint point);
    // A brush tool's stroke layer, not owned.
    CLayer* GetWorkLayer() const { return m_pWorkLayer; }
    void SetWorkLayer(CLayer* layer) { m_pWorkLayer = layer; }

    // CLayerIndexResolver
    int GetLayerIndexOfId(int layerId) const override;
    int GetLayerIdAt(int index) const override;

    // Crops a layer to its content / grows it to cover the canvas; false
    // when nothing was done (animations and text layers are left alone).
    bool ShrinkLayerToContent(CLayer* layer);
    bool ExpandLayerToCanvas(CLayer* layer);

    // --- Selection.
    CSelection* GetSelection() const { return m_pSelection.get(); }
    // A new picture's selection: nothing selected, over the canvas where
    // selection changes (invert, grow, feather) do their work.
    static std::unique_ptr<CSelection> NewCanvasSelection(int width, int height);
    void SetSelection(std::unique_ptr<CSelection> selection);

    // --- Mask modes (commands ID_MASK_EDIT, ID_MASK_VIEW).
    bool IsEditingMask();
    bool IsViewingMask();
    void SetEditingMask(bool on) { m_nEditMask = on ? 1 : 0; }
    void SetViewingMask(bool on) { m_nViewMask = on ? 1 : 0; }

    // --- Animation.
    bool IsAnimation() const { return m_bAnimation; }
    void SetAnimation(bool on) { m_bAnimation = on; }
    bool IsPlaying() const { return m_bPlaying; }
    void SetPlaying(bool on) { m_bPlaying = on; }
    bool IsFixedLoop() const { return m_bFixedLoop; }
    void SetFixedLoop(bool on) { m_bFixedLoop = on; }
    int GetLoopCount() const { return m_nLoopCount; }
    void SetLoopCount(int count) { m_nLoopCount = count; }

    // --- Frames.
    int GetFrameCount() const { return int(m_frames.size()); }
    void SelectFrame(int index);
    void SetCurrentFrame(CFrame* frame);
    void ApplyFrame(CFrame* frame);
    CFrame* AddFrame(std::unique_ptr<CFrame> frame);
    // index is clamped to 0..count.
    CFrame* InsertFrame(int index, std::unique_ptr<CFrame> frame);
    // Takes the frame out of the list and hands it to the caller; null when
    // it is not in the list.
    std::unique_ptr<CFrame> RemoveFrame(CFrame* frame);
    CFrame* GetFrame(int index) const;
    int GetFrameIndex(const CFrame* frame) const;
    int GetCurrentFrameIndex() const;
    CFrame* GetCurrentFrame() const { return m_pCurrentFrame; }
    bool HasFrame(const CFrame* frame) const;
    int GetFrameDelay(int index) const;
    CFrame* GetFirstFrame();
    CFrame* GetNextFrame();
    CFrame* GetFrameById(int id) const;

    // --- Slices.
    CSlices* GetHorizontalSlices() const { return m_pHorzSlices.get(); }
    CSlices* GetVerticalSlices() const { return m_pVertSlices.get(); }
    CImageSliceMatrix* GetSliceMatrix() const { return m_pSliceMatrix.get(); }
    bool HasSliceGuides() const;
    CImageSlice* GetSlice(int row, int column) const;
    void AddSliceRowOrColumn(bool column);
    void RemoveSliceRowOrColumn(bool column);

    // --- Image maps.
    CImageMapArray* GetImageMaps() const { return m_pImageMaps.get(); }
    bool HasImageMaps() const;
    int GetImageMapCount() const;
    CImageMap* AddImageMap(std::unique_ptr<CImageMap> map);
    void DeleteImageMap(CImageMap* map);
    CImageMap* GetImageMap(int index) const;
    int GetImageMapIndex(const CImageMap* map) const;
    void MoveImageMap(CImageMap* map, int index);

    // --- Undo.
    CUndoStack* GetUndoStack() const { return m_pUndoStack.get(); }
    void BeginUndoGroup();
    void EndUndoGroup();
    // The open step takes the event (null is ignored).
    void AddUndoRecord(std::unique_ptr<CUndoEvent> event, const char* name);
    void Undo();
    void Redo();
    int GetUndoNesting() const { return m_nUndoNesting; }

    // Marks the document modified for the hints that change it, then tells
    // every view.
    void UpdateAllViewsAndItems(DWORD hint, CObject* object = nullptr);

    // --- Composites and screen drawing. Layers and bitmaps returned are
    // the caller's unless stated.
    void DrawComposite(CDC* dc, const CRect* clip, const CLtGeneral& viewToDocument, bool checker);
    void DrawAnimationComposite(CDC* dc, const CRect* clip, const CLtGeneral& viewToDocument, bool checker);
    std::unique_ptr<CLayer> FlattenToNewLayer();
    std::unique_ptr<CLayer> MergeVisibleToNewLayer(bool transparent);
    void CompositeVisibleInto(CLayer* target);
    // The visible colour under a document point, 0xAABBGGRR; 0 when no
    // layer is visible.
    uint32_t HitTestVisible(CPoint point);
    // The bitmap an image operation works on; owned tells whether the
    // caller must delete it.
    LockedBitmap* GetEditBitmap(bool allLayers, bool& owned);
    std::unique_ptr<CLayer> CompositeFrame(CFrame* frame);

    // --- Image geometry.
    void Flip(bool vertical, bool wholeImage, bool selectionOnly);
    void Rotate(int angle, bool wholeImage, bool selectionOnly, int quality);
    void ResizeImage(CSize size, int quality);
    void ResizeCanvas(CSize size, int anchor);

private:
    void AssignLayerId(CLayer* layer);
    void AssignFrameId(CFrame* frame);
    // Fresh guides, 1 x 1 grid and no image maps.
    void ResetSlicesAndMaps();
    void DeleteAllFrames();
    void DeleteAllLayers();

    int m_nWidth = 400;
    int m_nHeight = 400;
    int m_nResolution = 96;
    int m_nBackground = kBackgroundTransparent;
    std::vector<std::unique_ptr<CLayer>> m_layers;
    CLayer* m_pCurrentLayer = nullptr;
    CLayer* m_pWorkLayer = nullptr;
    std::unique_ptr<CSelection> m_pSelection;
    int m_nUndoNesting = 0;
    std::unique_ptr<CUndoStack> m_pUndoStack;
    std::vector<std::unique_ptr<CFrame>> m_frames;
    bool m_bAnimation = false;
    bool m_bPlaying = false;
    bool m_bFixedLoop = false;
    int m_nLoopCount = 1;
    CFrame* m_pCurrentFrame = nullptr;
    int m_nFrameIteration = 0;
    int m_nLayerIteration = 0;
    std::unique_ptr<CSlices> m_pHorzSlices;
    std::unique_ptr<CSlices> m_pVertSlices;
    std::unique_ptr<CImageSliceMatrix> m_pSliceMatrix;
    std::unique_ptr<CImageMapArray> m_pImageMaps;
    int m_nEditMask = 0;
    int m_nViewMask = 0;
    int m_nNativeFormat = 1;
    SafeFileStamp m_fileStamp;   // of the path, when read or last saved
    std::unique_ptr<CImageInfo> m_pImageInfo;
    int m_nNextLayerId = 1;
    int m_nNextFrameId = 1;
};
