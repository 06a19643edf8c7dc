// The undo event kinds. Each records one aspect of the document before a
// change; Apply puts it back and returns the event that redoes the change.
// Events are created empty by CUndoFactory and filled by their record
// operations; from AddUndoRecord on the undo stack owns them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "document/Frame.h"
#include "document/ImageMap.h"
#include "document/Layer.h"
#include "raster/Selection.h"
#include "document/UndoEvent.h"
#include "document/UndoPixelDiff.h"
#include "platform/framework/Point.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class CFrame;
class CImageMap;
class CSelection;
class CTextLayer;
class ImageInsertFilter;

// 0: layers added; undoing takes them out of the document.
class CUndoAddLayer : public CUndoEvent {
    DECLARE_SERIAL(CUndoAddLayer)
public:
    CUndoAddLayer() = default;
    explicit CUndoAddLayer(CCrestollDoc* document) : CUndoEvent(document) {}
    void Record(const CLayer* layer);
    void RecordIndex(int index) { m_indices.push_back(index); }
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;
    const std::vector<int>& GetIndices() const { return m_indices; }

private:
    std::vector<int> m_indices;
};

// 1: layers taken out of the document (the event owns them) with the frames
// that showed them; undoing puts them back.
class CUndoRemLayer : public CUndoEvent {
    DECLARE_SERIAL(CUndoRemLayer)
public:
    CUndoRemLayer() = default;
    explicit CUndoRemLayer(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoRemLayer() override;
    // Keeps a layer removed from index (the caller takes it out of the
    // document and hands it over).
    void Record(std::unique_ptr<CLayer> layer, int index);
    // A frame that showed the layer (by ids).
    void RecordFrame(const CFrame* frame, int layerId);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;
    int GetLayerCount() const { return int(m_layers.size()); }

private:
    struct FrameLink {
        int frameId;
        int layerId;
    };
    std::vector<std::unique_ptr<CLayer>> m_layers;
    std::vector<int> m_indices;
    std::vector<FrameLink> m_frames;
};

// 2: the layer order.
class CUndoOrderLayer : public CUndoEvent {
    DECLARE_SERIAL(CUndoOrderLayer)
public:
    CUndoOrderLayer() = default;
    explicit CUndoOrderLayer(CCrestollDoc* document) : CUndoEvent(document) {}
    void RecordBefore();
    void RecordAfter();
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    std::vector<int> m_ids;  // between RecordBefore and RecordAfter only
    std::vector<int> m_oldIndices;
    std::vector<int> m_newIndices;
};

// 3: whole layers (pixels, properties) and their opacity in frames.
class CUndoEditLayer : public CUndoEvent {
    DECLARE_SERIAL(CUndoEditLayer)
public:
    CUndoEditLayer() = default;
    explicit CUndoEditLayer(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoEditLayer() override;
    void Record(const CLayer* layer);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    struct FrameOpacity {
        int layer;  // entry in m_entries
        int frameId;
        int opacity;
    };
    struct Entry {
        int index;
        std::unique_ptr<CLayer> clone;
        CString name;
        DWORD flags;
    };
    std::vector<Entry> m_entries;
    std::vector<FrameOpacity> m_frames;
};

// 4: layer name, opacity, blend mode and flags.
class CUndoEditLayerProperties : public CUndoEvent {
    DECLARE_SERIAL(CUndoEditLayerProperties)
public:
    CUndoEditLayerProperties() = default;
    explicit CUndoEditLayerProperties(CCrestollDoc* document) : CUndoEvent(document) {}
    void Record(const CLayer* layer);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    struct Entry {
        int index;
        CString name;
        int opacity;
        int blend;
        DWORD flags;
    };
    std::vector<Entry> m_entries;
};

// One layer's record in a CUndoDiff.
class CUndoDiffDetail : public CObject {
    DECLARE_SERIAL(CUndoDiffDetail)
public:
    static constexpr WORD kNew = 0;
    static constexpr WORD kBefore = 1;
    static constexpr WORD kAfter = 2;

    CUndoDiffDetail() = default;
    ~CUndoDiffDetail() override;
    void Serialize(CArchive& ar) override;

