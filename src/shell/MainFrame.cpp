/*
 * Builds the program's main window and joins its parts: tool bars, menus, floating tab bars with
 * their dialogs, tool fly-outs, controllers and status bar. The constructor maps the commands,
 * LoadFrame restores the placement and creates bars and menus, and SetUpBars then adds dialogs,
 * fly-outs and controllers, so handlers mapped early look those parts up when they run. Commands
 * pass through OnCmdMsg to the active child frame, while document changes reach the controllers
 * through NotifyControllers; both mark the menu states stale for the next idle pass. OnClose saves
 * placement and bar state before the document windows are closed.
 */
#include "shell/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "Libraries/General/RegistryKey.h"
#include "commands/BrushFillCt.h"
#include "commands/ImageMapCt.h"
#include "commands/ProgressCt.h"
#include "commands/SelectionToolCt.h"
#include "commands/TextCt.h"
#include "commands/ToolCt.h"
#include "controls/RegColourTable.h"
#include "Libraries/General/ResString.h"
#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/UrlHistory.h"
#include "effects/ui/EffectTable.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/TUIAccessibleNames.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIControlBarMgr.h"
#include "platform/ui/TUICustomStatusBar.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIHelp.h"
#include "platform/ui/TUITabDlgControlBar.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "platform/ui/TUITabDlgCtrl.h"
#include "platform/ui/TUIToolBar.h"
#include "platform/resources/ResourceIcon.h"
#include "platform/resources/CommandIds.h"
#include "platform/resources/ResourceStringTable.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/ChildFrame.h"
#include "shell/CrestollView.h"
#include "controls/MainWnd.h"
#include "shell/MenuStateUpdater.h"
#include "shell/PaintStatusBar.h"
#include "shell/ShellFactories.h"
#include "shell/StartupWizardOnlineResources.h"
#include "tools/BaseCt.h"
#include "tools/BaseMt.h"
#include "tools/ToolManager.h"
#include "tools/ToolTable.h"

namespace {

constexpr int kIdsStandard = 184;
constexpr int kIdsUnablePreview = 307;
constexpr int kIdsMainWindow = 336;
constexpr int kIdsWebsites = 61263;

// The palettes Tab hides, in order, with their hidden-by-Tab flags.
struct PaletteEntry {
    UINT tab;
    // Set by TogglePalettes when it hid this tab itself, so that the second toggle leaves alone a
    // tab that was already hidden.
    bool hidden;
};
// File-level state, so it is shared by the whole process and not tied to one frame object. It is
// not stored, and a new run starts with the palettes counted as not hidden.
PaletteEntry g_palettes[] = {{101, false}, {107, false}, {102, false}, {108, false}, {106, false}, {116, false}};
bool g_bPalettesHidden = false;

// The string-table text (stable for the process), or "".
const char* Text(int id)
{
    const std::string* text = FindResourceString(unsigned(id));
    return text ? text->c_str() : "";
}
QString QText(int id) { return QString::fromUtf8(Text(id)); }

// The tool-bar button table: the fly-out buttons and the two plain ones.
const TUIBUTTONINFO kButtonTable[] = {
    {TUI_BUTTON_TWOPART, ID_TOOL_FLEX_SHAPE, 0x9000000, ID_TOOL_COLOURS},
    {TUI_BUTTON_TWOPART, ID_TOOL_SHAPE, 0x9000000, ID_TOOL_COLOURS},
    {TUI_BUTTON_TWOPART, ID_IMAGE_MAP_TOOLS, 0x9000000, ID_TOOL_COLOURS},
    {TUI_BUTTON_TWOPART, ID_TOOL_TEXT, 0x9000000, ID_TOOL_COLOURS},
    {TUI_BUTTON_TWOPART, ID_TOOL_LASSO, 0x9000000, ID_TOOL_COLOURS},
    {TUI_BUTTON_TWOPART, ID_TOOL_FILL, 0x9000000, ID_TOOL_COLOURS},
    {TUI_BUTTON_PLAIN, ID_TOOL_COLOURS, 0x4080000, 0},
    {TUI_BUTTON_PLAIN, ID_TOOL_SWAP, 0x4080000, 0},
};

// An item whose id is 0 stands between groups of commands; CreateToolBars gives such an item no
// icon, text or tip.
const UINT kStandardButtons[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0, ID_EDIT_COPY,
                                 ID_EDIT_PASTE_NEW_IMAGE, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_HELP_CONTEXT};

// The Tools bar: each tool's button in the tools' order, then the colours.
std::vector<UINT> ToolsButtons()
{
    // Several tools may share one button, which is then listed once, at the place of its first
    // tool; tools with button 0 are left out. Tools with the buttons 5, 0, 7, 5 give 5, 7,
    // followed by the two colour buttons.
    std::vector<UINT> buttons;
    for (const ToolDescriptor& tool : ToolTable())
        if (tool.button && std::find(buttons.begin(), buttons.end(), tool.button) == buttons.end())
            buttons.push_back(tool.button);
    buttons.push_back(ID_TOOL_COLOURS);
    buttons.push_back(ID_TOOL_SWAP);
    return buttons;
}

// The pages of the tool properties tab. SetDefaultBarLayout finds them through GetDialog, so an id
// added here must also be in kAllDialogs, or it is passed over without a message.
const UINT kToolOptionDialogs[] = {251, 291, 292, 293, 290, 287, 288, 298, 301, 302, 303, 396, 404, 289};
// Every dialog CreateTabDialogs makes: the tool option pages above plus 250, 262, 258, 264 and
// 307, which SetDefaultBarLayout puts on tabs of their own.
const UINT kAllDialogs[] = {251, 291, 292, 293, 290, 287, 288, 298, 301, 302, 303, 289, 250, 262, 258, 264, 307, 396, 404};

// The order of creation. NotifyControllers walks the list backwards, so the last name here is told
// of a change first; moving a name changes both orders. A name without a registered factory is
// skipped.
const char* const kControllerOrder[] = {
    "CViewCt",      "CImageCt",    "CToolCt",     "CLayerCt",      "CFileCt",        "CSelectionCt", "CNavigatorCt",
    "CColourCt",    "CBrushCt",    "CBrushTabCt", "CFilterCt",     "CEditCt",        "CMagicWandCt", "CLineCt",
    "CFloodFillCt", "CTabletCt",   "CLassoCt",    "CSelShapeCt",   "CShapeCt",       "CImageMapCt",  "CFrameCt",
    "CTextCt",      "CProgressCt", "CDeformCt",   "CGradientFillCt"};

// One fly-out: the tool button it hangs on, its grid width, its bitmap and the commands in it. The
// number of cells comes from the length of buttons.
struct FlyoutSpec {
    UINT tool;
    int columns;
    UINT groupBitmap;
    std::vector<UINT> buttons;
};

// Read in two places: MapFrameCommands maps the arrow of each tool listed here, and
// CreateToolFlyouts builds the windows. A tool added here also needs a two-part entry in
// kButtonTable, because the fly-out is attached to and placed by that button.
std::vector<FlyoutSpec> FlyoutTable()
{
    // The first shape's id is added by itself because the loop covers only the run from
    // ID_SHAPE_SECOND to ID_SHAPE_LAST, both ends included.
    std::vector<UINT> shapeSelection;
    shapeSelection.push_back(CSelShapeCt::ID_SHAPE_FIRST);
    for (UINT id = CSelShapeCt::ID_SHAPE_SECOND; id <= CSelShapeCt::ID_SHAPE_LAST; ++id)
        shapeSelection.push_back(id);
    return {
        {ID_TOOL_FLEX_SHAPE, 5, 318, shapeSelection},
        {ID_TOOL_SHAPE, 5, 318, {std::begin(CShapeCt::kShapeCommands), std::end(CShapeCt::kShapeCommands)}},
        {ID_IMAGE_MAP_TOOLS, 4, 0,
         {CImageMapCt::ID_FLYOUT_SELECT, CImageMapCt::ID_FLYOUT_RECT, CImageMapCt::ID_FLYOUT_CIRCLE,
          CImageMapCt::ID_FLYOUT_POLYGON}},
        {ID_TOOL_TEXT, 2, 351, {CTextCt::ID_TEXT_TOOL, CTextCt::ID_TEXT_SELECTION_TOOL}},
        {ID_TOOL_LASSO, 4, 0,
         {CLassoCt::ID_SHAPE_RECTANGLE, CLassoCt::ID_SHAPE_ELLIPSE, CLassoCt::ID_SHAPE_FREEHAND,
          CLassoCt::ID_SHAPE_POLYGON}},
        {ID_TOOL_FILL, 2, 351, {CToolCt::ID_FLYOUT_FLOOD_FILL, CToolCt::ID_FLYOUT_GRADIENT_FILL}},
    };
}

// The desktop theme's names for the Standard bar's commands; the program's
// own pictures stand in where the theme has none.
const std::map<UINT, const char*>& ThemeIconNames()
{
    static const std::map<UINT, const char*> names = {
        {ID_FILE_NEW, "document-new"},     {ID_FILE_OPEN, "document-open"}, {ID_FILE_SAVE, "document-save"},
        {ID_FILE_PRINT, "document-print"}, {ID_EDIT_COPY, "edit-copy"},     {ID_EDIT_PASTE_NEW_IMAGE, "edit-paste"},
        {ID_EDIT_UNDO, "edit-undo"},       {ID_EDIT_REDO, "edit-redo"},     {ID_HELP_CONTEXT, "help-contextual"},
    };
    return names;
}

// May be null, so callers test it before use; without a key the placement and the web-site items
// are neither read nor written.
CRegistryKey* UserKey() { return GetRegistryKey(0); }

// A pane whose dialog class is not part of this build: an empty page with
// its purpose, so that the layout and its saved state stay complete.
TUIDialog* MakePlaceholderDialog(UINT id, const QString& text)
{
    auto* dialog = new TUIDialog(id, 32, nullptr, 0, TRUE);
    dialog->SetEmbedded(true);
    auto* layout = new QVBoxLayout(dialog);
    auto* label = new QLabel(text, dialog);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return dialog;
}

}  // namespace

