// CGradientFillMt: the Gradient Fill tool. A drag lays the gradient's line
// (Shift: 15-degree steps); at its end the selection, or the whole picture,
// of the current layer is filled from the foreground to the background
// colour, linear, radial, conical or square, with the start and end
// opacities, in one undoable "Gradient Fill".
#pragma once

#include "Libraries/General/Configurable.h"
#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CGradientFillMt : public CBaseMt, public CConfigurable {
    DECLARE_DYNAMIC(CGradientFillMt)
public:
    static constexpr int IDC_TOOL_GRADIENT = 408;
    enum : int { MODE_DRAG_LINE = 2 };
    enum : int { FILL_LINEAR = 0, FILL_RADIAL = 1, FILL_CONICAL = 2, FILL_SQUARE = 3 };
    static constexpr int kMaxBlendMode = 16;

    CGradientFillMt();
    ~CGradientFillMt() override;

    int GetFillType() const { return m_nFillType; }
    void SetFillType(int type) { m_nFillType = type; }
    int GetBlendMode() const { return m_nBlendMode; }
    void SetBlendMode(int mode) { m_nBlendMode = mode; }
    int GetStartOpacity() const { return m_nStartOpacity; }
    void SetStartOpacity(int percent) { m_nStartOpacity = percent; }
    int GetEndOpacity() const { return m_nEndOpacity; }
    void SetEndOpacity(int percent) { m_nEndOpacity = percent; }
    CPoint GetStartPoint() const { return m_ptStart; }
    CPoint GetEndPoint() const { return m_ptEnd; }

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
    int m_nFillType = FILL_LINEAR;
    int m_nBlendMode = 0;
    int m_nStartOpacity = 100;
    int m_nEndOpacity = 100;
    CPoint m_ptStart{0, 0};
    CPoint m_ptEnd{0, 0};
    int m_nAngle = 0;
};
