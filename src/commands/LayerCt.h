// CLayerCt: the Layers menu and the Layers tab. It creates, duplicates,
// deletes and reorders layers, edits their properties and masks, merges
// them, and keeps the tab's list, opacity box and blend-mode list in step
// with the active document. In an animation document it keeps the frames'
// layer entries consistent: layers that replace others take over their
// frame memberships.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/framework/Point.h"
#include "tools/BaseCt.h"
#include "platform/resources/CommandIds.h"

class CCrestollDoc;
class CFrame;
class CLayer;
class CLayerOptionsDlg;
class CLayerPropertiesDlg;
class CListCtrlEx;
class CMainFrame;
class TUIDialog;
struct NMHDR;
class QMenu;

class CLayerCt : public CBaseCt {
    DECLARE_DYNAMIC(CLayerCt)
public:
    enum : UINT {
        IDC_LAYER_LIST = 110,
        IDC_FRAME_LIST = 117,
        IDC_OPACITY = 1362,
        IDC_BLEND = 1259,
    };

    // Observes the main frame, the Layers tab and the Frames tab (any may
    // be null).
    CLayerCt(TUIBroadcast* pFrame, TUIDialog* pLayersTab, TUIDialog* pFramesTab, TUIDialog* pColourTab = nullptr);
    ~CLayerCt() override;

    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    // Runs the layer options dialog; tests put a runner of their own here.
    using OptionsRunner = std::function<INT_PTR(CLayerOptionsDlg&)>;
    static OptionsRunner& LayerOptionsRunner();
    // The last opacity the opacity box reported (-1: none yet).
    static int GetLastOpacity();
    static void ResetLastOpacity();

    // The commands, callable directly.
    void OnNewLayer();
    void OnDuplicateLayer();
    void OnDeleteLayer();
    void OnLayerProperties();
    void OnAddMask(int kind);
    void OnDeleteMask();
    void OnMergeMask();
    void OnEditMask();
    void OnViewMask();
    void OnDisableMask();
    void OnMergeDown();
    void OnMergeVisible();
    void OnMergeAll();
    void OnBringToTop();
    void OnSendToBottom();
    void OnMoveUp();
    void OnMoveDown();
    void OnPromote();
    void OnRenderText();
    // A row dragged from one index to another; false when refused.
    bool MoveRow(int from, int to);
    // A row picked in the list.
    void SelectRow(int index);
    // A row's state icons changed to dwOn.
    void SetRowState(int index, DWORD dwOn);
    void SetOpacity(int value);
    void SetBlendMode(int mode);
    // The hover popup's picture of a layer: the canvas's aspect ratio within
    // 90 x 90, over a checkerboard.
    static std::unique_ptr<CLayer> MakeThumbnail(CCrestollDoc* doc, CLayer* layer);
    static CSize ThumbnailSize(CSize canvas);

    // The frames the Frames tab has selected; without its list, the current
    // frame.
    std::vector<CFrame*> GetSelectedFrames(CCrestollDoc* doc) const;
    // The same asked of the frame's layer controller; the current frame when
    // the frame has none.
    static std::vector<CFrame*> PickedFrames(CMainFrame* frame, CCrestollDoc* doc);

private:
    CListCtrlEx* GetList() const;
    CLayerPropertiesDlg* GetPane() const;
    void LeaveMaskEditing(CCrestollDoc* doc);
    void Reorder(CCrestollDoc* doc, int from, int to);
    void ShowOpacity(CCrestollDoc* doc);
    void RebuildRows(CCrestollDoc* doc);
    void OnListNotify(NMHDR* pNMHDR, LRESULT* pResult);
    void OnContextMenu(QMenu* menu);
    void OnDoubleClick(int index);
    void OnHover(int index);
    void MergeInto(CCrestollDoc* doc, bool visibleOnly);

    TUIDialog* m_pLayersTab = nullptr;
    TUIDialog* m_pFramesTab = nullptr;
    TUIDialog* m_pColourTab = nullptr;
};
