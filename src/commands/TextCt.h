// CTextCt: switches the text tool between adding text and text-shaped
// selections from the tool's fly-out, and lends the document model the
// Add Text dialog and the Frames pane's selection while the frame lives.
#pragma once

#include "tools/BaseCt.h"

class CMainFrame;
class TUIButtonFlyout;
struct CTextDialogData;

class CTextCt : public CBaseCt {
    DECLARE_DYNAMIC(CTextCt)
public:
    enum : UINT { ID_TEXT_TOOL = 351, ID_TEXT_SELECTION_TOOL = 352 };

    CTextCt(CMainFrame* pFrame, TUIButtonFlyout* pFlyout);
    ~CTextCt() override;

    // The document's text dialog: the Add Text dialog preset with the data
    // (a layer being edited brings its face, bold and italic); on OK the
    // data takes the text, the font and the colour.
    static bool RunAddTextDialog(CTextDialogData& data);

private:
    CMainFrame* m_pFrame;
    TUIButtonFlyout* m_pFlyout;
};
