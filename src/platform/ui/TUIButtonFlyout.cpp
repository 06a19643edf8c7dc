/*
 * Builds a popup grid of tool buttons and sends their commands on. Create must succeed before
 * InitButton can, since it makes the buttons. A selection may be made before or after
 * AttachToButton, which passes on a choice already made. A click hides the popup, updates the
 * two-part button and then sends the command through OnCmdMsg.
 */
#include "platform/ui/TUIButtonFlyout.h"

#include <QGridLayout>
#include <QToolButton>

#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/TUIToolBar.h"
#include "platform/resources/ResourceIcon.h"

TUIButtonFlyout::TUIButtonFlyout() : QFrame(nullptr, Qt::Popup)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
}

TUIButtonFlyout::~TUIButtonFlyout()
{
    // The two-part button may have been given another fly-out since, so the link is cleared only
    // while it still points here.
    if (m_pButton && m_pButton->GetFlyout() == this)
        m_pButton->SetFlyout(nullptr);
}

BOOL TUIButtonFlyout::Create(int nMarginX, int nMarginY, int nColumns, int cxButton, int cyButton, int nButtons,
                             int nSpacingX, int nSpacingY, TUIMDIFrameWnd* pOwner)
{
    // A grid that exists means Create has already run: a second call fails and leaves the first
    // layout alone. The column check also keeps the division and remainder below valid.
    if (m_pGrid || nColumns <= 0 || nButtons <= 0 || cxButton <= 0 || cyButton <= 0)
        return FALSE;
    m_pOwner = pOwner;
    m_nColumns = nColumns;
    // The size is the picture's; the button adds a 2-pixel border for its
    // raised and checked states.
    m_buttonSize = QSize(cxButton + 4, cyButton + 4);
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(nMarginX, nMarginY, nMarginX, nMarginY);
    m_pGrid->setHorizontalSpacing(nSpacingX);
    m_pGrid->setVerticalSpacing(nSpacingY);
    m_buttons.resize(size_t(nButtons));
    for (int i = 0; i < nButtons; ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setFixedSize(m_buttonSize);
        b->setIconSize(QSize(cxButton, cyButton));
        // The lambda holds the index, not a pointer into m_buttons. The vector keeps its size
        // after Create, so the index stays good.
        QObject::connect(b, &QToolButton::clicked, this, [this, i] { OnButtonClicked(i); });
        // Fills the grid row by row: with 4 columns, button 6 lands in row 1, column 2.
        m_pGrid->addWidget(b, i / nColumns, i % nColumns);
        m_buttons[size_t(i)].widget = b;
    }
    adjustSize();
    return TRUE;
}

void TUIButtonFlyout::AttachToButton(TUITwoPartButton* pButton)
{
    // On a move to another button the old one lets go first, so that two buttons don't open the
    // same fly-out.
    if (m_pButton && m_pButton != pButton && m_pButton->GetFlyout() == this)
        m_pButton->SetFlyout(nullptr);
    m_pButton = pButton;
    if (!pButton)
        return;
    pButton->SetFlyout(this);
    if (!m_pOwner && pButton->GetToolBar())
        m_pOwner = pButton->GetToolBar()->GetFrame();
    // A choice made before a button was attached, for example by nState 1 in InitButton, went no
    // further than m_nSelected. Repeating it now gives the button its command, image and tip.
    if (m_nSelected >= 0)
        SelectButton(m_nSelected);
}

QIcon TUIButtonFlyout::GroupImage(UINT nGroupBitmap, int nIndex)
{
    if (nGroupBitmap == 0)
        return QIcon();
    const QIcon drawn = LoadResourceGroupIcon(nGroupBitmap, nIndex);
    if (!drawn.isNull())
        return drawn;
    // Only the last group bitmap is kept, so buttons that share one load it once. The id is stored
    // before the load, so a failed load isn't repeated until a different id has been asked for.
    if (nGroupBitmap != m_nGroupBitmap) {
        m_nGroupBitmap = nGroupBitmap;
        const QSize icon = m_buttons.empty() ? QSize(16, 16) : m_buttons[0].widget->iconSize();
        m_groupImages.Create(nGroupBitmap, icon.width(), icon.height(), RGB(255, 0, 255));
    }
    return m_groupImages.GetIcon(nIndex);
}

