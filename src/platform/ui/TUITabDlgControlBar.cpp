/*
 * Ties a dock widget with a tab control inside to its manager and its frame. The constructor
 * builds the tab control, so tabs can be added before Create; Create then docks the bar on the
 * right and registers it, and the destructor takes it off the manager's list.
 */
#include "platform/ui/TUITabDlgControlBar.h"

#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"

TUITabDlgControlBar::TUITabDlgControlBar() : m_pTabs(new TUITabDlgCtrl(this))
{
    setWidget(m_pTabs);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
}

TUITabDlgControlBar::~TUITabDlgControlBar()
{
    // DestroyBars clears m_pMgr before deleting, so this runs when something else deletes the bar.
    if (m_pMgr)
        m_pMgr->ForgetBar(this);
}

BOOL TUITabDlgControlBar::Create(TUITabDlgControlBarMgr* pMgr, TUIMDIFrameWnd* pFrame, LPCTSTR lpszTitle,
                                 DWORD /*dwStyle*/, UINT nID)
{
    // A bar id is unique within its manager, as GetBar returns the first match.
    if (!pMgr || !pFrame || pMgr->GetBar(nID))
        return FALSE;
    m_pMgr = pMgr;
    m_pFrame = pFrame;
    m_nID = nID;
    setObjectName(QStringLiteral("TabBar%1").arg(nID));
    setWindowTitle(QString::fromUtf8(lpszTitle ? lpszTitle : ""));
    pFrame->addDockWidget(Qt::RightDockWidgetArea, this);
    pMgr->AddBar(this);
    return TRUE;
}

void TUITabDlgControlBar::DisableDocking()
{
    setAllowedAreas(Qt::NoDockWidgetArea);
}

void TUITabDlgControlBar::Float(const QPoint& topLeft)
{
    setFloating(true);
    move(topLeft);
}
