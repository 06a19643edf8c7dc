// The tab-dialog bar manager: knows every pane dialog by its template id,
// owns the tab-dialog bars, and shows and hides tabs by tab id wherever they
// are. Controllers reach a pane through it by (tab id, dialog id).
#pragma once

#include <map>
#include <vector>

#include "platform/framework/WinTypes.h"

class TUIDialog;
class TUITabDlgControlBar;
class TUITabDlgCtrl;

class TUITabDlgControlBarMgr {
public:
    TUITabDlgControlBarMgr() = default;
    ~TUITabDlgControlBarMgr();
    TUITabDlgControlBarMgr(const TUITabDlgControlBarMgr&) = delete;
    TUITabDlgControlBarMgr& operator=(const TUITabDlgControlBarMgr&) = delete;

    // The dialogs stay the caller's.
    void RegisterDialog(UINT nDialogID, TUIDialog* pDialog);
    TUIDialog* GetDialog(UINT nDialogID) const;
    const std::map<UINT, TUIDialog*>& GetDialogs() const { return m_dialogs; }

    const std::vector<TUITabDlgControlBar*>& GetBars() const { return m_bars; }
    TUITabDlgControlBar* GetBar(UINT nBarID) const;
    // The bar holding the tab, or null.
    TUITabDlgControlBar* FindTabBar(UINT nTabID) const;
    // Deletes every bar (their dialogs are taken out first and kept).
    void DestroyBars();

    BOOL KnowsTab(UINT nTabID) const { return FindTabBar(nTabID) != nullptr; }
    // Shown in its tab control, and its bar shown.
    BOOL TabVisible(UINT nTabID) const;
    // Shows the tab (and its bar) and makes it current; nDialogIndex >= 0
    // also brings that dialog of the tab to the front.
    BOOL ShowTab(UINT nTabID, int nDialogIndex = -1);
    // Hides the tab; the bar hides with its last visible tab. FALSE when the
    // tab is unknown or already hidden.
    BOOL HideTab(UINT nTabID);

    // The dialog when the tab holds it.
    TUIDialog* GetTabDialog(UINT nTabID, UINT nDialogID) const;
    BOOL BringDialogToFront(UINT nTabID, UINT nDialogID);

private:
    friend class TUITabDlgControlBar;
    void AddBar(TUITabDlgControlBar* pBar);
    void ForgetBar(TUITabDlgControlBar* pBar);

    std::map<UINT, TUIDialog*> m_dialogs;
    std::vector<TUITabDlgControlBar*> m_bars;
};
