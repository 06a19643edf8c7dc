// Update hints: the bits that say what changed in a document and the small
// objects that carry the detail (a rectangle, the layers or frames concerned,
// a flag) to the views, their controllers and the current tool.
//
// The document sends every change through
// CCrestollDoc::UpdateAllViewsAndItems(hint, object), which must:
//   1. call SetModifiedFlag(TRUE) when HintMarksModified(hint) is true
//      (the bits of kHintModifiedMask in the low 16 bits of the hint);
//   2. hand hint and object to every view's OnUpdate (no sender view);
//   3. hand them on to its embedded items, so copies of the picture refresh.
// Senders that must not mark the document modified use hints without those
// bits. The hint objects belong to the sender (usually on its stack) and live
// only for the call; receivers never keep them.
//
// Layers and frames are named by the stable ids their document assigns, not
// by pointer, so a hint can never leave a receiver holding a dangling layer.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/Rect.h"
#include "platform/framework/WinTypes.h"

#include <vector>

// 0 alone: everything changed, receivers redraw all.
constexpr DWORD kHintAll = 0x0;
// Image size changed (image or canvas size, rotation, crop); object none or
// a CHintBool (true: fit the new canvas starting from the current zoom).
constexpr DWORD kHintImageSize = 0x1;
// Pixels changed inside a rectangle; object a CDocumentRect.
constexpr DWORD kHintRect = 0x2;
// Pixels or layer contents changed; object a CDocumentRect for a limited
// area, else none or a CDocumentLayer.
constexpr DWORD kHintPixels = 0x4;
// A new document has been set up.
constexpr DWORD kHintNewDocument = 0x8;
// The selection is about to be replaced / has been replaced (marching ants
// off before, on after).
constexpr DWORD kHintSelectionReplacing = 0x10;
constexpr DWORD kHintSelectionReplaced = 0x20;
// The selection outline is about to change / has changed.
constexpr DWORD kHintOutlineChanging = 0x40;
constexpr DWORD kHintOutlineChanged = 0x80;
// Zoom or scroll changed; sent by a view to the controllers only.
constexpr DWORD kHintZoomChanged = 0x100;
// A tool drag begins / ends.
constexpr DWORD kHintDragBegin = 0x200;
constexpr DWORD kHintDragEnd = 0x400;
// An operation has finished, or the layer or frame list was edited; object
// none, a CDocumentLayer, a CDocumentFrame or a CHintBool (false: no full
// redraw).
constexpr DWORD kHintOperationDone = 0x800;
// The layer list's structure changed (new, duplicated, deleted, merged).
constexpr DWORD kHintLayerList = 0x1000;
// The layer order or the current layer changed.
constexpr DWORD kHintLayerOrder = 0x2000;
// The current layer was picked in the Layers tab (sent just before
// kHintLayerOrder).
constexpr DWORD kHintLayerPicked = 0x4000;

// The hints that mark the document modified.
constexpr DWORD kHintModifiedMask = kHintImageSize | kHintRect | kHintPixels | kHintLayerList;
static_assert(kHintModifiedMask == 0x1007);

// True when a hint with these bits must mark the document modified.
constexpr bool HintMarksModified(DWORD hint)
{
    return ((hint & 0xFFFF) & kHintModifiedMask) != 0;
}

// A rectangle in document (image) coordinates.
class CDocumentRect : public CObject {
    DECLARE_DYNAMIC(CDocumentRect)
public:
    explicit CDocumentRect(const RECT& rect) : m_rect(rect) {}

    CRect m_rect;
    // Cleared by the constructor; free for a receiver to mark the hint.
    bool m_bFlag = false;
};

// One flag; see kHintImageSize and kHintOperationDone for its meaning.
class CHintBool : public CObject {
    DECLARE_DYNAMIC(CHintBool)
public:
    explicit CHintBool(bool value) : m_bValue(value) {}

    bool m_bValue;
};

// A list of stable ids with the shared cursor that GetFirst and GetNext
// move; the layer and frame hints are built on it.
class CDocumentIdList : public CObject {
    DECLARE_DYNAMIC(CDocumentIdList)
public:
    static constexpr int kNone = -1;

    void Add(int id) { m_ids.push_back(id); }
    int GetCount() const { return int(m_ids.size()); }
    int GetAt(int index) const { return m_ids[size_t(index)]; }
    bool Contains(int id) const;

    // Resets the cursor; the first id or kNone.
    int GetFirst();
    // Advances the cursor; the id there or kNone once the list is left
    // (and kNone again on every later call).
    int GetNext();

private:
    std::vector<int> m_ids;
    int m_nIndex = 0;
};

// The layers concerned, by layer id. A sender that clears the redraw flag
// and sends kHintOperationDone tells the views that no full redraw is needed
// (only layer thumbnails and controllers change).
class CDocumentLayer : public CDocumentIdList {
    DECLARE_DYNAMIC(CDocumentLayer)
public:
    CDocumentLayer() = default;
    explicit CDocumentLayer(int layerId) { Add(layerId); }

    int m_bRedraw = 1;
};

// The frames concerned, by frame id.
class CDocumentFrame : public CDocumentIdList {
    DECLARE_DYNAMIC(CDocumentFrame)
public:
    CDocumentFrame() = default;
    explicit CDocumentFrame(int frameId) { Add(frameId); }
};
