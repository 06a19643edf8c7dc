// A tab-dialog bar: a dock widget holding a tab control of dialog panes. It
// docks or floats; the program floats its bars. It belongs to a
// TUITabDlgControlBarMgr, which deletes it.
#pragma once

#include <QDockWidget>

#include "platform/framework/WinTypes.h"

class TUIMDIFrameWnd;
class TUITabDlgCtrl;
class TUITabDlgControlBarMgr;

class TUITabDlgControlBar : public QDockWidget {
public:
    TUITabDlgControlBar();
    ~TUITabDlgControlBar() override;

    // Adds the bar to the frame (named "TabBar<id>" for the saved layout)
    // and to the manager.
    BOOL Create(TUITabDlgControlBarMgr* pMgr, TUIMDIFrameWnd* pFrame, LPCTSTR lpszTitle, DWORD dwStyle, UINT nID);

    UINT GetDlgCtrlID() const { return m_nID; }
    TUITabDlgCtrl* GetTabCtrl() const { return m_pTabs; }
    TUITabDlgControlBarMgr* GetManager() const { return m_pMgr; }
    TUIMDIFrameWnd* GetFrame() const { return m_pFrame; }

    // No docking: the bar only floats.
    void DisableDocking();
    void Float(const QPoint& topLeft);

private:
    friend class TUITabDlgControlBarMgr;
    TUITabDlgCtrl* m_pTabs;
    TUITabDlgControlBarMgr* m_pMgr = nullptr;
    TUIMDIFrameWnd* m_pFrame = nullptr;
    UINT m_nID = 0;
};
