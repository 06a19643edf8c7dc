// CMainFrame: the one main window. It creates and owns, for the whole run,
// the mouse tools (through the tool manager), the status bar, the two tool
// bars and their fly-outs, the option and tab dialogs in four floating tab
// bars, and the command controllers. Every command and update-UI request
// goes to the controllers before the window's own route; document updates
// go on to the controllers; Tab hides and restores the panes; the window
// placement and the bar layout are kept in the settings.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/TUIBroadcast.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "document/Progress.h"
#include "shell/ControllerHost.h"
#include "shell/FrameIds.h"
#include "platform/resources/CommandIds.h"

class CBaseCt;
class CChildFrame;
class CMenuStateUpdater;
class CPaintStatusBar;
class CProgressCt;
class CStringArray;
class QMenu;
class TUIButtonFlyout;
class TUIDialog;
class TUITabDlgControlBarMgr;
class TUIToolBar;

// The window placement record as the settings keep it (44 bytes).
struct WINDOWPLACEMENT_REC {
    UINT length = 44;
    UINT flags = 0;
    UINT showCmd = 1;
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition{0, 0, 0, 0};
};
static_assert(sizeof(WINDOWPLACEMENT_REC) == 44);

// A copy of the element at index; empty for an index outside the array.
CString CopyStringAt(const CStringArray& strings, int index);

enum : UINT {
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
};

class CMainFrame : public TUIMDIFrameWnd, public TUIBroadcast, public CControllerHost, public CFrameIds {
public:
    static constexpr int kMaxWebsiteItems = int(ID_WEBSITE_LAST - ID_WEBSITE_FIRST) + 1;

    CMainFrame();
    ~CMainFrame() override;

    // Window creation: placement, tools, preferences, status bar, tool bars,
    // menus. False when creation fails.
    BOOL LoadFrame();
    // After loading: dialogs, bar layout, fly-outs, controllers, Zoom tool.
    void SetUpBars();

    // --- command routing: controllers, then the active document window,
    // then this window's own map and the application.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void NotifyControllers(CView* view, LPARAM hint, CObject* hintObject) override;
    // Bars and dialogs, and the menus too when something changed: a
    // shortcut acts only through an enabled action, so the menus' state must
    // not wait for a menu to open.
    void OnIdleUpdateCmdUI() override;
    CMenuStateUpdater* GetMenuStates();
    // A document window going away.
    void ForgetChild(CChildFrame* child);
    // Controllers in creation order (notification runs backwards).
    const std::vector<std::unique_ptr<CBaseCt>>& GetControllers() const { return m_controllers; }
    void AddController(std::unique_ptr<CBaseCt> controller);

    // --- panes
    void TogglePalettes();
    BOOL ArePalettesHidden() const;
    void ShowToolOptions(UINT nDialogID);
    TUITabDlgControlBarMgr* GetTabManager() const { return m_pTabMgr.get(); }
    TUIDialog* GetDialog(UINT nDialogID) const;
    // The fly-out of a two-part tool button, or null.
    TUIButtonFlyout* GetFlyout(UINT nToolButtonID) const;
    TUIToolBar* GetStandardBar() const { return m_pStandardBar; }
    TUIToolBar* GetToolsBar() const { return m_pToolsBar; }
    // The default layout for a screen of this size.
    void SetDefaultBarLayout(QSize screen);
    static bool IsLargeScreen(QSize screen) { return screen.width() >= 801 && screen.height() >= 601; }

    CPaintStatusBar* GetStatusBar() const;

    // --- progress (message 32930 and the document's progress calls)
    void SetProgressText(const char* text);
    void SendProgress(WPARAM step, LPARAM total);
    void EndProgress();
    // The controller that shows progress, or null.
    CProgressCt* GetProgressController() const;

    // --- placement
    // The saved placement clamped to the screens that exist; the default
    // (the full screen) when there is no usable record.
    static QRect PlacementRect(const QByteArray& record, const QList<QRect>& screens, UINT* showCmd);
    static QByteArray MakePlacementRecord(const QRect& normal, UINT showCmd);

    // --- Help menu web-site items
    struct WebsiteItem {
        QString name;
        QString target;
        QString hint;
    };
    // "target#description#hint": the target before the first '#', the hint
    // between the second and third.
    static WebsiteItem ParseWebsiteValue(const QString& name, const QString& value);
    const std::vector<WebsiteItem>& GetWebsiteItems() const { return m_websites; }
    void AddWebsiteMenuItems();
    // Opens the item's target when it is a URL with a scheme the browser
    // handles; false (and the message) otherwise.
    bool OnWebsiteCommand(UINT nID);
    // A menu item under the pointer: a web-site item puts its hint into
    // status pane 0 (true); any other item is left to its own status tip.
    bool OnMenuSelect(UINT nItemID);
    static bool IsOpenableUrl(const QString& target);

    QMenu* GetHelpMenu() const { return m_pHelpMenu; }
    // Context help (the "?" button): the next left click names the bar or
    // window it lands on and opens that help topic.
    void OnContextHelp();
    bool IsContextHelpMode() const { return m_bContextHelp; }
    // The help context of a click on this widget: the frame itself, a tab
    // bar by its current tab, or one of the two tool bars; 0 for anything
    // else.
    UINT ContextHelpFor(const QWidget* clicked) const;
    // Ends the mode at a left click there: true when the click was taken.
    bool OnContextHelpClick(QWidget* clicked);
    // Commands start-up posts.
    void OnRunUpdateCheck();
    void OnOnlineResourcesReminder();
    // The online-resources dialog (replaceable for tests; empty shows
    // nothing).
    static std::function<void()>& OnlineResourcesDialogRunner();
    // Today's day number (days since 1970); replaceable for tests.
    static int Today();

    // Closing the program: stores the placement and the bar layout, then
    // asks every document window to close; false when one refuses.
    bool OnClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMouseTools();
    void CreateMenus();
    QMenu* CreateFileMenu();
    QMenu* CreateEditMenu();
    // The Select menu (its own block: the selection commands).
    QMenu* CreateSelectMenu();
    // The Layers menu, added to the menu bar.
    QMenu* CreateLayersMenu();
    // The Image menu's geometry and histogram items.
    void CreateImageMenu();
    void CreateEffectsMenu();
    // Zoom steps, Rulers and Grid of the View menu.
    void AddViewZoomItems(QMenu* view);
    BOOL CreateToolBars();
    void CreateTabDialogs();
    void CreateTabBars();
    void CreateToolFlyouts();
    void CreateControllers();
    void MapFrameCommands();
    void ToggleTab(UINT nTabID);
    void PlaceDefaultBars();
    void SavePlacement();
    void OnSubWindowActivated();
    void ClearMenuHint();

    std::unique_ptr<TUITabDlgControlBarMgr> m_pTabMgr;
    TUIToolBar* m_pStandardBar = nullptr;
    TUIToolBar* m_pToolsBar = nullptr;
    QMenu* m_pHelpMenu = nullptr;
    std::vector<std::unique_ptr<CBaseCt>> m_controllers;
    std::map<UINT, TUIDialog*> m_dialogs;  // owned by the tab bars or, unattached, by this frame
    std::map<UINT, TUIButtonFlyout*> m_flyouts;
    std::vector<WebsiteItem> m_websites;
    CChildFrame* m_pActiveChild = nullptr;
    bool m_bLargeLayout = true;
    bool m_bPlaceBarsOnShow = false;
    bool m_bContextHelp = false;
    bool m_bMenuHintShown = false;
    // Last, so that it goes first: it watches the frame's children.
    std::unique_ptr<CMenuStateUpdater> m_pMenuStates;
};
