// CEraserMt: erases towards transparency on a layer that has it, and
// otherwise (an opaque layer, or the layer mask) paints the background
// colour. It paints straight into the layer. The tool manager also uses it
// for a tablet pen's eraser end.
#pragma once

#include "tools/BrushMt.h"
#include "platform/resources/CommandIds.h"

class CEraserMt : public CBrushMt {
    DECLARE_DYNAMIC(CEraserMt)
public:
    static constexpr int kOptionBar = 290;

    CEraserMt();

    const char* GetSectionName() const override { return "Preferences\\Eraser"; }
    BOOL GetToolCursor(QCursor* cursor) override;
    void GetUndoName(CString& name) override;
    void ApplyPaintColour(BrushStamper* stamper) override;

protected:
    bool UsesWorkLayer() const override { return false; }
};
