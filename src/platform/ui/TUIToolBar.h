// Tool bars with plain and two-part buttons.
//
// A bar is created with a button table (one record per special button:
// class, command id, flags, further id); SetButtons then lays out the bar's
// command ids in order (0: a separator), making each button of the class
// its record names, a plain TUIToolBarButton otherwise. Every button holds a
// QAction carrying its command id; a click sends the command to the frame,
// and update-UI (OnUpdateCmdUI, at idle) changes the action and so the
// button. A button shows the program's picture of its command id (see
// platform/resources/ResourceIcon.h), 20 x 20, or its text when there is
// none.
//
// A two-part button has a main part and an arrow. The main part sends the
// button's own id. The arrow sends WM_COMMAND with the button's id and
// notification code 1 to the frame, which shows the button's fly-out; when
// the frame does not take it, the attached fly-out shows itself below the
// button. The fly-out's choice becomes the button's selected command, shown
// by its image and tool tip.
#pragma once

#include <QIcon>
#include <QToolBar>
#include <QToolButton>

#include <vector>

#include "platform/framework/WinTypes.h"

class QAction;
class TUIButtonFlyout;
class TUICmdRouter;
class TUIImageList;
class TUIMDIFrameWnd;
class TUIToolBar;

enum : int {
    TUI_BUTTON_PLAIN = 0,     // TUIToolBarButton
    TUI_BUTTON_TWOPART = 1,   // TUITwoPartButton
};

// Notification code of the arrow part of a two-part button.
constexpr int TUI_TWOPART_ARROW = 1;

struct TUIBUTTONINFO {
    int nClass;
    UINT nID;
    DWORD dwFlags;
    UINT nIDExtra;   // a further command id (0: none)
};

class TUIToolBarButton : public QToolButton {
public:
    TUIToolBarButton(TUIToolBar* pBar, UINT nID, DWORD dwFlags);

    UINT GetCommandId() const { return m_nID; }
    DWORD GetFlags() const { return m_dwFlags; }
    QAction* GetAction() const { return m_pAction; }
    TUIToolBar* GetToolBar() const { return m_pBar; }

private:
    TUIToolBar* m_pBar;
    UINT m_nID;
    DWORD m_dwFlags;
    QAction* m_pAction;
};

class TUITwoPartButton : public TUIToolBarButton {
public:
    TUITwoPartButton(TUIToolBar* pBar, UINT nID, DWORD dwFlags, UINT nIDExtra);
    ~TUITwoPartButton() override;

    UINT GetExtraId() const { return m_nIDExtra; }

    void SetFlyout(TUIButtonFlyout* pFlyout) { m_pFlyout = pFlyout; }
    TUIButtonFlyout* GetFlyout() const { return m_pFlyout; }

    // The fly-out's current choice (0: none yet).
    UINT GetSelectedCommand() const { return m_nSelected; }
    void SetSelectedCommand(UINT nCmd, const QIcon& icon, const QString& toolTip);

    // Where a fly-out opens: the button's bottom-left corner on the screen.
    QPoint GetFlyoutPos() const;
    // The arrow's action (also reached by Alt+Down on the button).
    void OnArrowClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool HitArrow(const QPoint& pos) const;

    UINT m_nIDExtra;
    UINT m_nSelected = 0;
    TUIButtonFlyout* m_pFlyout = nullptr;
    QMenu* m_pArrowMenu;  // empty: makes the style draw the arrow part
};

class TUIToolBar : public QToolBar {
public:
    explicit TUIToolBar(QWidget* parent = nullptr);

    // Adds the bar to the frame's top area (named "ToolBar<id>" for the
    // saved layout); the table is copied.
    BOOL Create(TUIMDIFrameWnd* pParent, LPCTSTR lpszTitle, const TUIBUTTONINFO* pTable, int nCount,
                DWORD dwStyle, UINT nID);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    // Image i goes to the i-th button (separators skipped).
    void SetBitmap(const TUIImageList& images);

    UINT GetDlgCtrlID() const { return m_nID; }
    TUIMDIFrameWnd* GetFrame() const { return m_pFrame; }
    int GetCount() const { return int(m_items.size()); }
    // 0 for a separator or an index out of range.
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nID) const;
    TUIToolBarButton* GetButton(UINT nID) const;
    TUITwoPartButton* GetTwoPartButton(UINT nID) const;

    void OnUpdateCmdUI(TUICmdRouter* pTarget, BOOL bDisableIfNoHndler);

    // Sends a button's command (or arrow notification) to the frame; TRUE
    // when it was handled.
    BOOL SendCommand(UINT nID, int nCode);

private:
    const TUIBUTTONINFO* FindInfo(UINT nID) const;

    TUIMDIFrameWnd* m_pFrame = nullptr;
    UINT m_nID = 0;
    std::vector<TUIBUTTONINFO> m_table;
    std::vector<TUIToolBarButton*> m_items;  // null for separators
    std::vector<QAction*> m_actions;         // the bar's action of each item
};
