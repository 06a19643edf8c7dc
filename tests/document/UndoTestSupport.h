// A small document with distinct pixels in every layer, and a snapshot of
// everything the undo events put back, for comparing states.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/CrestollDoc.h"
#include "document/Frame.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Layer.h"
#include "document/Slices.h"
#include "document/UndoFactory.h"
#include "document/UndoEvents.h"
#include "document/UndoStack.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"

namespace undotest {

// Opaque layer of w x h at (x, y) with pixels made from seed.
inline std::unique_ptr<CLayer> MakeLayer(const char* name, int x, int y, int w, int h, int seed)
{
    auto layer = std::make_unique<CLayer>();
    layer->SetName(name);
    EXPECT_TRUE(layer->CreateBitmap(w, h, true));
    LockedLTB* image = layer->GetImage();
    // Every fourth byte is alpha and stays 255; the others step by 7 and wrap at 256, shifted by
    // 31 for each seed. With seed 2 the bytes start 62, 69, 76, 255, 90, while seed 1 starts at
    // 31, so layers built with these seeds can't be mistaken for each other.
    for (int i = 0; i < image->GetByteSize(); ++i)
        image->pixels[i] = i % 4 == 3 ? 255 : uint8_t(i * 7 + seed * 31);
    layer->SetPosition(CPoint(x, y));
    return layer;
}

// XORs every third byte except alpha, so bytes 0, 6, 9 and 12 change while 3 and 15 stay opaque.
// The "| 1" keeps the lowest bit set, so each touched byte differs even for seed 0. Seed 10 flips
// with 11, turning 62 into 53; painting again with the same seed restores the pixels.
inline void Paint(CLayer* layer, int seed)
{
    LockedLTB* image = layer->GetImage();
    for (int i = 0; i < image->GetByteSize(); ++i)
        if (i % 4 != 3 && i % 3 == 0)
            image->pixels[i] = uint8_t(image->pixels[i] ^ (seed | 1));
}

inline std::unique_ptr<CUndoEvent> Create(CCrestollDoc& doc, int kind)
{
    return GetUndoFactory().CreateUndoEvent(&doc, kind);
}

// The result is borrowed: the event keeps ownership, and the pointer stays good after the
// unique_ptr is moved, for as long as the new owner keeps the object. It is null when the event is
// of another type.
template <class T>
T* As(const std::unique_ptr<CUndoEvent>& event)
{
    return dynamic_cast<T*>(event.get());
}

// Holds copies, not pointers, so a state can still be compared after an undo has removed or
// replaced the layer. Snapshot fills the fields by position, so their order must match its
// initializer.
struct LayerState {
    int id;
    std::string name;
    CRect rect;
    int opacity, blend;
    DWORD flags;
    int effects;
    std::vector<uint8_t> image, mask;
    bool operator==(const LayerState&) const = default;
};

struct DocState {
    int width, height, resolution;
    std::vector<LayerState> layers;
    int current;
    CRect selection;
    std::vector<uint8_t> selectionMask;
    std::vector<std::vector<int>> frames;  // per frame: id, delay, then entries
    std::vector<std::string> maps;
    std::vector<int> guides;
    std::vector<std::string> cells;
    bool operator==(const DocState&) const = default;
};

inline std::vector<uint8_t> Bytes(const LockedBitmap* bitmap)
{
    // A layer without a mask gives an empty vector, which differs from a mask filled with zeros.
    if (!bitmap)
        return {};
    return std::vector<uint8_t>(bitmap->pixels, bitmap->pixels + bitmap->GetByteSize());
}

inline DocState Snapshot(const CCrestollDoc& doc)
{
    DocState s{};
    s.width = doc.GetWidth();
    s.height = doc.GetHeight();
    s.resolution = doc.GetResolution();
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        const CLayer* l = doc.GetLayer(i);
        s.layers.push_back({l->GetId(), std::string(l->GetName().GetString()), l->GetRect(), l->GetOpacity(),
                            l->GetBlendMode(), l->GetFlags(), l->GetEffectCount(), Bytes(l->GetImage()),
                            Bytes(l->GetMask())});
    }
    s.current = doc.GetCurrentLayerIndex();
    // No selection object and an empty selection give the same state.
    if (const CSelection* sel = doc.GetSelection()) {
        s.selection = sel->IsEmpty() ? CRect() : sel->GetBoundsRect();
        // The mask is read as one byte per pixel with rows packed to the width of the bounds: 10 x
        // 4 bounds give 40 bytes.
        if (sel->GetMask() && !sel->IsEmpty())
            s.selectionMask.assign(sel->GetMask(), sel->GetMask() + sel->GetBoundsRect().Width() * sel->GetBoundsRect().Height());
    }
    for (int f = 0; f < doc.GetFrameCount(); ++f) {
        const CFrame* frame = doc.GetFrame(f);
        std::vector<int> v{frame->GetId(), frame->GetDelay()};
        for (int e = 0; e < frame->GetEntryCount(); ++e) {
            const CFrameEntry* entry = frame->GetEntry(e);
            if (!entry->included)
                continue;  // an excluded entry stands for no entry
            // Five numbers per included entry, so a frame with two of them yields 2 + 10 numbers.
            // Entry order counts in the comparison.
            v.insert(v.end(), {entry->m_nLayerId, entry->x, entry->y, entry->opacity, entry->included ? 1 : 0});
        }
        s.frames.push_back(v);
    }
    for (int m = 0; m < doc.GetImageMapCount(); ++m)
        s.maps.push_back(std::string(doc.GetImageMap(m)->GetURL().GetString()));
    for (int i = 0; i < doc.GetHorizontalSlices()->GetSize(); ++i)
        s.guides.push_back(doc.GetHorizontalSlices()->GetAt(i));
    // Separates the two directions. Horizontal 10 with vertical 20 gives 10, -1, 20, while two
    // horizontal guides give 10, 20, -1.
    s.guides.push_back(-1);
    for (int i = 0; i < doc.GetVerticalSlices()->GetSize(); ++i)
        s.guides.push_back(doc.GetVerticalSlices()->GetAt(i));
    const CImageSliceMatrix* matrix = doc.GetSliceMatrix();
    for (int r = 0; r < matrix->GetSize(); ++r)
        for (int c = 0; c < matrix->GetAt(r)->GetSize(); ++c)
            s.cells.push_back(std::string(matrix->GetCell(r, c)->m_strLink.GetString()));
    return s;
}

}  // namespace undotest

