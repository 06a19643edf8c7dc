// CCloneMt: paints pixels copied from a source point, which a Shift-click
// sets, possibly in another open picture. Aligned, the offset between the
// source and the stroke is kept from one stroke to the next; not aligned,
// every stroke starts copying at the source point again. While dragging, a
// cross on the source view shows where the pixels come from.
#pragma once

#include "tools/BrushMt.h"
#include "platform/resources/CommandIds.h"

class CloneStamper;

class CCloneMt : public CBrushMt {
    DECLARE_DYNAMIC(CCloneMt)
public:
    static constexpr int kOptionBar = 292;
    static constexpr COLORREF kCrossColour = 0xFF0000;
    static constexpr int kCrossArm = 10;

    CCloneMt();

    const char* GetSectionName() const override { return "Preferences\\CloneBrush"; }
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    BOOL GetToolCursor(QCursor* cursor) override;
    void GetUndoName(CString& name) override;
    void ApplyPaintColour(BrushStamper* stamper) override;
    void ToggleFeedback() override;
    void OnViewGone(CView* view) override;

    BOOL GetAligned() const;
    void SetAligned(BOOL aligned);
    BOOL IsSourceSet() const { return m_bSourceSet; }
    // The source point relative to the source layer's top-left corner.
    CPoint GetSourcePoint() const { return m_ptSource; }

protected:
    void BeginDrag(UINT flags, int x, int y) override;

private:
    CloneStamper* GetCloneStamper() const;
    // The source layer in its document, or null when either is gone.
    CLayer* FindSourceLayer() const;
    // Points the stamper at the source layer's mask or image.
    void ConnectSource(CLayer* layer);
    void ForgetSource();

    CView* m_pSourceView = nullptr;
    CCrestollDoc* m_pSourceDoc = nullptr;
    CLayer* m_pSourceLayer = nullptr;
    int m_nSourceLayerId = -1;
    CPoint m_ptSource{0, 0};
    BOOL m_bSourceSet = FALSE;
};
