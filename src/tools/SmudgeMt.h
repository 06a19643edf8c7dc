// CSmudgeMt: drags the pixels under the tip along the stroke, straight in
// the layer. Its blend mode is not used.
#pragma once

#include "tools/BrushMt.h"
#include "platform/resources/CommandIds.h"

class CSmudgeMt : public CBrushMt {
    DECLARE_DYNAMIC(CSmudgeMt)
public:
    static constexpr int kOptionBar = 293;

    CSmudgeMt();

    const char* GetSectionName() const override { return "Preferences\\SmudgeBrush"; }
    BOOL GetToolCursor(QCursor* cursor) override;
    void GetUndoName(CString& name) override;

protected:
    bool UsesWorkLayer() const override { return false; }
};