namespace undotest {

// Names the parts of two states that differ (for failure messages).
inline std::string Describe(const DocState& a, const DocState& b)
{
    std::string out;
    if (a.width != b.width || a.height != b.height || a.resolution != b.resolution)
        out += " format";
    if (a.layers.size() != b.layers.size())
        out += " layer-count";
    // Layers are paired by index up to the shorter list. If one is missing at the front, the later
    // ones are reported as different too.
    for (size_t i = 0; i < std::min(a.layers.size(), b.layers.size()); ++i) {
        const LayerState& x = a.layers[i];
        const LayerState& y = b.layers[i];
        if (x.id != y.id) out += " id" + std::to_string(i);
        if (x.rect != y.rect) out += " rect" + std::to_string(i);
        if (x.image != y.image) out += " image" + std::to_string(i);
        if (x.mask != y.mask) out += " mask" + std::to_string(i);
        if (x.name != y.name || x.flags != y.flags || x.opacity != y.opacity) out += " props" + std::to_string(i);
    }
    if (a.current != b.current) out += " current";
    if (a.selection != b.selection || a.selectionMask != b.selectionMask) out += " selection";
    if (a.frames != b.frames) out += " frames";
    if (a.maps != b.maps || a.guides != b.guides || a.cells != b.cells) out += " maps/slices";
    return out;
}

}  // namespace undotest
