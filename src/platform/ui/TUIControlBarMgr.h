// Saving and restoring the bar layout: the main window's own state (tool
// bars and dock positions, QMainWindow::saveState) together with the
// tab-dialog bars of the given managers (bar ids and titles, floating
// geometry, visibility, tabs with their titles, size hints, dialogs, the
// front dialog and the current tab). Stored as one binary value in the
// user's application key, default section "Misc":
//
//   "TUIB" (4 bytes), version (u16) 1, manager count (u32),
//   per manager: bar count (u32), per bar: id (u32), title (u32 length +
//     UTF-8), floating (u8), visible (u8), x, y, width, height (i32),
//     current tab id (u32), tab count (u32), per tab: id (u32), title,
//     cx, cy, cxMin, cyMin (i32), shown (u8), front dialog id (u32),
//     dialog count (u32), dialog ids (u32 each);
//   then the main window's state (u32 length + bytes).
// All integers little-endian. Loading parses and checks the whole value
// before it changes anything, and refuses a value of another version or
// manager count; dialogs not registered any more are left out.
#pragma once

#include <QByteArray>

#include <vector>

#include "platform/framework/WinTypes.h"

class QMainWindow;
class TUIMDIFrameWnd;
class TUITabDlgControlBarMgr;

class TUIControlBarMgr {
public:
    static constexpr WORD kVersion = 1;
    static constexpr const char* kDefaultSection = "Misc";

    static BOOL SaveState(LPCTSTR lpszValueName, TUIMDIFrameWnd* pFrame,
                          const std::vector<TUITabDlgControlBarMgr*>& managers,
                          LPCTSTR lpszSection = kDefaultSection);
    // FALSE (and nothing changed) when there is no usable value.
    static BOOL LoadState(LPCTSTR lpszValueName, TUIMDIFrameWnd* pFrame,
                          const std::vector<TUITabDlgControlBarMgr*>& managers,
                          LPCTSTR lpszSection = kDefaultSection);

    // The value itself, for the two calls above and for tests.
    static QByteArray Serialize(TUIMDIFrameWnd* pFrame, const std::vector<TUITabDlgControlBarMgr*>& managers);
    static BOOL Deserialize(const QByteArray& data, TUIMDIFrameWnd* pFrame,
                            const std::vector<TUITabDlgControlBarMgr*>& managers);
};
