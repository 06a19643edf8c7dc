/*
 * Keeps a row of label panes and, for long operations, a progress pane that takes the place of
 * pane 0. SetIndicators builds the panes, and their order in m_panes is the index the other
 * methods take; an index out of range is ignored or answered with an empty result. The three
 * progress pointers are set together in CreateProgressCtrl and cleared together in EndProgress, so
 * a null pointer means no progress is active. OnUpdateCmdUI offers the panes to the command
 * handlers, which can then change them.
 */
#include "platform/ui/TUICustomStatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"

namespace {

// Style sheets want red first, while a COLORREF holds red in its lowest byte: 0x000080FF has red
// 255, green 128 and blue 0 and gives "#ff8000".
QString ColourName(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c)).name();
}

}  // namespace

TUICustomStatusBar::TUICustomStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
}

BOOL TUICustomStatusBar::Create(TUIMDIFrameWnd* pParent, DWORD /*dwStyle*/, UINT nID)
{
    if (!pParent)
        return FALSE;
    setObjectName(QStringLiteral("StatusBar%1").arg(nID));
    TUISetDlgCtrlID(this, int(nID));
    // The frame takes ownership of the bar here.
    pParent->setStatusBar(this);
    return TRUE;
}

// Replaces all panes, so label pointers obtained from GetPaneWidget earlier are no longer valid. A
// count of 0 leaves the bar without panes.
BOOL TUICustomStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // Must come before the labels are deleted, because EndProgress shows the label of pane 0
    // again.
    EndProgress();
    for (Pane& p : m_panes) {
        removeWidget(p.label);
        delete p.label;
    }
    m_panes.clear();
    for (int i = 0; i < nIDCount; ++i) {
        Pane p;
        p.nID = lpIDArray ? lpIDArray[i] : 0;
        p.nStyle = i == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : SBPS_NORMAL;
        p.label = new QLabel(this);
        // Panes show file names and hints from outside: never markup.
        p.label->setTextFormat(Qt::PlainText);
        p.label->setContentsMargins(3, 0, 3, 0);
        TUISetDlgCtrlID(p.label, int(p.nID));
        // Pane 0 sits on the left and takes the spare width. The others are permanent widgets,
        // which stay on the right and are not covered by the status bar's temporary messages.
        if (i == 0)
            addWidget(p.label, 1);
        else
            addPermanentWidget(p.label);
        m_panes.push_back(p);
    }
    return TRUE;
}

// Returns the first match, so for id 0, which several panes may share, it gives the lowest index.
int TUICustomStatusBar::CommandToIndex(UINT nID) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].nID == nID)
            return int(i);
    return -1;
}

UINT TUICustomStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].nID : 0;
}

void TUICustomStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& p = m_panes[size_t(nIndex)];
    p.nID = nID;
    p.nStyle = nStyle;
    p.cxWidth = cxWidth;
    TUISetDlgCtrlID(p.label, int(nID));
    // For a stretching pane the width is a minimum; for others it is exact. A width of 0 on a pane
    // that does not stretch leaves its size limits as they were.
    if (nStyle & SBPS_STRETCH)
        p.label->setMinimumWidth(cxWidth);
    else if (cxWidth > 0)
        p.label->setFixedWidth(cxWidth);
    p.label->setFrameStyle((nStyle & SBPS_NOBORDERS) ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
    p.label->setEnabled(!(nStyle & SBPS_DISABLED));
}

void TUICustomStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    // The outputs are cleared first, so a bad index yields zeros and not stale values.
    nID = nStyle = 0;
    cxWidth = 0;
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    const Pane& p = m_panes[size_t(nIndex)];
    nID = p.nID;
    nStyle = p.nStyle;
    cxWidth = p.cxWidth;
}

BOOL TUICustomStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    const QString text = QString::fromUtf8(lpszNewText ? lpszNewText : "");
    QLabel* label = m_panes[size_t(nIndex)].label;
    // Unchanged text is not set again, which avoids needless repaints. With bUpdate a new text is
    // painted at once, so it appears even while a long operation keeps the event loop from
    // running.
    if (label->text() != text) {
        label->setText(text);
        if (bUpdate)
            label->repaint();
    }
    return TRUE;
}

CString TUICustomStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    return CString(m_panes[size_t(nIndex)].label->text().toUtf8().constData());
}

void TUICustomStatusBar::SetPaneColours(int nIndex, COLORREF crBack, COLORREF crText)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    QLabel* label = m_panes[size_t(nIndex)].label;
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }")
                             .arg(ColourName(crBack), ColourName(crText)));
}

