/*
 * Finds tabs by id across several bars and keeps each bar's visibility in step with its tabs. Bars
 * enter the list through AddBar when created and leave it through ForgetBar when destroyed.
 * Requests about a tab begin with FindTabBar and are handed to that bar's tab control. The dialog
 * registry is separate: registering a dialog does not put it in a tab.
 */
#include "platform/ui/TUITabDlgControlBarMgr.h"

#include <algorithm>

#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgCtrl.h"

TUITabDlgControlBarMgr::~TUITabDlgControlBarMgr()
{
    DestroyBars();
}

void TUITabDlgControlBarMgr::RegisterDialog(UINT nDialogID, TUIDialog* pDialog)
{
    // A second registration under an id replaces the first, and a null dialog removes the entry.
    if (pDialog)
        m_dialogs[nDialogID] = pDialog;
    else
        m_dialogs.erase(nDialogID);
}

TUIDialog* TUITabDlgControlBarMgr::GetDialog(UINT nDialogID) const
{
    auto it = m_dialogs.find(nDialogID);
    return it == m_dialogs.end() ? nullptr : it->second;
}

TUITabDlgControlBar* TUITabDlgControlBarMgr::GetBar(UINT nBarID) const
{
    for (TUITabDlgControlBar* bar : m_bars)
        if (bar->GetDlgCtrlID() == nBarID)
            return bar;
    return nullptr;
}

TUITabDlgControlBar* TUITabDlgControlBarMgr::FindTabBar(UINT nTabID) const
{
    for (TUITabDlgControlBar* bar : m_bars)
        if (bar->GetTabCtrl()->HasTab(nTabID))
            return bar;
    return nullptr;
}

void TUITabDlgControlBarMgr::AddBar(TUITabDlgControlBar* pBar)
{
    if (std::find(m_bars.begin(), m_bars.end(), pBar) == m_bars.end())
        m_bars.push_back(pBar);
}

void TUITabDlgControlBarMgr::ForgetBar(TUITabDlgControlBar* pBar)
{
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), pBar), m_bars.end());
}

void TUITabDlgControlBarMgr::DestroyBars()
{
    // Works on a copy, so the loop does not depend on m_bars staying unchanged while bars are
    // deleted.
    const std::vector<TUITabDlgControlBar*> bars = m_bars;
    for (TUITabDlgControlBar* bar : bars) {
        // The dialogs belong to their owner, not to the bar.
        for (UINT tab : bar->GetTabCtrl()->GetTabIds())
            for (TUIDialog* d : bar->GetTabCtrl()->GetDialogs(tab)) {
                d->hide();
                // Qt deletes a widget's children with it, so each dialog must leave its page
                // before the bar goes.
                d->setParent(nullptr);
            }
        // Stops the bar's destructor from calling ForgetBar; the list is cleared in one go below.
        bar->m_pMgr = nullptr;
        delete bar;
    }
    m_bars.clear();
}

BOOL TUITabDlgControlBarMgr::TabVisible(UINT nTabID) const
{
    TUITabDlgControlBar* bar = FindTabBar(nTabID);
    // isHidden reads the bar's own state, so a bar can count as shown while its frame is not on
    // screen.
    return bar && !bar->isHidden() && bar->GetTabCtrl()->IsTabShown(nTabID);
}

BOOL TUITabDlgControlBarMgr::ShowTab(UINT nTabID, int nDialogIndex)
{
    TUITabDlgControlBar* bar = FindTabBar(nTabID);
    if (!bar)
        return FALSE;
    TUITabDlgCtrl* tabs = bar->GetTabCtrl();
    tabs->ShowTabPage(nTabID, TRUE);
    tabs->SetCurSelTab(nTabID);
    if (nDialogIndex >= 0) {
        const std::vector<TUIDialog*> dialogs = tabs->GetDialogs(nTabID);
        // An index past the tab's last dialog is ignored: the tab is still shown and the result is
        // TRUE.
        if (size_t(nDialogIndex) < dialogs.size())
            tabs->BringDialogToFront(nTabID, dialogs[size_t(nDialogIndex)]->GetTemplateID());
    }
    if (bar->isHidden())
        bar->show();
    return TRUE;
}

BOOL TUITabDlgControlBarMgr::HideTab(UINT nTabID)
{
    TUITabDlgControlBar* bar = FindTabBar(nTabID);
    // A tab in a hidden bar counts as hidden already, and its own shown state is left as it is.
    if (!bar || !TabVisible(nTabID))
        return FALSE;
    TUITabDlgCtrl* tabs = bar->GetTabCtrl();
    tabs->ShowTabPage(nTabID, FALSE);
    if (tabs->VisibleTabCount() == 0)
        bar->hide();
    return TRUE;
}

TUIDialog* TUITabDlgControlBarMgr::GetTabDialog(UINT nTabID, UINT nDialogID) const
{
    TUITabDlgControlBar* bar = FindTabBar(nTabID);
    if (!bar)
        return nullptr;
    // Searches the tab's own dialogs, not m_dialogs, so a dialog registered but not attached here
    // gives null.
    for (TUIDialog* d : bar->GetTabCtrl()->GetDialogs(nTabID))
        if (d->GetTemplateID() == nDialogID)
            return d;
    return nullptr;
}

BOOL TUITabDlgControlBarMgr::BringDialogToFront(UINT nTabID, UINT nDialogID)
{
    TUITabDlgControlBar* bar = FindTabBar(nTabID);
    return bar ? bar->GetTabCtrl()->BringDialogToFront(nTabID, nDialogID) : FALSE;
}
