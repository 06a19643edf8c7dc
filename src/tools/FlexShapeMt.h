// CFlexShapeMt: the adjustable selection shapes. The user drags out one of
// the shape library's parametric shapes, moves it, slides up to four
// parameter handles along tracks beside its rectangle, and double-clicks
// it to make it the selection (with Shift added, with Alt subtracted).
// Until then the shape is feedback only and belongs to the view it was
// drawn in.
#pragma once

#include "Libraries/General/Configurable.h"
#include "tools/BaseSelectionMt.h"
#include "tools/FlexShapeHandles.h"
#include "platform/resources/CommandIds.h"

class CFlexShapeMt : public CBaseSelectionMt, public CConfigurable, public CFlexShapeHandles {
    DECLARE_DYNAMIC(CFlexShapeMt)
public:
    enum : int {
        MODE_NEW_SHAPE = 2,
        MODE_OVER_HANDLE = 6,
        MODE_OVER_SHAPE = 17,
        MODE_MOVE_SHAPE = 18,
        MODE_DRAG_HANDLE = 19,
    };
    static constexpr int kMaxFeather = 250;
    static constexpr int kOversampling = 8;
    // Tracks lie this far outside the rectangle (client pixels).
    static constexpr int kTrackOffset = FlexShapeHandles::kTrackOffset;
    static constexpr int kMinShapeSize = 8;

    CFlexShapeMt();
    ~CFlexShapeMt() override;

    int GetFeather() const { return m_nFeather; }
    void SetFeather(int feather);
    BOOL GetAntiAlias() const { return m_bAntiAlias; }
    void SetAntiAlias(BOOL on) { m_bAntiAlias = on ? TRUE : FALSE; }
    int GetShapeKind() const { return m_nShapeKind; }
    void SetShapeKind(int kind) { m_nShapeKind = kind; }

    const CRect& GetShapeRect() const { return m_rcShape; }

    // --- CConfigurable
    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // --- CBaseMt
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
    // The hover state at client (x, y), the hot handle set for mode 6.
    int ShapeModeAt(int x, int y);

    int m_nFeather = 0;
    BOOL m_bAntiAlias = TRUE;
    int m_nOversampling = kOversampling;
    int m_nShapeKind = 0;
    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrentImage{0, 0};
    CRect m_rcSaved;
    CPoint m_ptHandleOffset{0, 0};
};
