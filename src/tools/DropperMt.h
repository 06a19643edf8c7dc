// CDropperMt: picks the foreground (left button) or background (right
// button) colour from the composited picture, and shows the colour under
// the pointer in the status bar. It also stands in for the painting tools
// while Alt is held.
#pragma once

#include "tools/BaseMt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;

class CDropperMt : public CBaseMt {
    DECLARE_DYNAMIC(CDropperMt)
public:
    static constexpr int IDC_TOOL_DROPPER = 1015;

    CDropperMt();

    BOOL GetToolCursor(QCursor* cursor) override;
    BOOL GetPositionText(CString& text) override;
    void OnToolLButtonDown(UINT flags, int x, int y) override;
    void OnToolRButtonDown(UINT flags, int x, int y) override;

    // The status text for an image point of the document, in a colour
    // model (ColourValue's: 0 RGB, 1 CMYK, 2 HSL, 3 grey).
    static CString FormatColourAt(CCrestollDoc* doc, CPoint image, int model = 0);
    // The Color tab's model; RGB without the tab.
    static int WorkingColourModel();

protected:
    void OnHover(UINT flags, int x, int y) override;

private:
    void Pick(int x, int y, bool background);
};
