/*
 * Builds a bar of command buttons from a list of ids and connects them to the frame's command
 * route. Create must come before SetButtons, since it stores the frame and the table that decides
 * which ids become two-part buttons. m_items and m_actions run in parallel, with a null item for a
 * separator, so an item's index is its position in the id list. Clicks and arrow presses go out
 * through SendCommand, while OnUpdateCmdUI brings each command's state back to its button.
 */
#include "platform/ui/TUIToolBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionToolButton>

#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIImageList.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/resources/ResourceIcon.h"

TUIToolBarButton::TUIToolBarButton(TUIToolBar* pBar, UINT nID, DWORD dwFlags)
    : QToolButton(pBar), m_pBar(pBar), m_nID(nID), m_dwFlags(dwFlags), m_pAction(new QAction(this))
{
    TUISetCommandId(m_pAction, nID);
    TUISetDlgCtrlID(this, int(nID));
    // The button takes its icon, text and enabled state from the action, so changing the action is
    // enough to change the button.
    setDefaultAction(m_pAction);
    setAutoRaise(true);
    // The program's picture of the command; a command without one shows
    // its text.
    m_pAction->setIcon(LoadResourceIcon(nID));
    if (pBar) {
        // A widget on a bar does not follow the bar's icon size by itself.
        setIconSize(pBar->iconSize());
        QObject::connect(pBar, &QToolBar::iconSizeChanged, this, &QToolButton::setIconSize);
    }
    QObject::connect(m_pAction, &QAction::triggered, this, [this] {
        // Sent from the action's trigger, so a click and a trigger from code take the same path.
        if (m_pBar)
            m_pBar->SendCommand(m_nID, CN_COMMAND);
    });
}

TUITwoPartButton::TUITwoPartButton(TUIToolBar* pBar, UINT nID, DWORD dwFlags, UINT nIDExtra)
    : TUIToolBarButton(pBar, nID, dwFlags), m_nIDExtra(nIDExtra), m_pArrowMenu(new QMenu(this))
{
    // The menu stays empty here: with the popup mode it makes the style draw a separate arrow
    // part, and the press and key handlers act before Qt would open it.
    setMenu(m_pArrowMenu);
    setPopupMode(QToolButton::MenuButtonPopup);
}

TUITwoPartButton::~TUITwoPartButton()
{
    // Detaches only while the flyout still names this button; it may have been attached to another
    // since.
    if (m_pFlyout && m_pFlyout->GetButton() == this)
        m_pFlyout->AttachToButton(nullptr);
}

void TUITwoPartButton::SetSelectedCommand(UINT nCmd, const QIcon& icon, const QString& toolTip)
{
    // Only the remembered choice and the look change; a click still sends the button's own m_nID.
    // A null icon or an empty tip keeps the present one.
    m_nSelected = nCmd;
    if (!icon.isNull())
        GetAction()->setIcon(icon);
    if (!toolTip.isEmpty())
        GetAction()->setToolTip(toolTip);
}

QPoint TUITwoPartButton::GetFlyoutPos() const
{
    // QRect's bottom is its last row, so 1 is added: for a button 24 high, 23 + 1 = 24 is the
    // first row below it.
    return mapToGlobal(rect().bottomLeft() + QPoint(0, 1));
}

void TUITwoPartButton::OnArrowClicked()
{
    TUIToolBar* bar = GetToolBar();
    // The command route is asked first; the flyout opens only when nothing there handled the
    // arrow.
    const BOOL handled = bar ? bar->SendCommand(GetCommandId(), TUI_TWOPART_ARROW) : FALSE;
    if (!handled && m_pFlyout)
        m_pFlyout->ShowFlyout(GetFlyoutPos());
}

bool TUITwoPartButton::HitArrow(const QPoint& pos) const
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The style decides where the arrow lies, so the hit area matches what is drawn.
    const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
    return arrow.contains(pos);
}

void TUITwoPartButton::mousePressEvent(QMouseEvent* event)
{
    // An arrow press stops here; passed to the base class it would open the empty menu.
    if (event->button() == Qt::LeftButton && isEnabled() && HitArrow(event->position().toPoint())) {
        event->accept();
        OnArrowClicked();
        return;
    }
    TUIToolBarButton::mousePressEvent(event);
}

void TUITwoPartButton::keyPressEvent(QKeyEvent* event)
{
    // Alt+Down is the keyboard's way to the arrow part.
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        OnArrowClicked();
        return;
    }
    TUIToolBarButton::keyPressEvent(event);
}

TUIToolBar::TUIToolBar(QWidget* parent) : QToolBar(parent)
{
    setIconSize(QSize(20, 20));
}

