// CSelectionCt: the Select menu. Select All, Deselect, Invert, Contract,
// Expand, Feather, Grow and Similar each change the selection in one undo
// step (the views hear hint 0x10 before and 0x20 after); Show Marquee shows
// or hides the active view's marching ants.
#pragma once

#include <functional>

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CNumPixelsDlg;

class CSelectionCt : public CBaseCt {
    DECLARE_DYNAMIC(CSelectionCt)
public:
    static constexpr int kDefaultPixels = 5;
    static constexpr UINT kHelpContext = 50;

    // Runs the number dialog; the default runs it modally. Tests answer it.
    using DialogRunner = std::function<INT_PTR(CNumPixelsDlg&)>;
    static DialogRunner SetDialogRunner(DialogRunner runner);

    explicit CSelectionCt(TUIBroadcast* pFrame);

    // The steps themselves, on a document.
    static void SelectAll(CCrestollDoc* doc);
    static void Deselect(CCrestollDoc* doc);
    static void Invert(CCrestollDoc* doc);
    // mode and amount of CSelection::Modify, under the step name.
    static void ModifySelection(CCrestollDoc* doc, int mode, int amount, const char* name);
    // Grow (connected) or Similar (anywhere), with the wand's settings.
    static void AddSimilar(CCrestollDoc* doc, bool connected);

private:
    void AskAndModify(const char* title, int mode, int sign);
    void UpdateNeedsSelection(CCmdUI* pCmdUI);
};