BOOL TUIButtonFlyout::InitButton(int nIndex, UINT nBitmap, UINT nGroupBitmap, UINT nCmd, int nState, int nStyle,
                                 LPCTSTR lpszToolTip)
{
    // A picture drawn for the id is preferred to the bitmap of the same id, and each later source
    // is tried only while the icon is still null.
    QIcon icon = nBitmap ? LoadResourceIcon(nBitmap) : QIcon();
    if (icon.isNull() && nBitmap != 0) {
        const QImage image = TUIImageList::LoadBitmap(nBitmap);
        if (!image.isNull()) {
            TUIImageList one;
            one.Create(image, image.width(), image.height(), RGB(255, 0, 255));
            icon = one.GetIcon(0);
        }
    }
    if (icon.isNull())
        icon = GroupImage(nGroupBitmap, nIndex);
    // The overload checks the index, so m_buttons may be indexed below only after it has
    // succeeded.
    if (!InitButton(nIndex, icon, nCmd, lpszToolTip))
        return FALSE;
    m_buttons[size_t(nIndex)].nStyle = nStyle;
    // Selecting comes last because SelectButton copies the command, icon and tip, which must be in
    // place by then.
    if (nState == 1)
        SelectButton(nIndex);
    return TRUE;
}

// A tip without a line break is used whole, and a null text gives an empty tip.
BOOL TUIButtonFlyout::InitButton(int nIndex, const QIcon& icon, UINT nCmd, LPCTSTR lpszToolTip)
{
    if (nIndex < 0 || nIndex >= GetButtonCount())
        return FALSE;
    Button& b = m_buttons[size_t(nIndex)];
    b.nCmd = nCmd;
    // A command's string is "prompt\ntip": the tip is its last line.
    b.toolTip = QString::fromUtf8(lpszToolTip ? lpszToolTip : "").section('\n', -1);
    b.widget->setIcon(icon);
    b.widget->setToolTip(b.toolTip);
    TUISetCommandId(b.widget, nCmd);
    TUISetDlgCtrlID(b.widget, int(nCmd));
    // Without a picture the button shows its position counted from 1, so index 0 reads "1".
    if (icon.isNull())
        b.widget->setText(QString::number(nIndex + 1));
    return TRUE;
}

// An index out of range gives 0, which is also how GetSelectedCommand answers while m_nSelected is
// still -1.
UINT TUIButtonFlyout::GetButtonCommand(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetButtonCount())
        return 0;
    return m_buttons[size_t(nIndex)].nCmd;
}

QToolButton* TUIButtonFlyout::GetButtonWidget(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetButtonCount())
        return nullptr;
    return m_buttons[size_t(nIndex)].widget;
}

void TUIButtonFlyout::SelectButton(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetButtonCount())
        return;
    m_nSelected = nIndex;
    const Button& b = m_buttons[size_t(nIndex)];
    if (m_pButton)
        m_pButton->SetSelectedCommand(b.nCmd, b.widget->icon(), b.toolTip);
}

void TUIButtonFlyout::UpdateButtons()
{
    for (int i = 0; i < GetButtonCount(); ++i) {
        const Button& b = m_buttons[size_t(i)];
        // Command 0 means the button was never set up or sends nothing, so there is no handler to
        // ask.
        if (b.nCmd == 0)
            continue;
        CCmdUI state;
        state.m_nID = b.nCmd;
        state.m_nIndex = UINT(i);
        state.m_pOther = b.widget;
        // Without a handler the button shows the choice.
        if (!state.DoUpdate(this, FALSE))
            state.SetCheck(i == m_nSelected ? 1 : 0);
    }
}

void TUIButtonFlyout::ShowFlyout(const QPoint& screenPos)
{
    // The states are refreshed while the popup is still hidden, so it doesn't open with old check
    // marks.
    UpdateButtons();
    adjustSize();
    move(screenPos);
    show();
    raise();
}

BOOL TUIButtonFlyout::OnButtonClicked(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetButtonCount())
        return FALSE;
    // The popup closes before the command goes out, so a handler that opens a dialog doesn't do it
    // under an open popup. Selecting first lets handlers read the new choice from
    // GetSelectedCommand.
    hide();
    SelectButton(nIndex);
    const UINT cmd = m_buttons[size_t(nIndex)].nCmd;
    return cmd ? OnCmdMsg(cmd, CN_COMMAND, nullptr, nullptr) : FALSE;
}

BOOL TUIButtonFlyout::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (ReflectOnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pOwner ? m_pOwner->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}