    WORD m_nState = kNew;
    int m_nLayerIndex = -1;
    // Until RecordAfter: the whole layer before the change. After it, as a
    // rule, the layer's properties before the change on 1 x 1 bitmaps, with
    // m_pDiff holding before XOR after for the layer rectangle m_rect. With
    // m_bFull (the bitmaps could not be matched) the whole before-layer is
    // kept instead and m_pDiff is null.
    std::unique_ptr<CLayer> m_pClone;
    std::unique_ptr<CUndoPixelDiff> m_pDiff;
    CRect m_rect;
    bool m_bFull = false;
};
// 5: pixel changes kept as differences.
class CUndoDiff : public CUndoEvent {
    DECLARE_SERIAL(CUndoDiff)
public:
    CUndoDiff() = default;
    explicit CUndoDiff(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoDiff() override;
    void RecordBefore(CLayer* layer);
    void RecordAfter(CLayer* layer);
    // A change of each pixel on its own (an invert), made and recorded in
    // one pass over the layer's image: RecordBefore, the change and
    // RecordAfter without a copy of the layer. change gets runs of whole
    // 32-bit pixels of one row, on several threads at once. False, with
    // nothing changed, where it cannot run so (the layer recorded already,
    // an image that is not 32-bit); the caller then takes the usual way.
    bool RecordPointwise(CLayer* layer, const std::function<void(uint8_t* pixels, size_t bytes)>& change);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;
    int GetDetailCount() const { return int(m_details.size()); }
    const CUndoDiffDetail* GetDetail(int index) const { return m_details[size_t(index)].get(); }

private:
    CUndoDiffDetail* Find(int index) const;
    std::vector<std::unique_ptr<CUndoDiffDetail>> m_details;
};

// 6, 7, 8: layer effects added, removed or changed.
class CUndoLayerEffectBase : public CUndoEvent {
public:
    ~CUndoLayerEffectBase() override;
    int m_nLayerIndex = -1;

protected:
    CUndoLayerEffectBase() = default;
    explicit CUndoLayerEffectBase(CCrestollDoc* document) : CUndoEvent(document) {}
    static void WriteEffect(CArchive& ar, const ImageInsertFilter* effect);
    static CEffectPtr ReadEffect(CArchive& ar);
    CLayer* GetLayer() const;
    CEffectPtr m_pEffect;
};

class CUndoAddLayerEffect : public CUndoLayerEffectBase {
    DECLARE_SERIAL(CUndoAddLayerEffect)
public:
    CUndoAddLayerEffect() = default;
    explicit CUndoAddLayerEffect(CCrestollDoc* document) : CUndoLayerEffectBase(document) {}
    // The layer index is set directly.
    void Record(const ImageInsertFilter* effect);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override { return 56; }
    void Serialize(CArchive& ar) override;
};

class CUndoRemoveLayerEffect : public CUndoLayerEffectBase {
    DECLARE_SERIAL(CUndoRemoveLayerEffect)
public:
    CUndoRemoveLayerEffect() = default;
    explicit CUndoRemoveLayerEffect(CCrestollDoc* document) : CUndoLayerEffectBase(document) {}
    void Record(const CLayer* layer);
    void SetEffect(const ImageInsertFilter* effect);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override { return 56; }
    void Serialize(CArchive& ar) override;
};

class CUndoChangeLayerEffect : public CUndoLayerEffectBase {
    DECLARE_SERIAL(CUndoChangeLayerEffect)
public:
    CUndoChangeLayerEffect() = default;
    explicit CUndoChangeLayerEffect(CCrestollDoc* document) : CUndoLayerEffectBase(document) {}
    ~CUndoChangeLayerEffect() override;
    void Record(const ImageInsertFilter* before, const ImageInsertFilter* after);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override { return 96; }
    void Serialize(CArchive& ar) override;

private:
    CEffectPtr m_pAfter;  // m_pEffect holds the effect before
};

// 9: the selection's corner, taken at creation.
class CUndoSelectionPos : public CUndoEvent {
    DECLARE_SERIAL(CUndoSelectionPos)
public:
    CUndoSelectionPos() = default;
    explicit CUndoSelectionPos(CCrestollDoc* document);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override { return 20; }
    void Serialize(CArchive& ar) override;

private:
    CPoint m_origin;
};

// 10: a copy of the selection, taken at creation.
class CUndoSelectionEdit : public CUndoEvent {
    DECLARE_SERIAL(CUndoSelectionEdit)
public:
    CUndoSelectionEdit();
    explicit CUndoSelectionEdit(CCrestollDoc* document);
    ~CUndoSelectionEdit() override;
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    std::unique_ptr<CSelection> m_pSelection;
};

// 11: frames added (by index).
class CUndoFrameAdd : public CUndoEvent {
    DECLARE_SERIAL(CUndoFrameAdd)
public:
    CUndoFrameAdd() = default;
    explicit CUndoFrameAdd(CCrestollDoc* document) : CUndoEvent(document) {}
    void Record(const CFrame* frame);
    void RecordIndex(int index) { m_indices.push_back(index); }
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    std::vector<int> m_indices;
};

// 12: frames taken out of the document (the event owns them).
class CUndoFrameRemove : public CUndoEvent {
    DECLARE_SERIAL(CUndoFrameRemove)
public:
    CUndoFrameRemove() = default;
    explicit CUndoFrameRemove(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoFrameRemove() override;
    // Keeps a frame removed from index (the caller takes it out of the
    // document and hands it over).
    void Record(std::unique_ptr<CFrame> frame, int index);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CFrame>> m_frames;
    std::vector<int> m_indices;
};

// 13: a frame moved from one index to another.
class CUndoFrameMove : public CUndoEvent {
    DECLARE_SERIAL(CUndoFrameMove)
public:
    CUndoFrameMove() = default;
    explicit CUndoFrameMove(CCrestollDoc* document) : CUndoEvent(document) {}
    void Set(int oldIndex, int newIndex)
    {
        m_nOld = oldIndex;
        m_nNew = newIndex;
    }
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override { return 20; }
    void Serialize(CArchive& ar) override;

private:
    int m_nOld = 0;
    int m_nNew = 0;
};

// 14: one frame's entries, delay and disposal.
class CUndoFrameChange : public CUndoEvent {
    DECLARE_SERIAL(CUndoFrameChange)
public:
    CUndoFrameChange() = default;
    explicit CUndoFrameChange(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoFrameChange() override;
    void Record(const CFrame* frame);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    int m_nIndex = -1;
    std::unique_ptr<CFrame> m_pFrame;
};

// 15: layers moved by a displacement.
class CUndoMove : public CUndoEvent {
    DECLARE_SERIAL(CUndoMove)
public:
    CUndoMove() = default;
    explicit CUndoMove(CCrestollDoc* document) : CUndoEvent(document) {}
    void SetDisplacement(int dx, int dy)
    {
        m_dx = dx;
        m_dy = dy;
    }
    // Must be called inside the open group: in an animation it also records
    // the first frame.
    void Record(const CLayer* layer);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    int m_dx = 0;
    int m_dy = 0;
    std::vector<int> m_indices;
    // An inverse also keeps where each layer stood once this move was taken
    // back (x, y pairs), and moves from there: in an animation the frame
    // change of the same step, applied first on redo, has already put the
    // layer at its moved position, which would count the move twice.
    std::vector<int> m_origins;
};

// 16: a flip of layers or of the selected pixels.
class CUndoFlip : public CUndoEvent {
    DECLARE_SERIAL(CUndoFlip)
public:
    CUndoFlip() = default;
    explicit CUndoFlip(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoFlip() override;
    void Record(bool vertical, bool allLayers, bool selectionOnly);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    struct Entry {
        int index;
        std::unique_ptr<CLayer> clone;
    };
    std::vector<Entry> m_clones;
    std::unique_ptr<CSelection> m_pSelection;
    bool m_bVertical = false;
    bool m_bRecorded = false;
    bool m_bAllLayers = false;
    bool m_bSelectionOnly = false;
    int m_nCurrent = -1;
};

// 17: a deformation of a layer (a whole clone and the selection are kept).
class CUndoDeform : public CUndoEvent {
    DECLARE_SERIAL(CUndoDeform)
public:
    CUndoDeform() = default;
    explicit CUndoDeform(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoDeform() override;
    void Record(const CLayer* layer, const CSelection* selection);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    int m_nIndex = -1;
    std::unique_ptr<CLayer> m_pClone;
    std::unique_ptr<CSelection> m_pSelection;
};

// 18: slice guides and each cell's link and alternate text, taken at
// creation.
class CUndoImageSlice : public CUndoEvent {
    DECLARE_SERIAL(CUndoImageSlice)
public:
    CUndoImageSlice() = default;
    explicit CUndoImageSlice(CCrestollDoc* document);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    struct Cell {
        CString link;
        CString altText;
    };
    std::vector<int> m_horizontal;
    std::vector<int> m_vertical;
    int m_nRows = 0;
    int m_nColumns = 0;
    std::vector<Cell> m_cells;  // row by row
};

// 19: every image-map hot spot, taken at creation.
class CUndoImageMap : public CUndoEvent {
    DECLARE_SERIAL(CUndoImageMap)
public:
    CUndoImageMap() = default;
    explicit CUndoImageMap(CCrestollDoc* document);
    ~CUndoImageMap() override;
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CImageMap>> m_maps;
};

// 20: a text layer's text and format (a whole copy of the text layer is
// kept, so that restoring needs no re-layout of its own).
class CUndoTextEdit : public CUndoEvent {
    DECLARE_SERIAL(CUndoTextEdit)
public:
    CUndoTextEdit() = default;
    explicit CUndoTextEdit(CCrestollDoc* document) : CUndoEvent(document) {}
    ~CUndoTextEdit() override;
    void Record(const CLayer* textLayer);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override;
    void Serialize(CArchive& ar) override;

private:
    int m_nIndex = -1;
    std::unique_ptr<CLayer> m_pClone;
};

// 21: the canvas size and resolution, taken at creation.
class CUndoFormatChange : public CUndoEvent {
    DECLARE_SERIAL(CUndoFormatChange)
public:
    CUndoFormatChange() = default;
    explicit CUndoFormatChange(CCrestollDoc* document);
    std::unique_ptr<CUndoEvent> Apply() override;
    int64_t GetSize() const override { return 24; }
    void Serialize(CArchive& ar) override;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nResolution = 0;
};
