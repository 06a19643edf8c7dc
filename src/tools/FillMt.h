// CFillMt: the Flood Fill tool. At the button's release it fills the
// contiguous area of similar colour around the point with the foreground
// colour, comparing colours in the current layer (or all layers merged)
// and painting into the layer's image or mask, in one undoable "Fill".
#pragma once

#include "Libraries/General/Configurable.h"
#include "tools/BaseMt.h"
#include "tools/ToolSample.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;

class CFillMt : public CBaseMt, public CConfigurable {
    DECLARE_DYNAMIC(CFillMt)
public:
    static constexpr int IDC_TOOL_FILL = 141;
    static constexpr int kMaxBlendMode = 16;

    CFillMt();
    ~CFillMt() override;

    int GetTolerance() const { return m_nTolerance; }
    void SetTolerance(int tolerance) { m_nTolerance = tolerance; }
    int GetOpacity() const { return m_nOpacity; }
    void SetOpacity(int percent) { m_nOpacity = percent; }
    int GetBlendMode() const { return m_nBlendMode; }
    void SetBlendMode(int mode) { m_nBlendMode = mode; }
    BOOL GetUseAllLayers() const { return m_sample.UsesAllLayers() ? TRUE : FALSE; }
    // A change fetches the sample again before the next fill.
    void SetUseAllLayers(BOOL on);

    // --- CConfigurable
    const char* GetSectionName() const override;
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

    // --- CBaseMt
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    BOOL GetToolCursor(QCursor* cursor) override;
    void Deactivate() override;
    void OnViewGone(CView* view) override;

protected:
    void OnHover(UINT flags, int x, int y) override;
    void BeginDrag(UINT flags, int x, int y) override;
    void PrepareFirstUse() override;
    void OnDragEnd(UINT keyFlags) override;

private:
    int m_nTolerance = 0;
    int m_nOpacity = 100;
    int m_nBlendMode = 0;
    CToolSample m_sample;
};