QLabel* TUICustomStatusBar::GetPaneWidget(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].label : nullptr;
}

void TUICustomStatusBar::SetMinHeight(int cyHeight)
{
    setMinimumHeight(cyHeight);
}

BOOL TUICustomStatusBar::CreateProgressCtrl(LPCTSTR lpszText, int nLower, int nUpper, int nStep, DWORD /*dwStyle*/,
                                            COLORREF crBar, int /*nValue*/)
{
    if (!m_pProgressPane) {
        m_pProgressPane = new QWidget(this);
        auto* layout = new QHBoxLayout(m_pProgressPane);
        layout->setContentsMargins(0, 0, 0, 0);
        m_pProgressText = new QLabel(m_pProgressPane);
        m_pProgress = new QProgressBar(m_pProgressPane);
        m_pProgress->setTextVisible(false);
        m_pProgress->setMaximumWidth(200);
        layout->addWidget(m_pProgressText);
        layout->addWidget(m_pProgress, 1);
        // Pane 0 is hidden, not removed, so its text and id survive and can still be changed while
        // progress is shown.
        if (!m_panes.empty())
            m_panes[0].label->hide();
        insertWidget(0, m_pProgressPane, 1);
        m_pProgressPane->show();
    }
    m_pProgressText->setText(QString::fromUtf8(lpszText ? lpszText : ""));
    // A reversed or empty range shows an empty bar rather than misbehaving.
    m_pProgress->setRange(nLower, std::max(nLower, nUpper));
    // The range has to be set first, since a progress bar ignores a value outside its range.
    m_pProgress->setValue(nLower);
    m_pProgress->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background: %1; }").arg(ColourName(crBar)));
    m_nStep = nStep;
    return TRUE;
}

BOOL TUICustomStatusBar::IsProgressActive() const
{
    return m_pProgressPane != nullptr;
}

void TUICustomStatusBar::SetProgressText(LPCTSTR lpszText)
{
    if (m_pProgressText)
        m_pProgressText->setText(QString::fromUtf8(lpszText ? lpszText : ""));
}

void TUICustomStatusBar::SetProgressPos(int nPos)
{
    if (!m_pProgress)
        return;
    // Clamped because QProgressBar would ignore a value out of range: in 0 to 100, a position of
    // 120 shows as 100.
    m_pProgress->setValue(std::clamp(nPos, m_pProgress->minimum(), m_pProgress->maximum()));
}

int TUICustomStatusBar::GetProgressPos() const
{
    return m_pProgress ? m_pProgress->value() : 0;
}

void TUICustomStatusBar::GetProgressRange(int& nLower, int& nUpper) const
{
    nLower = m_pProgress ? m_pProgress->minimum() : 0;
    nUpper = m_pProgress ? m_pProgress->maximum() : 0;
}

void TUICustomStatusBar::StepProgress()
{
    if (!m_pProgress)
        return;
    // The progress control wraps around at the end of its range.
    int next = m_pProgress->value() + m_nStep;
    // Carries the excess over to the start: with range 0 to 100 and step 10, 95 leads to 105 and
    // then to 5. Landing exactly on 100 does not wrap. If the step exceeds the whole range,
    // SetProgressPos clamps the result.
    if (next > m_pProgress->maximum())
        next = m_pProgress->minimum() + (next - m_pProgress->maximum());
    SetProgressPos(next);
}

BOOL TUICustomStatusBar::EndProgress()
{
    if (!m_pProgressPane)
        return FALSE;
    removeWidget(m_pProgressPane);
    // Deleting the pane also deletes the text and the bar, which are its children, so their
    // pointers only need clearing.
    delete m_pProgressPane;
    m_pProgressPane = nullptr;
    m_pProgressText = nullptr;
    m_pProgress = nullptr;
    if (!m_panes.empty())
        m_panes[0].label->show();
    return TRUE;
}

void TUICustomStatusBar::OnUpdateCmdUI(TUICmdRouter* pTarget, BOOL bDisableIfNoHndler)
{
    for (size_t i = 0; i < m_panes.size(); ++i) {
        // Panes with id 0 are plain text and have no command to ask about.
        if (m_panes[i].nID == 0)
            continue;
        // A fresh state for each pane keeps one handler's answer from carrying over to the next
        // pane.
        CCmdUI state;
        state.m_nID = m_panes[i].nID;
        state.m_nIndex = UINT(i);
        state.m_pOther = m_panes[i].label;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}
