// CMoveMt: the Move tool. With nothing selected (or on a text layer) a drag
// moves the current layer and the layers linked to it. With a selection it
// lifts the selected pixels into a floating layer that travels with the
// selection, composited onto the layer at each step over the pixels it
// hides (kept in a backing layer); while the mask is edited it moves the
// selected mask values the same way. Alt at the start of a drag leaves the
// source where it was (a duplicate). The float belongs to its document and
// layer: any other change, a drag elsewhere or a tool change commits it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CFrame;
class CLayer;
class CUndoEvent;
class LockedLTB;

class CMoveMt : public CBaseMt {
    DECLARE_DYNAMIC(CMoveMt)
public:
    enum : int { MODE_MOVE_LAYERS = 15, MODE_MOVE_PIXELS = 16, MODE_MOVE_MASK = 17 };
    // Layer positions stay within what layer records hold.
    static constexpr int kPositionLimit = 1 << 30;

    CMoveMt();
    ~CMoveMt() override;

    const CLayer* GetFloatingLayer() const { return m_pFloating.get(); }
    const LockedLTB* GetFloatingMask() const { return m_pFloatingMask.get(); }
    CPoint GetTotalOffset() const { return m_ptTotal; }

    // The frames of an animation a layer move applies to: those picked in
    // the Frames pane (the shell installs the query). Without a query, the
    // current frame.
    using FramesQuery = std::function<std::vector<CFrame*>(CCrestollDoc*)>;
    static void SetSelectedFramesQuery(FramesQuery query);
    static std::vector<CFrame*> SelectedFrames(CCrestollDoc* doc);

    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    BOOL GetToolCursor(QCursor* cursor) override;
    void Deactivate() override;
    void OnViewGone(CView* view) override;

protected:
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;

private:
    // Drops the float; the pixels already composited stay.
    void Commit();
    void StartLayerMove(CCrestollDoc* doc);
    void StartPixelMove(CCrestollDoc* doc, CLayer* layer, bool duplicate);
    void StartMaskMove(CCrestollDoc* doc, CLayer* layer, bool duplicate);
    void StepLayers(CCrestollDoc* doc, CPoint step);
    // Animation: the layer's bitmap grows to cover the canvas and its moved
    // rectangle at `moved`, and every frame's entry for it follows so that
    // each frame still shows its pixels where it did. False (nothing
    // changed) when that cannot be done.
    bool Rebase(CCrestollDoc* doc, CLayer* layer, CPoint moved);
    void StepPixels(CCrestollDoc* doc, CLayer* layer, CPoint step);
    void StepMask(CCrestollDoc* doc, CLayer* layer, CPoint step);
    // Opens the pixel record and the selection-position record of a drag.
    void RecordLift(CCrestollDoc* doc, CLayer* layer, bool duplicate);
    // The floating mask mixed into the layer's mask through the selection.
    void MixFloatingMask(CCrestollDoc* doc, CLayer* layer);

    CPoint m_ptLast{0, 0};
    std::unique_ptr<CLayer> m_pFloating;
    std::unique_ptr<CLayer> m_pBacking;
    std::unique_ptr<LockedLTB> m_pFloatingMask;
    std::unique_ptr<LockedLTB> m_pBackingMask;
    // The open pixel record of the drag: the tool keeps it until the drag
    // ends and only then hands it to the undo step.
    std::unique_ptr<CUndoEvent> m_pPixelUndo;
    // Frame records of a layer move, added only when the layers moved.
    std::vector<std::unique_ptr<CUndoEvent>> m_frameUndo;
    // Whole-layer records of an animation's moved layers, taken before the
    // drag first changes each one: their bitmaps may grow.
    std::vector<std::unique_ptr<CUndoEvent>> m_layerUndo;
    std::vector<int> m_recordedLayerIds;
    CPoint m_ptTotal{0, 0};
    std::vector<int> m_movedLayerIds;
    // What the float was lifted from.
    CCrestollDoc* m_pFloatDoc = nullptr;
    int m_nFloatLayerId = -1;
    CCrestollDoc* m_pDragDoc = nullptr;
};
