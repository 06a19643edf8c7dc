/*
 * Keeps the colour tab, the preferences and the tool-bar button in step. Colours flow from the tab
 * into the preferences, and the button's update handler reads them there and repaints its icon
 * when they differ from the last ones drawn. A swap takes the same path when the tab exists and
 * otherwise writes the preferences itself. The mode menu runs the other way: the chosen command is
 * sent back to the tab.
 */
#include "commands/ColourCt.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>

#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIFlatButton.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "platform/ui/TUITabDlgControlBarMgr.h"
#include "shell/ColourPropertiesDlg.h"
#include "shell/FrameIds.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CColourCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CColourCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    // The cast gives null for a missing dialog or one of another class. The controller is still
    // made, and swapping then works on the preferences alone.
    auto* tab = dynamic_cast<CColourPropertiesDlg*>(FrameDialog(frame, CColourPropertiesDlg::IDD));
    return std::make_unique<CColourCt>(tab, frame);
});

}  // namespace

CColourCt::CColourCt(CColourPropertiesDlg* pColourTab, CMainFrame* pFrame)
    : m_pTab(pColourTab), m_pFrame(FrameWindow(pFrame))
{
    RegisterWith(FrameBroadcast(pFrame));
    RegisterWith(pColourTab);
    // Both ids are also tab and command numbers elsewhere: only the tab's
    // own reports are taken.
    MapCommandEx(ID_COLOUR_CHANGED, [this](UINT) {
        if (!m_pTab || GetSender() != m_pTab.data())
            return FALSE;
        OnColourChanged();
        return TRUE;
    });
    MapCommandEx(ID_SET_COLOUR_MODE, [this](UINT) {
        if (!m_pTab || GetSender() != m_pTab.data())
            return FALSE;
        OnSetColourMode();
        return TRUE;
    });
    MapCommand(ID_TOOL_COLOURS, [this] { OnShowColourTab(); });
    MapUpdateCommandUI(ID_TOOL_COLOURS, [this](CCmdUI* ui) { OnUpdateColours(ui); });
    MapCommand(ID_TOOL_SWAP, [this] { OnSwapColours(); });
    MapUpdateCommandUI(ID_TOOL_SWAP, [](CCmdUI* ui) { ui->Enable(TRUE); });
}

CColourCt::~CColourCt()
{
    // The menu is a child of the tab, which can outlive this controller. Once the menu is
    // destroyed the QPointer reads null, so nothing is deleted twice.
    if (m_pMenu)
        delete m_pMenu.data();
}

void CColourCt::OnColourChanged()
{
    CPreferences* prefs = GetPreferences();
    prefs->SetForeColour(m_pTab->GetForeColour());
    prefs->SetBackColour(m_pTab->GetBackColour());
}

std::unique_ptr<QMenu> CColourCt::CreateModeMenu() const
{
    auto menu = std::make_unique<QMenu>();
    CCrestollDoc* doc = GetActiveDocument();
    const bool mask = doc && doc->IsEditingMask();
    const struct {
        UINT id;
        const char* text;
    } items[] = {{ID_COLOUR_RGB, "RGB"},
                 {ID_COLOUR_CMYK, "CMYK"},
                 {ID_COLOUR_HSL, "HSL"},
                 {ID_COLOUR_GRAYSCALE, "Grayscale"}};
    for (const auto& item : items) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        TUISetCommandId(action, item.id);
        action->setEnabled(!mask || item.id == ID_COLOUR_GRAYSCALE);
        if (m_pTab) {
            action->setCheckable(true);
            // A mode is the id's distance from ID_COLOUR_RGB, so RGB is mode 0. The other ids must
            // keep the offsets that match GetMode.
            action->setChecked(int(item.id - ID_COLOUR_RGB) == m_pTab->GetMode());
        }
    }
    return menu;
}

void CColourCt::OnSetColourMode()
{
    if (m_pMenu)
        delete m_pMenu.data();
    QMenu* menu = CreateModeMenu().release();
    // Setting a parent without flags would turn the pop-up into an ordinary child widget, so its
    // own flags are passed again.
    menu->setParent(m_pTab, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_pMenu = menu;
    QPointer<CColourPropertiesDlg> tab = m_pTab;
    // The lambda holds the tab, not this controller, and the connection ends with the menu.
    QObject::connect(menu, &QMenu::triggered, menu, [tab](QAction* action) {
        if (tab)
            tab->OnCmdMsg(TUIGetCommandId(action), CN_COMMAND, nullptr, nullptr);
    });
    // Right-aligned under the button's bottom-right corner.
    QWidget* button = m_pTab->GetModeButton();
    QPoint at = button ? button->mapToGlobal(QPoint(button->width(), button->height()))
                       : m_pTab->mapToGlobal(QPoint(0, 0));
    // The menu is not laid out yet, so its size hint stands for its width: a corner at x = 500 and
    // a hint of 120 put the left edge at 380.
    at.rx() -= menu->sizeHint().width();
    menu->popup(at);
}

QPixmap CColourCt::PaintColours(COLORREF fore, COLORREF back, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // For side 16 each square is 10 pixels: the back one covers 6 to 15, the front one 0 to 9.
    // drawRect gets one less because the one-pixel pen adds a pixel.
    const int square = side * 2 / 3;
    const auto colour = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    painter.setPen(Qt::black);
    painter.setBrush(colour(back));
    painter.drawRect(side - square, side - square, square - 1, square - 1);
    painter.setBrush(colour(fore));
    painter.drawRect(0, 0, square - 1, square - 1);
    return pixmap;
}

void CColourCt::OnShowColourTab()
{
    if (TUITabDlgControlBarMgr* tabs = FrameTabs(AsMainFrame(m_pFrame.data())))
        tabs->ShowTab(CFrameIds::TAB_COLOUR);
}

void CColourCt::OnSwapColours()
{
    if (m_pTab) {
        // The tab announces the swap, which puts both into the preferences.
        m_pTab->SwapColours();
        return;
    }
    CPreferences* prefs = GetPreferences();
    const COLORREF fore = prefs->GetForeColour();
    prefs->SetForeColour(prefs->GetBackColour());
    prefs->SetBackColour(fore);
}

void CColourCt::OnUpdateColours(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    QAction* action = pCmdUI->m_pAction;
    // The menus carry no picture; the bar's button is redrawn only on change.
    if (!action || pCmdUI->m_pMenu)
        return;
    const CPreferences* prefs = GetPreferences();
    // Only the three colour bytes are compared. The result is never negative, so the initial -1
    // forces the first drawing.
    const COLORREF fore = prefs->GetForeColour() & 0xFFFFFF;
    const COLORREF back = prefs->GetBackColour() & 0xFFFFFF;
    if (m_nShownFore == fore && m_nShownBack == back)
        return;
    m_nShownFore = fore;
    m_nShownBack = back;
    action->setIcon(QIcon(PaintColours(fore, back, 16)));
}
