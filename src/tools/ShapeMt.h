// CShapeMt: the Shape tool. The user drags out one of the shape library's
// twenty parametric shapes, moves it, slides up to four parameter handles
// along tracks beside its rectangle, and double-clicks inside it to paint
// it into the current layer with the foreground colour, in one undoable
// "Shape". Until then the shape is feedback only and belongs to the view it
// was drawn in.
#pragma once

#include "Libraries/General/Configurable.h"
#include "tools/BaseMt.h"
#include "tools/FlexShapeHandles.h"
#include "platform/resources/CommandIds.h"

class CShapeMt : public CBaseMt, public CConfigurable, public CFlexShapeHandles {
    DECLARE_DYNAMIC(CShapeMt)
public:
    static constexpr int IDC_TOOL_SHAPE = 283;
    enum : int {
        MODE_NEW_SHAPE = 2,
        MODE_OVER_HANDLE = 6,
        MODE_OVER_SHAPE = 15,
        MODE_MOVE_SHAPE = 16,
        MODE_DRAG_HANDLE = 17,
    };
    static constexpr int kShapeCount = 20;
    static constexpr int kMaxBlendMode = 16;
    static constexpr int kOversampling = 8;
    static constexpr int kTrackOffset = FlexShapeHandles::kTrackOffset;
    static constexpr int kMinShapeSize = 8;

    CShapeMt();
    ~CShapeMt() override;

    int GetShapeType() const { return m_nShapeType; }
    void SetShapeType(int type) { m_nShapeType = type; }
    int GetBlendMode() const { return m_nBlendMode; }
    void SetBlendMode(int mode) { m_nBlendMode = mode; }
    int GetOpacity() const { return m_nOpacity; }
    void SetOpacity(int percent) { m_nOpacity = percent; }
    BOOL GetAntiAliased() const { return m_bAntiAliased; }
    void SetAntiAliased(BOOL on) { m_bAntiAliased = on ? TRUE : FALSE; }

    const CRect& GetBounds() const { return m_rcShape; }
    int GetCurrentHandle() const { return m_nHotHandle; }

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
    int ShapeModeAt(CPoint client);
    void PaintShape();

    int m_nShapeType = 0;
    int m_nBlendMode = 0;
    int m_nOpacity = 100;
    BOOL m_bAntiAliased = TRUE;
    CPoint m_ptStartImage{0, 0};
    CRect m_rcStartBounds;
    CPoint m_ptHandleStart{0, 0};
};