CMainFrame::CMainFrame() : m_pTabMgr(std::make_unique<TUITabDlgControlBarMgr>())
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Lumarbo"));
    // Every window of the program, dialogs too, shows the program's icon.
    if (QApplication::windowIcon().isNull())
        QApplication::setWindowIcon(LoadProgramIcon());
    setWindowIcon(QApplication::windowIcon());
    // Progress can arrive as a message as well as by a direct call; both end in SendProgress, with
    // the step in the first parameter and the total in the second.
    GetMessageMap().MapMessage(kProgressMessage, [this](WPARAM w, LPARAM l) {
        SendProgress(w, l);
        return LRESULT(0);
    });
    // Passes the message on to the colour dialog. The dialogs are made later, in SetUpBars, so
    // until then GetDialog gives null and the answer is 0.
    GetMessageMap().MapMessage(CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, [this](WPARAM w, LPARAM l) {
        TUIDialog* colour = GetDialog(DLG_COLOUR);
        return colour ? SendMessageTo(colour, CColourPropertiesDlg::WM_COLOUR_TAB_UPDATE, w, l) : LRESULT(0);
    });
    // Activation of a document window reaches the frame only through this signal;
    // OnSubWindowActivated turns it into the deactivate and activate calls the views expect.
    QObject::connect(GetMDIClient(), &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });
    MapFrameCommands();
}

CMainFrame::~CMainFrame()
{
    if (AfxGetMainWnd() == this)
        AfxSetMainWnd(nullptr);
    // Closing while help mode waits for a click would leave the application with a filter pointing
    // at a dead frame and with the help cursor still on its stack, so both are undone here.
    if (m_bContextHelp) {
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }
    // The custom colours are saved as the frame goes.
    DeleteRegColourTable();
    // The controllers go first, while the fly-outs, dialogs and tab bars that they can reach
    // through the frame still exist.
    m_controllers.clear();
    for (auto& [id, flyout] : m_flyouts)
        delete flyout;
    m_flyouts.clear();
    // Dialogs that no tab took are this frame's to delete.
    for (auto& [id, dialog] : m_dialogs)
        if (!dialog->parent())
            delete dialog;
    // Must follow the loop above. That loop reads each dialog's parent, and a dialog that is a
    // child of a bar is deleted with it, which would leave a dangling pointer in m_dialogs.
    m_pTabMgr->DestroyBars();
}

// ---- creation

