// CEditCt: the Edit menu. Undo and Redo of the active document, Clear,
// Copy, Copy Merged and Cut through the document's server item, and the
// three pastes: as a new picture, as a new layer, into the selection (into
// the layer mask while the mask is being edited). A clipboard picture that
// cannot be read leaves the document unchanged and says so.
#pragma once

#include <memory>

#include "tools/BaseCt.h"

class CCmdUI;
class LockedLTB;

class CEditCt : public CBaseCt {
    DECLARE_DYNAMIC(CEditCt)
public:
    enum : UINT {
        ID_EDIT_UNDO = 57643,
        ID_EDIT_REDO = 57644,
        ID_EDIT_CLEAR = 57632,
        ID_EDIT_COPY = 57634,
        ID_EDIT_COPY_MERGED = 32911,
        ID_EDIT_CUT = 57635,
        ID_EDIT_PASTE_NEW_IMAGE = 32909,
        ID_EDIT_PASTE_NEW_LAYER = 32910,
        ID_EDIT_PASTE_INTO_SELECTION = 32912,
    };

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
