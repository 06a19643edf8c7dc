// CBrushMt: the base of the tools that paint with a brush tip along the
// pointer's path (Paintbrush, Airbrush, Clone, Eraser, Smudge). One drag is
// one undoable stroke: an undo record and (for most tools) a transparent
// work layer are prepared before the first stamp, stamps are laid through
// the raster engine with the tool's opacity, blend mode, fade and tablet
// pressure, the touched area is announced to the views as it grows, and at
// the end the work layer is composited onto the layer once and the undo
// step recorded. Painting is refused on text layers, hidden layers and
// layers the current animation frame leaves out.
#pragma once

#include <memory>

#include "Libraries/General/Configurable.h"
#include "platform/framework/Rect.h"
#include "platform/framework/String.h"
#include "tools/BaseMt.h"

class BrushStamper;
class CCrestollDoc;
class CLayer;
class CUndoEvent;
class RasterContext;
class WinRXBrushTip;

class CBrushMt : public CBaseMt, public CConfigurable {
    DECLARE_DYNAMIC(CBrushMt)
public:
    // Drag modes in which the current layer cannot be painted.
    enum : int { DRAG_REFUSED_TEXT = 13, DRAG_REFUSED_HIDDEN = 14 };
    // Stylus option bits.
    enum : int { STYLUS_SIZE = 0, STYLUS_OPACITY = 1 };
    // Ranges of the stored settings.
    static constexpr int kMaxBlendMode = 16;
    static constexpr int kMaxFade = 10000;
    // Cursor shown where painting is refused.
    static constexpr int kRefusedCursor = 332;
    // The brush-table tip a tool starts with when the table is big enough.
    static constexpr int kDefaultTipIndex = 8;

    CBrushMt(int commandId, int defaultOpacity);
    ~CBrushMt() override;

    // --- settings the option bar edits
    int GetBlendMode() const { return m_nBlendMode; }
    // Also applied to a work layer in use, so a change shows at once.
    void SetBlendMode(int mode);
    int GetOpacity() const { return m_nOpacity; }
    void SetOpacity(int percent);
    int GetFade() const { return m_nFade; }
    void SetFade(int stamps) { m_nFade = stamps; }
    int GetStylusOptions() const { return m_nStylus; }
    void SetStylusOption(int bit, bool on);
    int GetDefaultOpacity() const { return m_nDefaultOpacity; }

    BrushStamper* GetStamper() const { return m_pStamper.get(); }
    void SetTip(WinRXBrushTip* tip);
    CLayer* GetWorkLayer() const { return m_pWorkLayer.get(); }

    // --- CConfigurable: GetSectionName is the tool's own
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // --- CBaseMt
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void Deactivate() override;
    // A closing view may take its document with it: a preparation made for
    // that document is dropped while the document still exists.
    void OnViewGone(CView* view) override;

    // --- the brush's own steps
    virtual void GetUndoName(CString& name);
    virtual void ApplyPaintColour(BrushStamper* stamper);
    virtual void ApplyPressureToSize(BrushStamper* stamper);
    virtual void ApplyPressureToOpacity(BrushStamper* stamper);

protected:
    // Whether strokes go through a work layer (not the Eraser or Smudge).
    virtual bool UsesWorkLayer() const { return true; }
    // Whether the stamps themselves carry the tool opacity (the Airbrush)
    // rather than the work layer.
    virtual bool StampsCarryOpacity() const { return false; }
    // The cursor resource of the tool (the refused cursor in modes 13, 14).
    int GetCursorId(int ownCursor) const;

    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void PrepareFirstUse() override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;

    // The temporary size, opacity and pressure set-up around each step of a
    // stroke, and its undoing.
    void BeginStampStep();
    void EndStampStep();
    // Adds the rectangle (document coordinates) to the stroke's area and
    // tells the views about it with hint 0x2.
    void AnnounceStrokeRect(const CRect& rect);
    // The tip's width and height (0 without a tip).
    CSize GetTipSize() const;
    // True when the current layer of the document can be painted now.
    bool CanPaint(CCrestollDoc* doc) const;
    // Drops the stroke state of a prepared document (undo record, work
    // layer) and tells it no work layer is painted.
    void DiscardPreparation();

    std::unique_ptr<BrushStamper> m_pStamper;
    RasterContext* m_pContext = nullptr;
    CPoint m_ptLastStamp{0, 0};
    bool m_bPressureActive = false;
    int m_nLastPressure = 0;

private:
    void RestoreContext();

    int m_nBlendMode = 0;
    int m_nOpacity;
    int m_nFade = 0;
    int m_nStylus = 0;
    int m_nDefaultOpacity;
    std::unique_ptr<CLayer> m_pWorkLayer;
    std::unique_ptr<CUndoEvent> m_pUndoRecord;
    // What the preparation was made for: a stroke on another document or
    // layer prepares afresh.
    CCrestollDoc* m_pPreparedDoc = nullptr;
    CLayer* m_pPreparedLayer = nullptr;
    int m_nPreparedLayerId = -1;
    // Area of the stroke in document coordinates, and of the last stroke in
    // the work layer (only that part needs clearing).
    CRect m_rcStroke;
    CRect m_rcWorkDirty;
    // Saved across one stamping step.
    int m_nSavedTipSize = -1;
    int m_nSavedOpacity = 100;
    // The context's settings before the stroke took it over.
    int m_nSavedBlendMode = 0;
    int m_nSavedKeepAlpha = 0;
};
