// Command identifiers, command routing codes and the update-UI object.
//
// Command ids stay the program's integers: menu and tool-bar QActions carry
// them as a property, dialog controls carry their control id the same way.
// Routing passes (id, code, extra, handler info) to a TUICmdRouter:
//   CN_COMMAND (0)              a command; also BN_CLICKED of a button
//   CN_UPDATE_COMMAND_UI (-1)   extra is the CCmdUI to update
//   a control notification      EN_CHANGE, CBN_SELCHANGE, ...
//   MAKELONG(code, WM_NOTIFY)   extra is a TUI_NOTIFY (list notifications)
//   MAKELONG(code, WM_HSCROLL)  extra is an int* with the slider position
// A non-null handler info asks only whether a handler exists; nothing runs.
#pragma once

#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

class QAction;
class QMenu;
class QObject;
class QWidget;
class TUICmdMap;

enum : int {
    CN_COMMAND = 0,
    CN_UPDATE_COMMAND_UI = -1,
};

// Control notification codes carried in the high word of WM_COMMAND.
enum : int {
    BN_CLICKED = 0,
    BN_DOUBLECLICKED = 5,
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400,
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5,
    CBN_DROPDOWN = 7,
    CBN_CLOSEUP = 8,
    CBN_SELENDOK = 9,
};

// The header of a WM_NOTIFY record; the sender's window is a QWidget.
struct NMHDR {
    QWidget* hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

struct TUI_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by a handler probe: the map that holds the handler.
struct AFX_CMDHANDLERINFO {
    TUICmdMap* pTarget = nullptr;
};

class TUICmdRouter {
public:
    virtual ~TUICmdRouter() = default;
    // TRUE when a handler took the command (or, probing, exists).
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) = 0;
};

// The update-UI object: names a command's user-interface element (a QAction,
// or a widget such as a tool-bar button or a dialog control) and lets the
// update handler change it. Changes that would not change anything are
// skipped, so that idle updates neither repaint nor disturb typing.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    QMenu* m_pMenu = nullptr;      // the menu being shown, when a menu item
    QAction* m_pAction = nullptr;  // the menu or tool-bar action
    QWidget* m_pOther = nullptr;   // the control, when not an action
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 clear, 1 checked, 2 indeterminate (three-state check boxes; checked
    // elsewhere).
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // Lets the request go on to the next target after this handler.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Offers the update to the target; when no handler enabled or disabled
    // the element and bDisableIfNoHndler is set, the element is enabled
    // exactly when some command handler exists for the id.
    BOOL DoUpdate(TUICmdRouter* pTarget, BOOL bDisableIfNoHndler);
};

// Command ids on actions and control ids on widgets (0: none).
void TUISetCommandId(QObject* object, UINT nID);
UINT TUIGetCommandId(const QObject* object);
void TUISetDlgCtrlID(QWidget* widget, int nID);
int TUIGetDlgCtrlID(const QWidget* widget);
