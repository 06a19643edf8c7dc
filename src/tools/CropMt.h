// CCropMt: the Crop tool. A drag lays out the crop rectangle (Ctrl makes it
// a square); its eight handles adjust it, a drag inside moves it, and a
// double-click inside crops the whole document to it in one "Crop" step.
// The rectangle stays within the canvas and belongs to the view it was
// made in.
#pragma once

#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;

class CCropMt : public CBaseMt {
    DECLARE_DYNAMIC(CCropMt)
public:
    enum : int {
        MODE_NEW_RECT = 2,
        MODE_OVER_HANDLE = 6,
        MODE_INSIDE_RECT = 15,
        MODE_MOVE_RECT = 16,
        MODE_DRAG_HANDLE = 17,
    };
    static constexpr int kHandleCount = 8;

    CCropMt();
    ~CCropMt() override = default;

    const CRect& GetCropRect() const { return m_rcCrop; }
    CView* GetCropView() const { return m_pCropView; }
    int GetHotHandle() const { return m_nHotHandle; }
    // Handle i's centre in client pixels.
    CPoint GetHandlePoint(int i) const;
    // The first handle whose 8 x 8 square holds the client point, or -1.
    int HitHandle(CPoint client) const;
    // Crops the active document to the rectangle (one undo step).
    void CropDocument(CCrestollDoc* doc, const CRect& rect);
    // Cuts every layer to rect (in an animation, moves every frame's entries
    // instead), with the progress and the undo records of a crop. Frame
    // progress is sent only when frameProgress is set.
    static void CutLayersTo(CCrestollDoc* doc, const CRect& rect, bool frameProgress);

    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void ToggleFeedback() override;
    // Only the active view's repaint shows the figure.
    void DrawFeedback(CDC* dc) override;
    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;
    void Deactivate() override;
    void OnViewGone(CView* view) override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;
    void OnAfterDrag() override;
    void OnDoubleClick(int x, int y) override;

private:
    CRect ClientCropRect() const;

    int m_nHotHandle = -1;
    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrentImage{0, 0};
    CRect m_rcSaved;
    CView* m_pCropView = nullptr;
    CRect m_rcCrop;
};
