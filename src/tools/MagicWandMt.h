// CMagicWandMt: the colour selection tool. A click selects the pixels
// connected to the clicked one whose blue, green and red lie within the
// tolerance of its own, sampled from the edited layer or from all layers
// merged; Shift adds the region, Alt subtracts it.
#pragma once

#include "Libraries/General/Configurable.h"
#include "tools/BaseSelectionMt.h"
#include "tools/ToolSample.h"
#include "platform/resources/CommandIds.h"

class LockedBitmap;

class CMagicWandMt : public CBaseSelectionMt, public CConfigurable {
    DECLARE_DYNAMIC(CMagicWandMt)
public:
    CMagicWandMt();
    ~CMagicWandMt() override;

    int GetTolerance() const { return m_nTolerance; }
    void SetTolerance(int tolerance) { m_nTolerance = tolerance; }
    BOOL GetUseAllLayers() const { return m_sample.UsesAllLayers() ? TRUE : FALSE; }
    // A change fetches the sample again before the next click.
    void SetUseAllLayers(BOOL on);
    // The sample the next click reads (null before one is fetched).
    const LockedBitmap* GetSample() const { return m_sample.Get(); }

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
    void PrepareFirstUse() override;
    void OnDragEnd(UINT keyFlags) override;

private:
    int m_nTolerance = 0;
    // A click on another document, layer or picture size fetches afresh.
    CToolSample m_sample;
};
