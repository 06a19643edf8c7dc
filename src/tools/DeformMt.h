// CDeformMt: the Deform tool. It shows a quadrilateral round the selection
// (or the layer's content, or a text layer's corners) with eight handles
// and a fixed point; Shift, Ctrl and Alt choose among nineteen ways to
// move, scale, stretch, rotate, skew and distort it. After each drag the
// region is rendered again from an untouched copy of the layer, so
// repeated adjustments never add up resampling loss; the first rendering
// after the copy was taken is the one undo step "Deform".
#pragma once

#include <memory>

#include "Libraries/General/Configurable.h"
#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CLayer;
class CSelection;

// Sent with the tool's own update hints so that it knows them; the sender
// owns it until the update returns.
class CDeformHintData : public CObject {
    DECLARE_DYNAMIC(CDeformHintData)
public:
    CDeformHintData() = default;
};

class CDeformMt : public CBaseMt, public CConfigurable {
    DECLARE_DYNAMIC(CDeformMt)
public:
    enum : int { MODE_OVER_HANDLE = 6, MODE_INSIDE = 15, MODE_NEAR_FIXED = 16 };
    enum : int { RESAMPLE_NEAREST = 0, RESAMPLE_BILINEAR = 1, RESAMPLE_BICUBIC = 2 };
    enum : int { SELECTION_CUT = 0, SELECTION_COPY = 1 };
    // What a drag does, chosen at its start by where it starts and the
    // modifiers held (edge and corner: a handle of that kind).
    enum Operation : int {
        OP_NONE = 0,
        OP_MOVE = 1,                            // inside the quad
        OP_SCALE = 2,                           // corner
        OP_STRETCH_EDGE = 3,                    // edge (Shift changes nothing)
        OP_SCALE_PROPORTIONAL = 4,              // corner + Shift
        OP_SCALE_ABOUT_FIXED = 5,               // corner + Alt
        OP_STRETCH_ABOUT_FIXED = 6,             // edge + Alt: the opposite edge mirrors
        OP_SCALE_PROPORTIONAL_ABOUT_FIXED = 7,  // corner + Shift + Alt
        OP_ROTATE = 8,                          // near the fixed point
        OP_ROTATE_IN_STEPS = 9,                 // the same + Shift: 15-degree steps
        OP_MOVE_FIXED_POINT = 10,               // on the fixed point's handle
        OP_SKEW = 11,                           // edge + Ctrl
        OP_SKEW_ALONG_EDGE = 12,                // edge + Ctrl + Shift
        OP_SKEW_ABOUT_FIXED = 13,               // edge + Ctrl + Alt: the opposite edge mirrors
        OP_SKEW_ALONG_EDGE_ABOUT_FIXED = 14,    // edge + Ctrl + Shift + Alt
        OP_DISTORT = 15,                        // corner + Ctrl
        OP_DISTORT_ALONG_EDGE = 16,             // corner + Ctrl + Shift
        OP_DISTORT_ABOUT_FIXED = 17,            // corner + Ctrl + Alt: the opposite corner mirrors
        OP_PERSPECTIVE = 18,                    // corner + Ctrl + Shift + Alt: a neighbour mirrors
    };

    CDeformMt();
    ~CDeformMt() override;

    int GetResampling() const { return m_nResampling; }
    int GetSelectionMode() const { return m_nSelectionMode; }
    // A change renders the present deformation again with the new option.
    void SetResampling(int method);
    void SetSelectionMode(int mode);

    // Corners P0 bottom-left, P1 bottom-right, P2 top-right, P3 top-left.
    const CPoint* GetQuad() const { return m_quad; }
    CPoint GetFixedPoint() const { return m_ptFixed; }
    bool HasRegion() const { return m_bHasRegion; }
    int GetOperation() const { return m_nOperation; }
    int GetHotHandle() const { return m_nHotHandle; }
    // Handle 1 is the fixed point, 2..9 the corners and edge midpoints.
    CPoint GetHandlePoint(int handle) const;
    // 1 up and down, 2 along "\", 3 across, 4 along "/": the way a corner
    // or edge handle (2 to 9) points; 0 for others or a degenerate edge.
    int GetDirectionClass(int handle) const;
    // The operation the present hover mode and modifiers choose.
    int ChooseOperation(int mode) const;

    // --- CConfigurable
    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // --- CBaseMt
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void ToggleFeedback() override;
    void DrawFeedback(CDC* dc) override;
    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;
    void Activate() override;
    void Deactivate() override;
    void OnToolActivateView(BOOL activate, CView* view) override;
    void OnViewGone(CView* view) override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;
    BOOL OnToolKey(BOOL down, UINT key, UINT repeat, UINT flags) override;
    BOOL OnToolSysKey(BOOL down, UINT key, UINT repeat, UINT flags) override;

private:
    void Prepare();
    void DropCopies();
    void DropAll();
    void ComputeCentre();
    void ApplyOperation();
    void Render();
    int HitHandle(CPoint client) const;
    bool InsideQuad(CPoint image) const;
    bool ReadModifiers();
    CLayer* CurrentDeformLayer() const;

    int m_nHotHandle = 0;
    int m_nOperation = 0;
    CPoint m_quad[4];
    CPoint m_savedQuad[4];
    CPoint m_ptFixed{0, 0};
    CPoint m_ptSavedFixed{0, 0};
    bool m_bHasRegion = false;
    bool m_bTextLayer = false;
    bool m_bRenderPending = true;
    bool m_bFollowCentre = true;
    bool m_bCtrl = false, m_bShift = false, m_bAlt = false;
    int m_nDragHoverMode = 0;
    int m_nResampling = RESAMPLE_BILINEAR;
    int m_nSelectionMode = SELECTION_CUT;
    // What the copies were taken from, by the layer's stable id.
    CCrestollDoc* m_pDoc = nullptr;
    int m_nLayerId = -1;
    std::unique_ptr<CLayer> m_pLayerCopy;
    std::unique_ptr<CSelection> m_pSelectionCopy;
};
