// A fly-out: a small popup grid of buttons attached to a two-part tool-bar
// button. It is a broadcaster: a button's command is offered first to the
// controllers observing the fly-out (GetSender is the fly-out, which is how
// they know a fly-out sent it), then to the owner frame. Choosing a button
// closes the fly-out and makes that button the two-part button's selected
// command, with its image and tool tip.
#pragma once

#include <QFrame>
#include <QIcon>

#include <vector>

#include "platform/framework/WinTypes.h"
#include "platform/ui/TUIBroadcast.h"
#include "platform/ui/TUIImageList.h"

class QGridLayout;
class QToolButton;
class TUIMDIFrameWnd;
class TUITwoPartButton;

class TUIButtonFlyout : public QFrame, public TUIBroadcast, public TUICmdRouter {
public:
    TUIButtonFlyout();
    ~TUIButtonFlyout() override;

    // Margins, columns, button picture size, button count and spacing; the
    // program passes (5, 5, columns, 20, 20, count, 1, 1).
    BOOL Create(int nMarginX, int nMarginY, int nColumns, int cxButton, int cyButton, int nButtons,
                int nSpacingX, int nSpacingY, TUIMDIFrameWnd* pOwner = nullptr);
    // The button whose arrow opens this fly-out; its frame becomes the owner
    // when none was given. Null detaches.
    void AttachToButton(TUITwoPartButton* pButton);
    TUITwoPartButton* GetButton() const { return m_pButton; }
    TUIMDIFrameWnd* GetOwner() const { return m_pOwner; }

    // The image is the program's picture of id nBitmap (or that bitmap),
    // or, when that is 0 or missing, image nIndex of the group bitmap.
    // nState 1 starts it checked; nStyle is kept. The tool tip is the last
    // line of the text (a command's string is "prompt\ntip").
    BOOL InitButton(int nIndex, UINT nBitmap, UINT nGroupBitmap, UINT nCmd, int nState, int nStyle,
                    LPCTSTR lpszToolTip);
    BOOL InitButton(int nIndex, const QIcon& icon, UINT nCmd, LPCTSTR lpszToolTip);

    int GetButtonCount() const { return int(m_buttons.size()); }
    UINT GetButtonCommand(int nIndex) const;
    QToolButton* GetButtonWidget(int nIndex) const;
    int GetSelectedIndex() const { return m_nSelected; }
    UINT GetSelectedCommand() const { return GetButtonCommand(m_nSelected); }
    // Marks a button as chosen without sending its command.
    void SelectButton(int nIndex);

    // Runs update-UI over the buttons, then pops up at the screen point.
    void ShowFlyout(const QPoint& screenPos);
    void UpdateButtons();
    // What a click on button nIndex does: close, select, send the command.
    // TRUE when someone handled it.
    BOOL OnButtonClicked(int nIndex);

    // Observers first, then the owner frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

private:
    struct Button {
        QToolButton* widget = nullptr;
        UINT nCmd = 0;
        int nStyle = 0;
        QString toolTip;
    };
    QIcon GroupImage(UINT nGroupBitmap, int nIndex);

    QGridLayout* m_pGrid = nullptr;
    int m_nColumns = 1;
    QSize m_buttonSize{20, 20};
    std::vector<Button> m_buttons;
    int m_nSelected = -1;
    TUITwoPartButton* m_pButton = nullptr;
    TUIMDIFrameWnd* m_pOwner = nullptr;
    UINT m_nGroupBitmap = 0;
    TUIImageList m_groupImages;
};
