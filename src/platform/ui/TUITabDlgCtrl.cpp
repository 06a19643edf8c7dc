/*
 * Puts tab ids on top of QTabWidget's indexes and lets one tab hold a stack of dialogs. AddTab
 * appends to the widget and to m_tabs alike, so index i means the same tab in both; lookups by id
 * rest on that, and tabs must not be inserted, moved or removed in one alone. Each page is a
 * QStackedWidget whose current widget is the tab's front dialog.
 */
#include "platform/ui/TUITabDlgCtrl.h"

#include <QFontMetrics>
#include <QStackedWidget>

#include "platform/ui/TUIDialog.h"

TUITabDlgCtrl::TUITabDlgCtrl(QWidget* parent) : QTabWidget(parent)
{
    setDocumentMode(true);
}

int TUITabDlgCtrl::IndexOfTab(UINT nTabID) const
{
    for (size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].nTabID == nTabID)
            return int(i);
    return -1;
}

QStackedWidget* TUITabDlgCtrl::Page(UINT nTabID) const
{
    const int i = IndexOfTab(nTabID);
    // The cast holds because AddTab makes each page a QStackedWidget.
    return i < 0 ? nullptr : static_cast<QStackedWidget*>(widget(i));
}

BOOL TUITabDlgCtrl::AddTab(UINT nTabID, LPCTSTR lpszTitle, int cx, int cy, int cxMin, int cyMin)
{
    if (HasTab(nTabID))
        return FALSE;
    TabInfo info;
    info.nTabID = nTabID;
    info.title = CString(lpszTitle ? lpszTitle : "");
    info.cx = cx;
    info.cy = cy;
    info.cxMin = cxMin;
    info.cyMin = cyMin;
    auto* page = new QStackedWidget;
    // Dialog units: a quarter of the average character width, an eighth of
    // the character height.
    const QFontMetrics fm(font());
    // Multiplies before dividing to keep the fraction: 100 units at an average width of 7 give 700
    // / 4 = 175 pixels. A minimum of 0 falls back to the size itself.
    const int w = (cxMin > 0 ? cxMin : cx) * fm.averageCharWidth() / 4;
    const int h = (cyMin > 0 ? cyMin : cy) * fm.height() / 8;
    page->setMinimumSize(std::max(0, w), std::max(0, h));
    addTab(page, QString::fromUtf8(info.title.GetString()));
    m_tabs.push_back(info);
    return TRUE;
}

BOOL TUITabDlgCtrl::AttachDialog(UINT nTabID, TUIDialog* pDialog)
{
    QStackedWidget* page = Page(nTabID);
    if (!page || !pDialog)
        return FALSE;
    pDialog->SetEmbedded(true);
    // An empty stack makes its first widget current, so the first dialog attached starts in front.
    // The page becomes the dialog's parent and would delete it, which is why DestroyBars detaches
    // dialogs first.
    page->addWidget(pDialog);
    // Only the page's front dialog shows; the others wait behind it.
    pDialog->setVisible(page->currentWidget() == pDialog);
    return TRUE;
}

std::vector<UINT> TUITabDlgCtrl::GetTabIds() const
{
    std::vector<UINT> ids;
    for (const TabInfo& t : m_tabs)
        ids.push_back(t.nTabID);
    return ids;
}

const TUITabDlgCtrl::TabInfo* TUITabDlgCtrl::GetTabInfo(UINT nTabID) const
{
    const int i = IndexOfTab(nTabID);
    // Points into m_tabs, so the next AddTab may invalidate it.
    return i < 0 ? nullptr : &m_tabs[size_t(i)];
}

std::vector<TUIDialog*> TUITabDlgCtrl::GetDialogs(UINT nTabID) const
{
    std::vector<TUIDialog*> dialogs;
    if (QStackedWidget* page = Page(nTabID))
        for (int i = 0; i < page->count(); ++i)
            if (auto* d = dynamic_cast<TUIDialog*>(page->widget(i)))
                dialogs.push_back(d);
    return dialogs;
}

BOOL TUITabDlgCtrl::IsTabShown(UINT nTabID) const
{
    const int i = IndexOfTab(nTabID);
    return i >= 0 && isTabVisible(i);
}

void TUITabDlgCtrl::ShowTabPage(UINT nTabID, BOOL bShow)
{
    const int i = IndexOfTab(nTabID);
    // Hiding keeps the page and its index, so m_tabs still matches.
    if (i >= 0)
        setTabVisible(i, bShow);
}

int TUITabDlgCtrl::VisibleTabCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        n += isTabVisible(i) ? 1 : 0;
    return n;
}

UINT TUITabDlgCtrl::GetCurSelTab() const
{
    const int i = currentIndex();
    // Gives 0 when no tab is current, and also while addTab is making the first tab current,
    // before m_tabs lists it.
    return i >= 0 && i < int(m_tabs.size()) ? m_tabs[size_t(i)].nTabID : 0;
}

void TUITabDlgCtrl::SetCurSelTab(UINT nTabID)
{
    const int i = IndexOfTab(nTabID);
    if (i >= 0)
        setCurrentIndex(i);
}

BOOL TUITabDlgCtrl::BringDialogToFront(UINT nTabID, UINT nDialogID)
{
    QStackedWidget* page = Page(nTabID);
    if (!page)
        return FALSE;
    for (int i = 0; i < page->count(); ++i) {
        auto* d = dynamic_cast<TUIDialog*>(page->widget(i));
        // The first dialog with the id wins; without a match the front dialog stays.
        if (d && d->GetTemplateID() == nDialogID) {
            page->setCurrentIndex(i);
            return TRUE;
        }
    }
    return FALSE;
}

TUIDialog* TUITabDlgCtrl::GetFrontDialog(UINT nTabID) const
{
    QStackedWidget* page = Page(nTabID);
    // Null for an unknown tab and for a tab with no dialogs yet.
    return page ? dynamic_cast<TUIDialog*>(page->currentWidget()) : nullptr;
}
