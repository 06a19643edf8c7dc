// The tab control of a tab-dialog bar. Each tab has an id, a title and size
// hints, and holds one or more dialogs of which one is in front (the Tool
// Properties tab holds every tool's option bar). Hidden tabs keep their
// dialogs.
#pragma once

#include <QTabWidget>

#include <vector>

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class QStackedWidget;
class TUIDialog;

class TUITabDlgCtrl : public QTabWidget {
public:
    struct TabInfo {
        UINT nTabID = 0;
        CString title;
        // Width and height in dialog units, then the minimum width and
        // height (0: the same as the size).
        int cx = 0, cy = 0, cxMin = 0, cyMin = 0;
    };

    explicit TUITabDlgCtrl(QWidget* parent = nullptr);

    BOOL AddTab(UINT nTabID, LPCTSTR lpszTitle, int cx, int cy, int cxMin = 0, int cyMin = 0);
    // Appends the dialog to the tab (it becomes a child of the tab's page).
    BOOL AttachDialog(UINT nTabID, TUIDialog* pDialog);
    BOOL HasTab(UINT nTabID) const { return IndexOfTab(nTabID) >= 0; }
    std::vector<UINT> GetTabIds() const;
    const TabInfo* GetTabInfo(UINT nTabID) const;
    std::vector<TUIDialog*> GetDialogs(UINT nTabID) const;

    BOOL IsTabShown(UINT nTabID) const;
    void ShowTabPage(UINT nTabID, BOOL bShow);
    int VisibleTabCount() const;
    UINT GetCurSelTab() const;
    void SetCurSelTab(UINT nTabID);

    // Brings the dialog in front within its tab; FALSE when the tab does not
    // hold it.
    BOOL BringDialogToFront(UINT nTabID, UINT nDialogID);
    TUIDialog* GetFrontDialog(UINT nTabID) const;

private:
    int IndexOfTab(UINT nTabID) const;
    QStackedWidget* Page(UINT nTabID) const;

    std::vector<TabInfo> m_tabs;  // in tab order
};
