// CTextMt: the text tool. In text mode a click on a visible text layer
// edits its text and a click elsewhere makes a new text layer there, both
// through the Add Text dialog. In selection mode (and in text mode while a
// layer mask is edited) a click asks for text and makes its glyph shapes the
// selection: a new one, or added with Shift, subtracted with Ctrl. The tool
// acts on the press and never drags.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CFrame;
class CTextLayer;
class T2DOutline;

class CTextMt : public CBaseMt {
    DECLARE_DYNAMIC(CTextMt)
public:
    // Hover modes: Shift, Ctrl, and over a text layer that a click edits.
    enum : int { MODE_ADD = 15, MODE_SUBTRACT = 16, MODE_OVER_TEXT = 17 };
    enum : int { IDC_TEXT_TOOL = 275, IDC_TEXT_EDIT = 397 };

    CTextMt();
    ~CTextMt() override;

    bool GetSelectionMode() const { return m_bSelectionMode; }
    void SetSelectionMode(bool on) { m_bSelectionMode = on; }

    BOOL GetToolCursor(QCursor* cursor) override;
    void OnToolLButtonDown(UINT flags, int x, int y) override;

    // The frames of an animation a new text layer joins: those selected in
    // the Frames pane. Without a query, the current frame.
    using FramesQuery = std::function<std::vector<CFrame*>(CCrestollDoc*)>;
    static void SetSelectedFramesQuery(FramesQuery query);

    // The topmost visible text layer whose text covers the image point.
    static CTextLayer* TextLayerAt(CCrestollDoc* doc, CPoint image);

protected:
    void OnHover(UINT flags, int x, int y) override;

private:
    // The text's glyph outlines, in image pixels, the first line's top at
    // (x, y); one closed poly-polygon per character.
    std::unique_ptr<T2DOutline> BuildTextOutline(const LOGFONT& font, const CString& text, int x, int y) const;
    void MakeTextSelection(CCrestollDoc* doc, CPoint image);
    void EditTextLayer(CCrestollDoc* doc, CTextLayer* layer);
    void AddTextLayer(CCrestollDoc* doc, CPoint image);

    bool m_bSelectionMode = false;
};
