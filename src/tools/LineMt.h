// CLineMt: the Line tool. A drag lays a straight line (Shift: 15-degree
// steps) that is drawn into the current layer with the foreground colour,
// the weight, opacity and blend mode of the option bar, optionally
// anti-aliased, when the drag ends; one undoable "Line".
#pragma once

#include "Libraries/General/Configurable.h"
#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CLineMt : public CBaseMt, public CConfigurable {
    DECLARE_DYNAMIC(CLineMt)
public:
    enum : int { MODE_DRAG_LINE = 2 };
    static constexpr int kMaxBlendMode = 16;
    static constexpr int kMaxWeight = 1000;
    static constexpr int kOversampling = 8;

    CLineMt();
    ~CLineMt() override;

    int GetBlendMode() const { return m_nBlendMode; }
    void SetBlendMode(int mode) { m_nBlendMode = mode; }
    int GetOpacity() const { return m_nOpacity; }
    void SetOpacity(int percent) { m_nOpacity = percent; }
    int GetWeight() const { return m_nWeight; }
    void SetWeight(int weight) { m_nWeight = weight; }
    BOOL GetAntiAliased() const { return m_bAntiAliased; }
    void SetAntiAliased(BOOL on) { m_bAntiAliased = on ? TRUE : FALSE; }
    CPoint GetStartPoint() const { return m_ptStart; }
    CPoint GetEndPoint() const { return m_ptEnd; }

    // The line's four corners in 1/8 pixels, for a start and end in image
    // pixels; false when the two ends are one pixel (no direction).
    static bool LineCorners(CPoint start, CPoint end, int weight, POINT (&corners)[4]);

    // --- CConfigurable
    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // --- CBaseMt
    void ToggleFeedback() override;
    void DrawFeedback(CDC* dc) override;
    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT keyFlags) override;
    void OnDragEnd(UINT keyFlags) override;
    void OnAfterDrag() override;

private:
    int m_nBlendMode = 0;
    int m_nOpacity = 100;
    int m_nWeight = 10;
    BOOL m_bAntiAliased = TRUE;
    CPoint m_ptStart{0, 0};
    CPoint m_ptEnd{0, 0};
    int m_nAngle = 0;
};