BOOL TUIToolBar::Create(TUIMDIFrameWnd* pParent, LPCTSTR lpszTitle, const TUIBUTTONINFO* pTable, int nCount,
                        DWORD /*dwStyle*/, UINT nID)
{
    if (!pParent)
        return FALSE;
    m_pFrame = pParent;
    m_nID = nID;
    m_table.clear();
    // The entries are copied, so the caller's array may go afterwards; a null table leaves every
    // id a plain button.
    for (int i = 0; pTable && i < nCount; ++i)
        m_table.push_back(pTable[i]);
    setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    setWindowTitle(QString::fromUtf8(lpszTitle ? lpszTitle : ""));
    pParent->addToolBar(Qt::TopToolBarArea, this);
    return TRUE;
}

const TUIBUTTONINFO* TUIToolBar::FindInfo(UINT nID) const
{
    for (const TUIBUTTONINFO& info : m_table)
        if (info.nID == nID)
            return &info;
    return nullptr;
}

BOOL TUIToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // Deleting a widget action may delete its button too. QPointer turns null when that happens,
    // so the second loop deletes just the buttons that are left. Pointers got earlier from
    // GetButton are invalid after this.
    std::vector<QPointer<TUIToolBarButton>> old(m_items.begin(), m_items.end());
    for (QAction* action : m_actions)
        delete action;
    // A widget action may leave its widget behind.
    for (const QPointer<TUIToolBarButton>& b : old)
        delete b.data();
    m_actions.clear();
    m_items.clear();
    for (int i = 0; lpIDArray && i < nIDCount; ++i) {
        const UINT id = lpIDArray[i];
        // Id 0 is a separator: the ids 5, 0, 7 give items 0 and 2 with a null between them.
        if (id == 0) {
            m_actions.push_back(addSeparator());
            m_items.push_back(nullptr);
            continue;
        }
        TUIToolBarButton* button = nullptr;
        // An id missing from the table still gets a plain button, with no flags.
        const TUIBUTTONINFO* info = FindInfo(id);
        if (info && info->nClass == TUI_BUTTON_TWOPART)
            button = new TUITwoPartButton(this, id, info->dwFlags, info->nIDExtra);
        else
            button = new TUIToolBarButton(this, id, info ? info->dwFlags : 0);
        m_actions.push_back(addWidget(button));
        m_items.push_back(button);
    }
    return TRUE;
}

void TUIToolBar::SetBitmap(const TUIImageList& images)
{
    int image = 0;
    for (TUIToolBarButton* b : m_items) {
        if (!b)
            continue;
        // Images are counted over buttons alone: with 5, 0, 7 the button for 7 takes image 1, not
        // 2.
        b->GetAction()->setIcon(images.GetIcon(image++));
    }
    // An empty list has no useful size, so the present one stays; otherwise the buttons follow
    // through iconSizeChanged.
    if (images.GetImageCount() > 0)
        setIconSize(images.GetImageSize());
}

UINT TUIToolBar::GetItemID(int nIndex) const
{
    // 0 stands for a separator and for an index out of range alike.
    if (nIndex < 0 || nIndex >= GetCount() || !m_items[size_t(nIndex)])
        return 0;
    return m_items[size_t(nIndex)]->GetCommandId();
}

int TUIToolBar::CommandToIndex(UINT nID) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_items[size_t(i)] && m_items[size_t(i)]->GetCommandId() == nID)
            return i;
    return -1;
}

TUIToolBarButton* TUIToolBar::GetButton(UINT nID) const
{
    const int i = CommandToIndex(nID);
    return i < 0 ? nullptr : m_items[size_t(i)];
}

TUITwoPartButton* TUIToolBar::GetTwoPartButton(UINT nID) const
{
    // Null when the id is not on the bar and when its button is a plain one.
    return dynamic_cast<TUITwoPartButton*>(GetButton(nID));
}

void TUIToolBar::OnUpdateCmdUI(TUICmdRouter* pTarget, BOOL bDisableIfNoHndler)
{
    for (int i = 0; i < GetCount(); ++i) {
        TUIToolBarButton* b = m_items[size_t(i)];
        if (!b)
            continue;
        CCmdUI state;
        state.m_nID = b->GetCommandId();
        // The index counts separators too, so it agrees with GetItemID and CommandToIndex.
        state.m_nIndex = UINT(i);
        state.m_pAction = b->GetAction();
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

BOOL TUIToolBar::SendCommand(UINT nID, int nCode)
{
    // Without a frame the command counts as unhandled, which lets OnArrowClicked fall back to its
    // flyout.
    return m_pFrame ? m_pFrame->OnCmdMsg(nID, nCode, nullptr, nullptr) : FALSE;
}
