// CEditCt: the Edit menu. Undo and Redo of the active document, Clear,
// Copy, Copy Merged and Cut through the document's server item, and the
// three pastes: as a new picture, as a new layer, into the selection (into
// the layer mask while the mask is being edited). A clipboard picture that
// cannot be read leaves the document unchanged and says so.
#pragma once

#include <memory>

#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CCmdUI;
class LockedLTB;

class CEditCt : public CBaseCt {
    DECLARE_DYNAMIC(CEditCt)
public:
    // Observes the main frame (null is skipped).
    explicit CEditCt(TUIBroadcast* pFrame);
    ~CEditCt() override;

    void OnEditUndo();
    void OnEditRedo();
    void OnEditClear();
    void OnEditCopy();
    void OnEditCopyMerged();
    void OnEditCut();
    void OnEditPasteNewImage();
    void OnEditPasteNewLayer();
    void OnEditPasteIntoSelection();

    // The clipboard picture as a 32-bit bitmap: the private format keeps
    // its alpha (fromPrivate true), any other picture is made opaque. Null
    // when there is none or it cannot be read.
    static std::unique_ptr<LockedLTB> ReadClipboardBitmap(bool* fromPrivate);

private:
    void Copy(bool merged);
    void UpdateUndoRedo(CCmdUI* pCmdUI, bool redo);
    static void ReportNoPicture();
};