BOOL CMainFrame::LoadFrame()
{
    // Saved placement.
    std::vector<BYTE> record;
    // Stays empty when there is no key or no stored record. PlacementRect then sees the wrong size
    // and answers with the first screen's available area and a normal show state.
    QByteArray bytes;
    if (UserKey() && UserKey()->ReadBinary(nullptr, Text(kIdsMainWindow), record))
        bytes = QByteArray(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    UINT show = SW_SHOWNORMAL;
    const QRect placed = PlacementRect(bytes, screens, &show);
    if (!placed.isEmpty())
        setGeometry(placed);
    // Only the maximised state is acted on; with any other stored value the window opens at the
    // normal rectangle. The geometry is set first, so that restoring a maximised window has a size
    // to go back to.
    if (show == SW_SHOWMAXIMIZED)
        setWindowState(Qt::WindowMaximized);

    CreateMouseTools();
    CPreferences* prefs = GetPreferences();
    // The URL history is registered before LoadAll so that it is among the objects loaded.
    prefs->RegisterConfigurable(&GetUrlHistory(), 0);
    prefs->LoadAll();
    prefs->SetSaveOnExit(true);
    EnableDocking(Qt::AllDockWidgetAreas);

    auto* status = new CPaintStatusBar(this);
    if (!status->Create(this))
        return FALSE;
    if (!CreateToolBars())
        return FALSE;
    CreateMenus();
    // Has to follow CreateMenus: it needs m_pHelpMenu and inserts its items at positions counted
    // in the finished Help menu.
    AddWebsiteMenuItems();
    return TRUE;
}

// Works in two passes over the tool table. The first creates the tools, the second hands out the
// special roles, because the dropper may stand later in the table than the tools that borrow it.
void CMainFrame::CreateMouseTools()
{
    ToolManager* tools = GetToolManager();
    auto& factories = MouseToolFactories();
    for (const ToolDescriptor& entry : ToolTable()) {
        const int id = int(entry.id);
        auto it = factories.find(id);
        // A tool the manager already has is kept, so calling this again creates no duplicates. A
        // table entry without a factory simply has no tool.
        if (it == factories.end() || tools->GetTool(id))
            continue;
        if (CBaseMt* tool = it->second())
            tools->AddTool(tool);
    }
    CBaseMt* dropper = nullptr;
    for (const ToolDescriptor& entry : ToolTable())
        if (CBaseMt* tool = tools->GetTool(int(entry.id))) {
            if (entry.roles & kToolRoleEraser)
                tools->SetEraserTool(tool);
            // If several entries carry this role, the last one in the table wins. With none, the
            // pass below is skipped and no tool gets an Alt substitute.
            if (entry.roles & kToolRoleDropper)
                dropper = tool;
        }
    if (dropper)
        for (const ToolDescriptor& entry : ToolTable())
            if (CBaseMt* tool = (entry.roles & kToolRoleAltDropper) ? tools->GetTool(int(entry.id)) : nullptr)
                tool->SetAltSubstitute(dropper);
}

// Creates and docks the two bars, Standard at the top and Tools at the left, and then dresses
// their buttons in one shared loop. A FALSE from either bar makes LoadFrame fail before any menu
// exists.
BOOL CMainFrame::CreateToolBars()
{
    m_pStandardBar = new TUIToolBar(this);
    if (!m_pStandardBar->Create(this, Text(kIdsStandard), kButtonTable, int(std::size(kButtonTable)), 0, 128) ||
        !m_pStandardBar->SetButtons(kStandardButtons, int(std::size(kStandardButtons))))
        return FALSE;
    DockControlBar(m_pStandardBar, Qt::TopToolBarArea);
    m_pToolsBar = new TUIToolBar(this);
    const std::vector<UINT> toolsButtons = ToolsButtons();
    if (!m_pToolsBar->Create(this, "Tools", kButtonTable, int(std::size(kButtonTable)), 0, 314) ||
        !m_pToolsBar->SetButtons(toolsButtons.data(), int(toolsButtons.size())))
        return FALSE;
    DockControlBar(m_pToolsBar, Qt::LeftToolBarArea);
    // Each button shows its command's picture (the Standard bar's from the
    // desktop theme where it has one) and the tip of the command's string;
    // a command without a picture shows the tip as text.
    for (TUIToolBar* bar : {m_pStandardBar, m_pToolsBar})
        for (int i = 0; i < bar->GetCount(); ++i)
            if (UINT id = bar->GetItemID(i))
                if (TUIToolBarButton* button = bar->GetButton(id)) {
                    QAction* action = button->GetAction();
                    // The picture the button already has is passed as the fallback, so a theme
                    // without that icon leaves the button as it was.
                    if (bar == m_pStandardBar)
                        if (auto it = ThemeIconNames().find(id); it != ThemeIconNames().end())
                            action->setIcon(QIcon::fromTheme(QString::fromUtf8(it->second), action->icon()));
                    // Takes the part after the last line break: "Draws a line\nLine" gives "Line".
                    // A string without a break is used whole, and a missing string gives an empty
                    // tip, which the id's number then replaces so that the button is never blank.
                    QString tip = QText(int(id)).section('\n', -1);
                    if (tip.isEmpty())
                        tip = QString::number(id);
                    action->setText(tip);
                    action->setToolTip(tip);
                }
    return TRUE;
}

// Builds the menu bar from left to right, since each menu is appended as it is made. The Image and
// Effects menus hook themselves; the others are hooked together at the end, once their items
// exist.
void CMainFrame::CreateMenus()
{
    auto add = [this](QMenu* menu, UINT id, const char* text) {
        QAction* action = CreateCommandAction(id, QString::fromUtf8(text), menu);
        menu->addAction(action);
        return action;
    };
    QMenu* file = CreateFileMenu();

    QMenu* edit = CreateEditMenu();

    QMenu* view = menuBar()->addMenu(tr("&View"));
    AddViewZoomItems(view);
    view->addSeparator();
    for (auto [id, text] : {std::pair<UINT, const char*>{ID_VIEW_TOOL_PROPERTIES_TAB, "Tool &Properties Tab"},
                            {ID_VIEW_BRUSH_TIP_TAB, "&Brush Tip Tab"},
                            {ID_VIEW_LAYERS_TAB, "&Layer Manager Tab"},
                            {ID_VIEW_COLOUR_TAB, "&Color Tab"},
                            {ID_VIEW_NAVIGATOR_TAB, "&Navigator Tab"},
                            {ID_VIEW_ANIMATION_TAB, "&Animation Tab"},
                            {ID_VIEW_STANDARD_BAR, "&Standard Toolbar"},
                            {ID_VIEW_TOOLS_BAR, "&Tools Toolbar"}})
        add(view, id, text)->setCheckable(true);

    CreateImageMenu();
    CreateEffectsMenu();
    QMenu* layers = CreateLayersMenu();
    QMenu* select = CreateSelectMenu();

    m_pHelpMenu = menuBar()->addMenu(tr("&Help"));
    add(m_pHelpMenu, ID_HELP_CONTENTS, "&Contents");
    add(m_pHelpMenu, ID_HELP_INDEX, "&Index");
    add(m_pHelpMenu, ID_HELP_EFFECTS_GALLERY, "&Effects Gallery");
    // The two separators in a row are deliberate: they are actions 3 and 4 of this menu, and
    // AddWebsiteMenuItems inserts its items between them. Adding or removing an item above shifts
    // that place.
    m_pHelpMenu->addSeparator();
    m_pHelpMenu->addSeparator();
    add(m_pHelpMenu, ID_APP_ABOUT, "&About Lumarbo...");
    // A web-site hint stays in pane 0 only while its item is under the
    // pointer.
    connect(m_pHelpMenu, &QMenu::hovered, this, [this](QAction* action) {
        // OnMenuSelect answers false for anything but a web-site item, so moving from such an item
        // to "About" wipes the hint at once, without waiting for the menu to close.
        if (!OnMenuSelect(TUIGetCommandId(action)))
            ClearMenuHint();
    });
    connect(m_pHelpMenu, &QMenu::aboutToHide, this, [this] { ClearMenuHint(); });
    for (QMenu* menu : {file, edit, view, layers, select, m_pHelpMenu})
        HookMenu(menu);
}

// The lambda sets the given shortcut list, empty by default. Save and Exit get their platform keys
// afterwards through setShortcut, which replaces that empty list. The text after the tab is only
// what the menu displays; the working key is the one passed as an argument, so the two must be
// changed together.
QMenu* CMainFrame::CreateFileMenu()
{
    auto add = [this](QMenu* menu, UINT id, const char* text, const QList<QKeySequence>& keys = {}) {
        QAction* action = CreateCommandAction(id, QString::fromUtf8(text), menu);
        action->setShortcuts(keys);
        menu->addAction(action);
        return action;
    };
    const auto key = [](QKeyCombination combination) { return QList<QKeySequence>{QKeySequence(combination)}; };
    QMenu* file = menuBar()->addMenu(tr("&File"));
    add(file, ID_FILE_NEW, "&New...\tCtrl+N", key(Qt::CTRL | Qt::Key_N));
    add(file, ID_FILE_OPEN, "&Open...\tCtrl+O", key(Qt::CTRL | Qt::Key_O));
    add(file, ID_FILE_CLOSE, "&Close");
    file->addSeparator();
    add(file, ID_FILE_SAVE, "&Save")->setShortcut(QKeySequence::Save);
    add(file, ID_FILE_SAVE_AS, "Save &As...");
    add(file, ID_FILE_SAVE_ORIGINAL, "Sa&ve Original");
    add(file, ID_FILE_SAVE_ORIGINAL_AS, "Save Ori&ginal As...");
    file->addSeparator();
    add(file, ID_FILE_EXPORT, "&Export...");
    add(file, ID_FILE_EXPORT_OPTIMIZER, "Export Optimi&zer...");
    add(file, ID_FILE_PREVIEW_IN_BROWSER, "Preview in &Browser");
    file->addSeparator();
    add(file, ID_FILE_PRINT, "&Print...\tCtrl+P", key(Qt::CTRL | Qt::Key_P));
    add(file, ID_FILE_PRINT_PREVIEW, "Print Pre&view");
    file->addSeparator();
    add(file, ID_FILE_SELECT_SOURCE, "&Select Source...");
    add(file, ID_FILE_ACQUIRE, "&Acquire");
    file->addSeparator();
    add(file, ID_FILE_PREFERENCES, "P&references...");
    file->addSeparator();
    add(file, ID_APP_EXIT, "E&xit")->setShortcut(QKeySequence::Quit);
    return file;
}

QMenu* CMainFrame::CreateEditMenu()
{
    // The texts carry their keys after a tab, as the menu shows them.
    auto add = [this](QMenu* menu, UINT id, const char* text, const QList<QKeySequence>& keys) {
        QAction* action = CreateCommandAction(id, QString::fromUtf8(text), menu);
        action->setShortcuts(keys);
        menu->addAction(action);
        return action;
    };
    const auto key = [](QKeyCombination combination) { return QList<QKeySequence>{QKeySequence(combination)}; };
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    add(edit, ID_EDIT_UNDO, "&Undo\tCtrl+Z", key(Qt::CTRL | Qt::Key_Z));
    // Ctrl+Y is the program's own key; the desktop's usual one works too.
    add(edit, ID_EDIT_REDO, "&Redo\tCtrl+Y",
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addSeparator();
    add(edit, ID_EDIT_CUT, "Cu&t\tCtrl+X", key(Qt::CTRL | Qt::Key_X));
    add(edit, ID_EDIT_COPY, "&Copy\tCtrl+C", key(Qt::CTRL | Qt::Key_C));
    add(edit, ID_EDIT_COPY_MERGED, "Copy &Merged\tShft+Ctrl+C", key(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QMenu* paste = edit->addMenu(tr("&Paste"));
    add(paste, ID_EDIT_PASTE_NEW_IMAGE, "As &New Image\tCtrl+V", key(Qt::CTRL | Qt::Key_V));
    add(paste, ID_EDIT_PASTE_NEW_LAYER, "As New &Layer\tCtrl+L", key(Qt::CTRL | Qt::Key_L));
    add(paste, ID_EDIT_PASTE_INTO_SELECTION, "&Into Selection\tShft+Ctrl+L", key(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    add(edit, ID_EDIT_CLEAR, "C&lear\tDel", key(Qt::Key_Delete));
    return edit;
}

QMenu* CMainFrame::CreateSelectMenu()
{
    QMenu* menu = menuBar()->addMenu(tr("&Select"));
    // The item text before the tab, the key after it.
    auto add = [this, menu](UINT id, const char* text) {
        // One string holds both text and key: "&Invert\tShft+Ctrl+I" gives the item text "&Invert"
        // and the key "Shft+Ctrl+I". The menu therefore shows the key from the action's shortcut,
        // unlike the File and Edit menus, whose texts keep the tab.
        const QString full = QString::fromUtf8(text);
        QAction* action = CreateCommandAction(id, full.section('\t', 0, 0), menu);
        const QString key = full.section('\t', 1);
        // QKeySequence knows the modifier as "Shift", not "Shft", so the spelling is corrected
        // before parsing; otherwise the shortcut would not work.
        if (!key.isEmpty())
            action->setShortcut(QKeySequence(QString(key).replace(QStringLiteral("Shft+"), QStringLiteral("Shift+"))));
        menu->addAction(action);
        return action;
    };
    add(ID_SELECT_ALL, "Select &All\tCtrl+A");
    add(ID_SELECT_NONE, "&Deselect\tCtrl+D");
    add(ID_SELECT_INVERT, "&Invert\tShft+Ctrl+I");
    menu->addSeparator();
    add(ID_SELECT_CONTRACT, "&Contract...");
    add(ID_SELECT_EXPAND, "&Expand...");
    add(ID_SELECT_FEATHER, "&Feather...");
    add(ID_SELECT_GROW, "&Grow");
    add(ID_SELECT_SIMILAR, "&Similar");
    menu->addSeparator();
    add(ID_SELECT_MARQUEE, "Show Mar&quee")->setCheckable(true);
    return menu;
}

QMenu* CMainFrame::CreateLayersMenu()
{
    auto add = [this](QMenu* menu, UINT id, const char* text) {
        QAction* action = CreateCommandAction(id, QString::fromUtf8(text), menu);
        menu->addAction(action);
        return action;
    };
    QMenu* layers = menuBar()->addMenu(tr("&Layers"));
    add(layers, ID_LAYER_NEW, "&New...");
    add(layers, ID_LAYER_DUPLICATE, "D&uplicate");
    add(layers, ID_LAYER_DELETE, "&Delete");
    add(layers, ID_LAYER_PROPERTIES, "&Properties...");
    layers->addSeparator();
    add(layers, ID_LAYER_BEVEL, "&Bevel...");
    add(layers, ID_LAYER_DROP_SHADOW, "&Drop Shadow...");
    layers->addSeparator();
    QMenu* mask = layers->addMenu(tr("Layer &Mask"));
    add(mask, ID_MASK_REVEAL_ALL, "&Reveal All");
    add(mask, ID_MASK_HIDE_ALL, "&Hide All");
    add(mask, ID_MASK_REVEAL_SELECTION, "R&eveal Selection");
    add(mask, ID_MASK_HIDE_SELECTION, "H&ide Selection");
    mask->addSeparator();
    add(mask, ID_MASK_DELETE, "De&lete Mask");
    add(mask, ID_MASK_MERGE, "Merge Mas&k");
    mask->addSeparator();
    for (auto [id, text] : {std::pair<UINT, const char*>{ID_MASK_EDIT, "&Edit Mask"},
                            {ID_MASK_VIEW, "&View Mask"},
                            {ID_MASK_DISABLE, "D&isable Mask"}})
        add(mask, id, text)->setCheckable(true);
    layers->addSeparator();
    add(layers, ID_LAYER_MERGE_DOWN, "Merge Do&wn");
    add(layers, ID_LAYER_MERGE_VISIBLE, "Merge &Visible");
    add(layers, ID_LAYER_MERGE_ALL, "Merge &All");
    layers->addSeparator();
    add(layers, ID_LAYER_TO_TOP, "Bring to &Top");
    add(layers, ID_LAYER_TO_BOTTOM, "Send to &Bottom");
    add(layers, ID_LAYER_UP, "Move &Up");
    add(layers, ID_LAYER_DOWN, "Move &Down");
    return layers;
}

void CMainFrame::AddViewZoomItems(QMenu* view)
{
    auto add = [this](QMenu* menu, UINT id, const QString& text) {
        QAction* action = CreateCommandAction(id, text, menu);
        menu->addAction(action);
        return action;
    };
    add(view, ID_VIEW_NORMAL, QStringLiteral("&Normal Viewing (1:1)"))->setCheckable(true);
    QMenu* zoomIn = view->addMenu(QStringLiteral("Zoom &In"));
    // The zoom factor follows from the distance to the first id, starting at 2: the first item
    // reads "2:1", the next "3:1". The ids must therefore be consecutive and in order of zoom.
    // Zoom Out below counts the same way, from "1:2".
    for (UINT id = ID_VIEW_ZOOM_IN_FIRST; id <= ID_VIEW_ZOOM_IN_LAST; ++id)
        add(zoomIn, id, QStringLiteral("%1:1").arg(id - ID_VIEW_ZOOM_IN_FIRST + 2))->setCheckable(true);
    QMenu* zoomOut = view->addMenu(QStringLiteral("Zoom &Out"));
    for (UINT id = ID_VIEW_ZOOM_OUT_FIRST; id <= ID_VIEW_ZOOM_OUT_LAST; ++id)
        add(zoomOut, id, QStringLiteral("1:%1").arg(id - ID_VIEW_ZOOM_OUT_FIRST + 2))->setCheckable(true);
    add(view, ID_VIEW_ZOOM_NEXT, QStringLiteral("Zoom Next"))->setShortcut(QKeySequence::ZoomIn);
    add(view, ID_VIEW_ZOOM_PREVIOUS, QStringLiteral("Zoom Previous"))->setShortcut(QKeySequence::ZoomOut);
    add(view, ID_VIEW_ZOOM_FIT, QStringLiteral("Zoom to &Fit"));
    view->addSeparator();
    add(view, ID_VIEW_RULERS, QStringLiteral("&Rulers"))->setCheckable(true);
    add(view, ID_VIEW_GRID, QStringLiteral("&Grid"))->setCheckable(true);
    view->addSeparator();
}

void CMainFrame::CreateImageMenu()
{
    QMenu* image = menuBar()->addMenu(tr("&Image"));
    for (auto [id, text] : {std::pair<UINT, const char*>{ID_IMAGE_SIZE, "&Image Size..."},
                            {ID_IMAGE_CANVAS_SIZE, "&Canvas Size..."},
                            {ID_IMAGE_ROTATE, "Ro&tate..."}})
        image->addAction(CreateCommandAction(id, QString::fromUtf8(text), image));
    for (auto [title, first] :
         {std::pair<const char*, UINT>{"Flip &Horizontal", ID_FLIP_H_IMAGE}, {"Flip &Vertical", ID_FLIP_V_IMAGE}}) {
        QMenu* flip = image->addMenu(QString::fromUtf8(title));
        // The command is the flip's first id plus the offset, so the image, layer and selection
        // ids of each direction must be three consecutive numbers in this order.
        for (auto [offset, text] : {std::pair<UINT, const char*>{0, "&Image"}, {1, "&Layer"}, {2, "&Selection"}})
            flip->addAction(CreateCommandAction(first + offset, QString::fromUtf8(text), flip));
    }
    image->addAction(CreateCommandAction(ID_CROP_TO_SELECTION, QStringLiteral("Crop to &Selection"), image));
    image->addSeparator();
    image->addAction(CreateCommandAction(ID_IMAGE_HISTOGRAM, QStringLiteral("&Histogram..."), image));
    image->addSeparator();
    // Becomes the plug-in category menus when its commands are first updated.
    image->addAction(CreateCommandAction(ID_PLUGIN_FIRST, QStringLiteral("&Plugin Filters"), image));
    HookMenu(image);
}

// Starts a new submenu whenever the menu title differs from the previous one, so effects of one
// menu must stand together in the table. The titles A, A, B give two submenus, but A, B, A would
// give three, two of them named A.
void CMainFrame::CreateEffectsMenu()
{
    QMenu* effects = menuBar()->addMenu(tr("Effe&cts"));
    QMenu* sub = nullptr;
    const char* title = nullptr;
    for (const EffectDescriptor& effect : EffectTable()) {
        // An effect without a menu title is left out and does not end the current group.
        if (!effect.menu)
            continue;
        // The test for sub comes first because title is still null at the first effect and must
        // not reach strcmp.
        if (!sub || std::strcmp(title, effect.menu) != 0) {
            title = effect.menu;
            sub = effects->addMenu(QString::fromUtf8(title));
        }
        sub->addAction(CreateCommandAction(effect.id, QString::fromUtf8(effect.text), sub));
    }
    HookMenu(effects);
}

// Runs in the constructor, before bars, dialogs and fly-outs exist. The handlers therefore capture
// the frame and read its members when they are called, not when they are mapped.
void CMainFrame::MapFrameCommands()
{
    const std::pair<UINT, UINT> tabs[] = {{ID_VIEW_TOOL_PROPERTIES_TAB, TAB_TOOL_PROPERTIES},
                                          {ID_VIEW_BRUSH_TIP_TAB, TAB_BRUSH_TIP},
                                          {ID_VIEW_LAYERS_TAB, TAB_LAYERS},
                                          {ID_VIEW_COLOUR_TAB, TAB_COLOUR},
                                          {ID_VIEW_NAVIGATOR_TAB, TAB_NAVIGATOR},
                                          {ID_VIEW_ANIMATION_TAB, TAB_ANIMATION}};
    for (auto [cmd, tab] : tabs) {
        // A structured binding cannot be captured by a lambda before C++20, so the tab id is
        // copied into a plain variable first.
        const UINT t = tab;
        MapCommand(cmd, [this, t] { ToggleTab(t); });
        MapUpdateCommandUI(cmd, [this, t](CCmdUI* ui) {
            ui->SetCheck(m_pTabMgr->TabVisible(t) ? 1 : 0);
            // The Animation item is usable only while the active view shows an animated document;
            // its check mark still follows the tab itself.
            if (t == TAB_ANIMATION) {
                CCrestollView* view = GetActiveView();
                ui->Enable(view && view->GetDocument() && view->GetDocument()->IsAnimation());
            }
        });
    }
    MapCommand(ID_VIEW_STANDARD_BAR, [this] { ShowControlBar(m_pStandardBar, !m_pStandardBar->isVisible()); });
    MapUpdateCommandUI(ID_VIEW_STANDARD_BAR,
                       [this](CCmdUI* ui) { ui->SetCheck(m_pStandardBar && m_pStandardBar->isVisible()); });
    MapCommand(ID_VIEW_TOOLS_BAR, [this] { ShowControlBar(m_pToolsBar, !m_pToolsBar->isVisible()); });
    MapUpdateCommandUI(ID_VIEW_TOOLS_BAR,
                       [this](CCmdUI* ui) { ui->SetCheck(m_pToolsBar && m_pToolsBar->isVisible()); });
    MapCommand(ID_HELP_CONTENTS, [] { TUIHelp::ShowUrl(TUIHelp::ContentsUrl()); });
    MapCommand(ID_HELP_INDEX, [] { TUIHelp::ShowUrl(TUIHelp::IndexUrl()); });
    MapCommand(ID_HELP_EFFECTS_GALLERY, [] { TUIHelp::ShowContext(505); });
    MapCommand(ID_HELP_CONTEXT, [this] { OnContextHelp(); });
    MapCommand(ID_ONLINE_RESOURCES, [this] { OnOnlineResourcesReminder(); });
    MapCommand(ID_UPDATE_CHECK, [this] { OnRunUpdateCheck(); });
    MapCommand(ID_FRAME_IGNORED, [] {});
    MapCommand(200, [] {});
    MapCommandRange(ID_WEBSITE_FIRST, ID_WEBSITE_LAST, [this](UINT id) { OnWebsiteCommand(id); });
    MapUpdateCommandUIRange(ID_WEBSITE_FIRST, ID_WEBSITE_LAST, [](CCmdUI* ui) { ui->Enable(TRUE); });
    for (const FlyoutSpec& entry : FlyoutTable()) {
        const UINT tool = entry.tool;
        MapControlNotify(tool, TUI_TWOPART_ARROW, [this, tool] {
            // The fly-out and the button are looked up at each click of the arrow, as neither
            // exists when this is mapped. If one of them is missing, the click does nothing.
            TUIButtonFlyout* flyout = GetFlyout(tool);
            TUITwoPartButton* button = m_pToolsBar ? m_pToolsBar->GetTwoPartButton(tool) : nullptr;
            if (flyout && button)
                flyout->ShowFlyout(button->GetFlyoutPos());
        });
    }
}

// The order matters. The dialogs are registered with the tab manager before the saved state is
// loaded, so that the state can refer to them. If no state loads, the bars are created and given
// the default layout. Fly-outs and controllers follow, and the first tool is selected last, when
// the controllers are there.
void CMainFrame::SetUpBars()
{
    CreateTabDialogs();
    if (!TUIControlBarMgr::LoadState("BarState", this, {m_pTabMgr.get()})) {
        CreateTabBars();
        QSize screen(1024, 768);
        if (QScreen* s = QGuiApplication::primaryScreen())
            screen = s->size();
        SetDefaultBarLayout(screen);
    }
    CreateToolFlyouts();
    CreateControllers();
    GetToolManager()->SelectTool(ID_TOOL_ZOOM);
    m_pTabMgr->BringDialogToFront(TAB_TOOL_PROPERTIES, DLG_NO_OPTIONS);
}

// Fills m_dialogs from the registered factories. An id that already has a dialog is skipped, and
// one whose factory is missing or returns null gets a placeholder, so after this call GetDialog
// finds every id in kAllDialogs.
void CMainFrame::CreateTabDialogs()
{
    auto& factories = DialogFactories();
    for (UINT id : kAllDialogs) {
        if (m_dialogs.count(id))
            continue;
        TUIDialog* dialog = nullptr;
        if (auto it = factories.find(id); it != factories.end())
            dialog = it->second();
        if (!dialog)
            dialog = MakePlaceholderDialog(id, id == DLG_NO_OPTIONS ? QStringLiteral("No options available")
                                                                    : QString());
        dialog->SetEmbedded(true);
        // The map keeps the pointer for the life of the frame; the frame's destructor deletes only
        // those dialogs that still have no parent then.
        m_dialogs[id] = dialog;
        m_pTabMgr->RegisterDialog(id, dialog);
    }
}

TUIDialog* CMainFrame::GetDialog(UINT nDialogID) const
{
    auto it = m_dialogs.find(nDialogID);
    return it == m_dialogs.end() ? nullptr : it->second;
}

TUIButtonFlyout* CMainFrame::GetFlyout(UINT nToolButtonID) const
{
    auto it = m_flyouts.find(nToolButtonID);
    return it == m_flyouts.end() ? nullptr : it->second;
}

// Makes the four tab bars, empty and floating, and leaves alone those the manager already has.
// SetDefaultBarLayout uses the bars without a null test, so it may run only after this.
void CMainFrame::CreateTabBars()
{
    for (UINT id : {UINT(BAR_LAYERS), UINT(BAR_ANIMATION), UINT(BAR_COLOUR), UINT(BAR_TOOLS)}) {
        if (m_pTabMgr->GetBar(id))
            continue;
        auto* bar = new TUITabDlgControlBar();
        bar->Create(m_pTabMgr.get(), this, "", 0, id);
        bar->DisableDocking();
        // A provisional place shared by all four; PlaceDefaultBars moves them once the frame's
        // real position is known.
        bar->Float(QPoint(10, 10));
    }
}

// Puts the tabs on the bars and fills them with dialogs; the positions come later, in
// PlaceDefaultBars. On a large screen the tool properties get the tools bar to themselves. On a
// smaller one they become the first tab of the colour bar, and the tools bar stays without a tab.
void CMainFrame::SetDefaultBarLayout(QSize screen)
{
    const bool large = IsLargeScreen(screen);
    auto tabs = [this](UINT bar) { return m_pTabMgr->GetBar(bar)->GetTabCtrl(); };
    auto attach = [this](TUITabDlgCtrl* ctrl, UINT tab, std::initializer_list<UINT> dialogs) {
        for (UINT d : dialogs)
            if (TUIDialog* dialog = GetDialog(d))
                ctrl->AttachDialog(tab, dialog);
    };
    auto attachToolOptions = [&](TUITabDlgCtrl* ctrl) {
        for (UINT d : kToolOptionDialogs)
            if (TUIDialog* dialog = GetDialog(d))
                ctrl->AttachDialog(TAB_TOOL_PROPERTIES, dialog);
    };
    if (large) {
        tabs(BAR_TOOLS)->AddTab(TAB_TOOL_PROPERTIES, Text(560), 100, 50);
        attachToolOptions(tabs(BAR_TOOLS));
    } else {
        tabs(BAR_COLOUR)->AddTab(TAB_TOOL_PROPERTIES, Text(560), 100, 82);
        attachToolOptions(tabs(BAR_COLOUR));
    }
    tabs(BAR_COLOUR)->AddTab(TAB_COLOUR, Text(561), 100, 82);
    attach(tabs(BAR_COLOUR), TAB_COLOUR, {264});
    tabs(BAR_COLOUR)->AddTab(TAB_BRUSH_TIP, Text(562), 100, 48, 53, 18);
    attach(tabs(BAR_COLOUR), TAB_BRUSH_TIP, {262});
    tabs(BAR_LAYERS)->AddTab(TAB_LAYERS, Text(563), 100, 100, 100, 45);
    attach(tabs(BAR_LAYERS), TAB_LAYERS, {250});
    tabs(BAR_LAYERS)->AddTab(TAB_NAVIGATOR, Text(564), 100, 110);
    attach(tabs(BAR_LAYERS), TAB_NAVIGATOR, {258});
    tabs(BAR_ANIMATION)->AddTab(TAB_ANIMATION, Text(565), 250, 70, 200, 70);
    attach(tabs(BAR_ANIMATION), TAB_ANIMATION, {307});
    // The animation tab starts hidden even though its dialog is attached.
    tabs(BAR_ANIMATION)->ShowTabPage(TAB_ANIMATION, FALSE);

    // The size class is remembered because placing may happen much later, on the first show. If
    // the frame is already visible no such event is due, so the bars are placed right away.
    m_bLargeLayout = large;
    m_bPlaceBarsOnShow = true;
    if (isVisible())
        PlaceDefaultBars();
}

// Stacks the bars down the right edge of the MDI area and puts the animation bar in its lower left
// corner. With the area's top at 100, a tools bar 200 high and a colour bar 250 high, the tops are
// 100, 300 and 550 on a large screen. On a small one the tools bar is left out and they are 100
// and 350.
void CMainFrame::PlaceDefaultBars()
{
    // Cleared first, so that a deferred call from event() that is still waiting finds nothing to
    // do.
    m_bPlaceBarsOnShow = false;
    const bool large = m_bLargeLayout;
    // Floating places, in global coordinates of the MDI area.
    QWidget* client = GetMDIClient();
    const QPoint topLeft = client->mapToGlobal(QPoint(0, 0));
    const QPoint topRight = client->mapToGlobal(QPoint(client->width(), 0));
    const QPoint bottomLeft = client->mapToGlobal(QPoint(0, client->height()));
    auto* tools = m_pTabMgr->GetBar(BAR_TOOLS);
    auto* colour = m_pTabMgr->GetBar(BAR_COLOUR);
    auto* layers = m_pTabMgr->GetBar(BAR_LAYERS);
    auto* animation = m_pTabMgr->GetBar(BAR_ANIMATION);
    // The heights and widths are used for stacking below, so each bar must take its final size
    // before it is moved.
    for (auto* bar : {tools, colour, layers})
        bar->adjustSize();
    // The Frames tab is hidden until an animation opens, and a hidden tab
    // takes no room: the bar is measured with it shown, or it would grow
    // from the client's bottom edge off the screen when it appears.
    TUITabDlgCtrl* frames = animation->GetTabCtrl();
    // Remembered and put back after measuring, because an animation may already have opened and
    // shown the tab.
    const BOOL framesShown = frames->IsTabShown(TAB_ANIMATION);
    frames->ShowTabPage(TAB_ANIMATION, TRUE);
    animation->adjustSize();
    frames->ShowTabPage(TAB_ANIMATION, framesShown);
    int y = topLeft.y();
    if (large) {
        tools->move(topRight.x() - tools->width(), y);
        y += tools->height();
    }
    colour->move(topRight.x() - colour->width(), y);
    y += colour->height();
    layers->move(topRight.x() - layers->width(), y);
    animation->move(bottomLeft.x(), bottomLeft.y() - animation->height());
    for (auto* bar : {layers, colour})
        bar->show();
    if (large)
        tools->show();
    else
        tools->hide();
    // The Frames tab stays when an animation opened before the frame showed.
    if (!animation->GetTabCtrl()->IsTabShown(TAB_ANIMATION))
        animation->hide();
}

// Builds one fly-out per table entry and skips tools that already have one. The frame owns them
// through m_flyouts and deletes them in its destructor. This must follow CreateToolBars, or there
// is no button to attach to.
void CMainFrame::CreateToolFlyouts()
{
    for (const FlyoutSpec& entry : FlyoutTable()) {
        if (m_flyouts.count(entry.tool))
            continue;
        auto* flyout = new TUIButtonFlyout();
        flyout->Create(5, 5, entry.columns, 20, 20, int(entry.buttons.size()), 1, 1, this);
        if (m_pToolsBar)
            flyout->AttachToButton(m_pToolsBar->GetTwoPartButton(entry.tool));
        for (size_t i = 0; i < entry.buttons.size(); ++i)
            // Each button's picture is keyed by its command id.
            flyout->InitButton(int(i), entry.buttons[i], entry.groupBitmap, entry.buttons[i], 0, 1,
                               Text(int(entry.buttons[i])));
        m_flyouts[entry.tool] = flyout;
    }
}

// Makes the controllers in the order of kControllerOrder. A factory that is missing or returns
// null leaves a gap without an error, so code that looks for a certain controller must be ready
// not to find it, as GetProgressController is.
void CMainFrame::CreateControllers()
{
    auto& factories = ControllerFactories();
    for (const char* name : kControllerOrder)
        if (auto it = factories.find(name); it != factories.end())
            if (auto controller = it->second(this))
                AddController(std::move(controller));
}

void CMainFrame::AddController(std::unique_ptr<CBaseCt> controller)
{
    if (controller)
        m_controllers.push_back(std::move(controller));
}

// ---- routing

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Whatever runs a command (menu, key, bar, pane, a screen reader),
    // the menu states may follow it.
    if (nCode == CN_COMMAND && !pHandlerInfo)
        GetMenuStates()->MarkStale();
    // The command is offered in turn to ReflectOnCmdMsg, the active document frame and the base
    // class; the first to return TRUE ends the search. Passing pHandlerInfo only asks who would
    // handle the command, which is why such a call does not mark the menu states above.
    if (ReflectOnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (auto* child = dynamic_cast<CChildFrame*>(MDIGetActive()))
        if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return TUIMDIFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::NotifyControllers(CView* view, LPARAM hint, CObject* hintObject)
{
    // Counts down from the last controller and tests the index again, because an update may remove
    // controllers. If four shrink to two during the call for index 3, index 2 is skipped and the
    // walk goes on with 1 and 0.
    for (size_t i = m_controllers.size(); i-- > 0;)
        if (i < m_controllers.size())
            m_controllers[i]->OnUpdate(view, hint, hintObject);
    // The document, its selection or its current layer changed: menu states
    // follow at once, not at the next input.
    GetMenuStates()->MarkStale();
}

// The costly part of keeping menus current happens here: changes merely mark the states stale, and
// however many marks have come in, one update at idle time serves them all.
void CMainFrame::OnIdleUpdateCmdUI()
{
    TUIMDIFrameWnd::OnIdleUpdateCmdUI();
    GetMenuStates()->UpdateIfStale();
}

// Created on first use, so callers never get null and need no set-up order.
CMenuStateUpdater* CMainFrame::GetMenuStates()
{
    if (!m_pMenuStates)
        m_pMenuStates = std::make_unique<CMenuStateUpdater>(this);
    return m_pMenuStates.get();
}

// Turns the MDI area's signal into an ordered hand-over: the old frame and view are deactivated
// first, then the new ones are activated, and finally the child frame class and the command states
// are told. Either side may be null, when the first window opens or the last one goes.
void CMainFrame::OnSubWindowActivated()
{
    auto* now = dynamic_cast<CChildFrame*>(MDIGetActive());
    // The signal can come again for the window that is already active; a second round would
    // deactivate and activate views for nothing.
    if (now == m_pActiveChild)
        return;
    // A frame that went away was forgotten by ForgetChild.
    CChildFrame* before = m_pActiveChild;
    // Stored before the calls below, so that anything they trigger already sees the new active
    // child, and a nested signal for it returns at once.
    m_pActiveChild = now;
    if (before)
        before->OnNcActivate(false);
    CCrestollView* oldView = before ? before->GetCrestollView() : nullptr;
    CCrestollView* newView = now ? now->GetCrestollView() : nullptr;
    if (oldView)
        oldView->OnActivateView(FALSE, newView, oldView);
    if (now) {
        now->OnNcActivate(true);
        newView->OnActivateView(TRUE, newView, oldView);
    }
    CChildFrame::OnMDIActivate(now, before);
    RequestCmdUIUpdate();
}

// Has to be called for a child that is going away while it is the active one. Otherwise the next
// activation would call OnNcActivate on a deleted frame.
void CMainFrame::ForgetChild(CChildFrame* child)
{
    if (m_pActiveChild == child)
        m_pActiveChild = nullptr;
}

// ---- panes

BOOL CMainFrame::ArePalettesHidden() const { return g_bPalettesHidden; }

// A two-way switch. The first call hides the visible palettes and notes which ones it hid; the
// next brings back just those. If Layers was open and Navigator closed, only Layers returns.
void CMainFrame::TogglePalettes()
{
    if (!g_bPalettesHidden) {
        for (PaletteEntry& p : g_palettes) {
            // Clears the mark of the previous round, so that a tab the user has since closed is
            // not brought back by mistake.
            p.hidden = false;
            if (m_pTabMgr->KnowsTab(p.tab) && m_pTabMgr->TabVisible(p.tab) && m_pTabMgr->HideTab(p.tab))
                p.hidden = true;
        }
    } else {
        // A palette the user has already reopened by other means is visible and is left where it
        // is.
        for (PaletteEntry& p : g_palettes)
            if (p.hidden && m_pTabMgr->KnowsTab(p.tab) && !m_pTabMgr->TabVisible(p.tab))
                m_pTabMgr->ShowTab(p.tab, -1);
    }
    g_bPalettesHidden = !g_bPalettesHidden;
}

void CMainFrame::ToggleTab(UINT nTabID)
{
    if (!m_pTabMgr->KnowsTab(nTabID))
        return;
    if (m_pTabMgr->TabVisible(nTabID))
        m_pTabMgr->HideTab(nTabID);
    else
        m_pTabMgr->ShowTab(nTabID, -1);
}

void CMainFrame::ShowToolOptions(UINT nDialogID)
{
    m_pTabMgr->BringDialogToFront(TAB_TOOL_PROPERTIES, nDialogID);
}

// Null when the frame has no status bar or one of another class, so callers test the result.
CPaintStatusBar* CMainFrame::GetStatusBar() const { return dynamic_cast<CPaintStatusBar*>(GetCustomStatusBar()); }

// ---- progress

CProgressCt* CMainFrame::GetProgressController() const
{
    for (const auto& controller : m_controllers)
        if (auto* progress = dynamic_cast<CProgressCt*>(controller.get()))
            return progress;
    return nullptr;
}

// Sends the text to the controller and to the status bar, either of which may be absent. A null
// text becomes an empty string for the bar, while the controller gets the pointer as it came.
void CMainFrame::SetProgressText(const char* text)
{
    if (CProgressCt* progress = GetProgressController())
        progress->SetText(text);
    if (TUICustomStatusBar* bar = GetCustomStatusBar())
        bar->SetProgressText(text ? text : "");
}

void CMainFrame::SendProgress(WPARAM step, LPARAM total)
{
    if (CProgressCt* progress = GetProgressController())
        progress->SetProgress(int(step), int(total));
}

void CMainFrame::EndProgress()
{
    if (TUICustomStatusBar* bar = GetCustomStatusBar())
        bar->EndProgress();
    if (CProgressCt* progress = GetProgressController())
        progress->ClearShown();
}

CString CopyStringAt(const CStringArray& strings, int index)
{
    // An index out of range, negative ones included, gives an empty string, so callers need no
    // test of their own.
    return index >= 0 && index < strings.GetSize() ? strings[index] : CString();
}

// ---- placement

QRect CMainFrame::PlacementRect(const QByteArray& record, const QList<QRect>& screens, UINT* showCmd)
{
    QRect primary = screens.isEmpty() ? QRect(0, 0, 1024, 768) : screens.first();
    WINDOWPLACEMENT_REC wp;
    // The size is the only check that the record is one of ours; an empty or cut record ends here
    // with the first screen's area and a normal show state.
    if (record.size() != int(sizeof wp)) {
        if (showCmd)
            *showCmd = SW_SHOWNORMAL;
        return primary;
    }
    std::memcpy(&wp, record.constData(), sizeof wp);
    if (showCmd)
        *showCmd = wp.showCmd;
    // The stored right and bottom edges lie one past the window, while a QRect made from two
    // points includes both, hence the -1. Left 100 and right 900 give the columns 100 to 899, a
    // width of 800.
    QRect r(QPoint(wp.rcNormalPosition.left, wp.rcNormalPosition.top),
            QPoint(wp.rcNormalPosition.right - 1, wp.rcNormalPosition.bottom - 1));
    // Clamp onto the screen the window overlaps most, or the primary one.
    QRect target = primary;
    // Starting at 0 means a screen must really overlap the window to be chosen. If the monitor
    // that held the window is gone, nothing overlaps and the primary screen stays the target.
    qint64 best = 0;
    for (const QRect& s : screens) {
        const QRect common = s.intersected(r);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            target = s;
        }
    }
    // A rectangle without area cannot be shown or clamped sensibly, so the whole target screen is
    // used.
    if (r.width() <= 0 || r.height() <= 0)
        return target;
    // The size is cut before the position is clamped; otherwise the upper limit could fall below
    // the lower one, which std::clamp does not allow. On a screen 1920 wide starting at 0, a
    // window 800 wide may have its left edge at 0 to 1120.
    r.setWidth(std::min(r.width(), target.width()));
    r.setHeight(std::min(r.height(), target.height()));
    r.moveLeft(std::clamp(r.left(), target.left(), target.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), target.top(), target.bottom() + 1 - r.height()));
    return r;
}

QByteArray CMainFrame::MakePlacementRecord(const QRect& normal, UINT showCmd)
{
    WINDOWPLACEMENT_REC wp;
    // A minimised state is never stored: it is written as maximised.
    wp.showCmd = showCmd == SW_SHOWMINIMIZED ? SW_SHOWMAXIMIZED : showCmd;
    // The reverse of the -1 in PlacementRect: QRect's right and bottom are the last pixels inside,
    // the record wants one past them. A window at 100 with a width of 800 has right() 899 and is
    // stored as 900, so saving and loading do not shrink it.
    wp.rcNormalPosition = RECT{normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1};
    return QByteArray(reinterpret_cast<const char*>(&wp), sizeof wp);
}

void CMainFrame::SavePlacement()
{
    UINT show = SW_SHOWNORMAL;
    // Tested before maximised because a Qt window can carry both states at once.
    if (isMinimized())
        show = SW_SHOWMINIMIZED;
    else if (isMaximized())
        show = SW_SHOWMAXIMIZED;
    // While the window is maximised or minimised, geometry() is not the size to return to;
    // normalGeometry() is.
    const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
    const QByteArray record = MakePlacementRecord(normal, show);
    if (UserKey())
        UserKey()->WriteBinary(nullptr, Text(kIdsMainWindow), record.constData(), DWORD(record.size()));
}

bool CMainFrame::OnClose()
{
    SavePlacement();
    // Hidden before the state is saved, so that the next start does not open with the animation
    // tab showing and no animation loaded.
    m_pTabMgr->HideTab(TAB_ANIMATION);
    TUIControlBarMgr::SaveState("BarState", this, {m_pTabMgr.get()});
    // Each document window asks to save its document; one refusal keeps
    // the program open.
    for (QMdiSubWindow* sub : GetMDIClient()->subWindowList())
        if (!sub->close())
            return false;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

bool CMainFrame::event(QEvent* e)
{
    // The default places need the window on the screen.
    if (e->type() == QEvent::Show && m_bPlaceBarsOnShow)
        QTimer::singleShot(0, this, [this] {
            // The zero timer runs after the show event has been dealt with, when the MDI area has
            // its size. The flag is tested again because the bars may have been placed in the
            // meantime, and a second placing would undo any move made since.
            if (m_bPlaceBarsOnShow)
                PlaceDefaultBars();
        });
    if (e->type() == QEvent::Show)
        TUINameControls(this);
    return TUIMDIFrameWnd::event(e);
}

// ---- web-site items

CMainFrame::WebsiteItem CMainFrame::ParseWebsiteValue(const QString& name, const QString& value)
{
    WebsiteItem item;
    item.name = name;
    // The value is split at '#': field 0 is the target and field 2 the hint, while field 1 is not
    // used. "A#B#C" gives target A and hint C; "A" alone gives target A and an empty hint.
    item.target = value.section('#', 0, 0);
    item.hint = value.section('#', 2, 2);
    return item;
}

// Reads the web-site entries from the user's registry key and adds them to the Help menu. An
// item's command id is ID_WEBSITE_FIRST plus its index in m_websites, and OnMenuSelect and
// OnWebsiteCommand depend on that to find the entry again.
void CMainFrame::AddWebsiteMenuItems()
{
    CStringArray names;
    if (!UserKey() || !UserKey()->EnumValueNames(Text(kIdsWebsites), names) || !m_pHelpMenu)
        return;
    // The cap keeps the number of items, and so their ids, bounded; values beyond it are ignored.
    for (int i = 0; i < names.GetSize() && int(m_websites.size()) < kMaxWebsiteItems; ++i) {
        const CString name = CopyStringAt(names, i);
        CString value;
        UserKey()->ReadString(Text(kIdsWebsites), name, value);
        WebsiteItem item = ParseWebsiteValue(QString::fromUtf8(name.GetString()), QString::fromUtf8(value.GetString()));
        const UINT id = ID_WEBSITE_FIRST + UINT(m_websites.size());
        QAction* action = CreateCommandAction(id, item.name, m_pHelpMenu);
        const QList<QAction*> actions = m_pHelpMenu->actions();
        // Position 4 is the second of the two neighbouring separators. The first item is inserted
        // before it and pushes it to 5, where the second item goes, so the items keep their order
        // between the separators.
        const int pos = int(m_websites.size()) + 4;
        if (pos < actions.size())
            m_pHelpMenu->insertAction(actions[pos], action);
        else
            m_pHelpMenu->addAction(action);
        // Appended last, because the id and the position above are computed from the size before
        // this item counts.
        m_websites.push_back(std::move(item));
    }
}

// Shows the hint of a web-site item in pane 0 and tells the caller whether the id was one of these
// items.
bool CMainFrame::OnMenuSelect(UINT nItemID)
{
    // The difference is unsigned and wraps to a huge value for an id below the first one, so it is
    // used only after the range test that follows.
    const size_t index = nItemID - ID_WEBSITE_FIRST;
    if (nItemID < ID_WEBSITE_FIRST || index >= m_websites.size())
        return false;
    if (CPaintStatusBar* bar = GetStatusBar()) {
        bar->SetPaneText(0, m_websites[index].hint.toUtf8().constData());
        m_bMenuHintShown = true;
    }
    return true;
}

void CMainFrame::ClearMenuHint()
{
    // Without this flag, leaving an ordinary Help item would also blank pane 0 and wipe text that
    // something else had put there.
    if (!m_bMenuHintShown)
        return;
    m_bMenuHintShown = false;
    if (CPaintStatusBar* bar = GetStatusBar())
        bar->SetPaneText(0, "");
}

// Decides which registry targets may be opened: mail addresses with something after the scheme,
// and web addresses that name a host. Other schemes, such as file, are refused, as is text without
// a scheme.
bool CMainFrame::IsOpenableUrl(const QString& target)
{
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid())
        return false;
    if (scheme == "mailto")
        return !url.path().isEmpty();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Opens the target of the item. An address that is refused or fails to open gives a message box
// and false; an id without an entry gives false and no message.
bool CMainFrame::OnWebsiteCommand(UINT nID)
{
    const size_t index = nID - ID_WEBSITE_FIRST;
    if (nID < ID_WEBSITE_FIRST || index >= m_websites.size())
        return false;
    const QString& target = m_websites[index].target;
    if (IsOpenableUrl(target) && TUIHelp::ShowUrl(QUrl(target.trimmed())))
        return true;
    AfxMessageBox(CString(Text(kIdsUnablePreview)));
    return false;
}

// ---- context help

void CMainFrame::OnContextHelp()
{
    // Override cursors are stacked and OnContextHelpClick takes off just one, so starting the mode
    // twice would leave the help cursor behind.
    if (m_bContextHelp)
        return;
    m_bContextHelp = true;
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    // The click may land on any window of the program, floating bars too.
    qApp->installEventFilter(this);
}

// Walks from the clicked widget up through its parents and lets the first known container decide.
// A click on a label inside the layers page climbs to its tab bar, whose current tab gives 17. The
// result 0 means there is no topic.
UINT CMainFrame::ContextHelpFor(const QWidget* clicked) const
{
    static const std::map<UINT, UINT> tabContexts = {{TAB_TOOL_PROPERTIES, 18}, {TAB_LAYERS, 17},
                                                     {TAB_NAVIGATOR, 20},      {TAB_BRUSH_TIP, 21},
                                                     {TAB_COLOUR, 19},         {TAB_ANIMATION, 84}};
    // Up to the first frame window or bar.
    for (const QWidget* w = clicked; w; w = w->parentWidget()) {
        // Reached only when no bar or document window lay in between, so 23 stands for the frame's
        // own surface.
        if (w == this)
            return 23;
        if (qobject_cast<const QMdiSubWindow*>(w))
            return 0;
        if (auto* bar = dynamic_cast<const TUITabDlgControlBar*>(w)) {
            // The topic follows the tab in front, because one bar may carry several tabs.
            const UINT tab = bar->GetTabCtrl() ? bar->GetTabCtrl()->GetCurSelTab() : 0;
            auto it = tabContexts.find(tab);
            return it == tabContexts.end() ? 0 : it->second;
        }
        if (auto* bar = dynamic_cast<const TUIToolBar*>(w)) {
            if (bar == m_pStandardBar)
                return 14;
            return bar == m_pToolsBar ? 15 : 0;
        }
    }
    return 0;
}

bool CMainFrame::OnContextHelpClick(QWidget* clicked)
{
    if (!m_bContextHelp)
        return false;
    // The mode ends before the help is shown, whether or not a topic is found: one request serves
    // one click.
    m_bContextHelp = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (const UINT context = ContextHelpFor(clicked))
        TUIHelp::ShowContext(context);
    // True makes eventFilter swallow the click, so the control under the pointer is explained but
    // not operated.
    return true;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (m_bContextHelp && e->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* mouse = static_cast<QMouseEvent*>(e);
        // Other mouse buttons pass through and leave the mode waiting.
        if (mouse->button() == Qt::LeftButton) {
            // The widget is looked up by screen position because the watched object need not be
            // the one under the pointer; it serves as the fallback when no widget of the program
            // is there.
            QWidget* under = QApplication::widgetAt(mouse->globalPosition().toPoint());
            return OnContextHelpClick(under ? under : static_cast<QWidget*>(watched));
        }
    }
    return TUIMDIFrameWnd::eventFilter(watched, e);
}

// ---- start-up commands

void CMainFrame::OnRunUpdateCheck()
{
    const QString program = QCoreApplication::applicationDirPath() + "/Vornicle";
    const QFileInfo info(program);
    // An empty file counts as missing, and in both cases the command ends without a message.
    if (!info.exists() || info.size() == 0)
        return;
    // Started with an argument list: nothing in the path is parsed by a shell.
    QProcess::startDetached(program, {QStringLiteral("Software\\Tamsk\\Lumarbo\\6.0\\Vornicle")});
}

// Whole days since 1 January 1970 in UTC, at 86400 seconds each: 172800 seconds is day 2. The
// reminder compares such numbers, so the day changes at midnight UTC, not local time.
int CMainFrame::Today() { return int(std::time(nullptr) / 86400); }

void CMainFrame::OnOnlineResourcesReminder()
{
    CPreferences* prefs = GetPreferences();
    const int today = Today();
    // No date stored yet: the count starts today and the dialog is not shown on this first run.
    if (prefs->GetViewWebPagesLast() <= 0) {
        prefs->SetViewWebPagesLast(today);
        return;
    }
    // With a stored day of 100 and an interval of 30, the dialog is due from day 130 on, provided
    // the preference is switched on.
    if (prefs->GetViewWebPages() && today - prefs->GetViewWebPagesLast() >= prefs->GetViewWebPagesDays())
        if (const auto& runner = OnlineResourcesDialogRunner())
            runner();
}

// Returns a reference, so the function that opens the dialog can be replaced or emptied by a
// caller; the reminder tests it before calling. The static keeps one runner for the whole process.
std::function<void()>& CMainFrame::OnlineResourcesDialogRunner()
{
    static std::function<void()> runner = [] {
        CStartupWizardOnlineResourcesDialog dlg(AfxGetMainWnd(), false);
        dlg.DoModal();
    };
    return runner;
}
