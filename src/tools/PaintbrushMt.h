// CPaintbrushMt: paints the foreground colour with the brush tip through
// the work layer, so a stroke never builds up beyond the tool opacity.
#pragma once

#include "tools/BrushMt.h"
#include "platform/resources/CommandIds.h"

class CPaintbrushMt : public CBrushMt {
    DECLARE_DYNAMIC(CPaintbrushMt)
public:
    static constexpr int kOptionBar = 251;

    CPaintbrushMt();

    const char* GetSectionName() const override { return "Preferences\\Paintbrush"; }
    BOOL GetToolCursor(QCursor* cursor) override;
    void GetUndoName(CString& name) override;
    void ApplyPaintColour(BrushStamper* stamper) override;

protected:
    // The Airbrush shares everything else.
    CPaintbrushMt(int commandId, int defaultOpacity);
};
