/*
 * Routes the Brush Tip tab's gallery clicks and menu commands to handlers that keep the shared
 * brush table and the gallery in step. The constructor sets up every mapping; a right click runs
 * the menu, and the chosen id goes back through the tab as an ordinary command, which is handled
 * only when the tab is the sender. Handlers that make a tip give it to the table, its owner,
 * before the gallery gets a cell for the same tip. Idle updates run the other way, from the
 * current brush tool's stamper to the gallery's selection.
 */
#include "tools/BrushTabCt.h"

#include <QAction>
#include <QMenu>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "raster/BrushTip.h"
#include "raster/LayerEffectKernels.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "raster/Stamper.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/BrushGallery.h"
#include "tools/BrushMt.h"
#include "tools/BrushOptionsDlg.h"
#include "tools/BrushTable.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CBrushTabCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CBrushTabCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CBrushTabCt>(FrameDialog(frame, CBrushTabCt::IDD_BRUSH_TAB));
});

// One runner serves every controller, held in a function-local static; while it is empty, RunMenu
// shows the real menu.
CBrushTabCt::MenuRunner& Runner()
{
    static CBrushTabCt::MenuRunner runner;
    return runner;
}

QAction* RunMenu(QMenu& menu, QPoint screen)
{
    if (Runner())
        return Runner()(menu, screen);
    return menu.exec(screen);
}

bool HasSelection(CCrestollDoc* doc)
{
    return doc && doc->GetSelection() && !doc->GetSelection()->IsEmpty();
}

}  // namespace

CBrushTabCt::CBrushTabCt(TUIDialog* pBrushTab) : m_pTab(pBrushTab), m_pMenu(std::make_unique<QMenu>())
{
    RegisterWith(pBrushTab);
    const struct {
        UINT id;
        const char* text;
    } items[] = {{ID_NEW_BRUSH, "New Brush..."},
                 {ID_BRUSH_OPTIONS, "Brush Options..."},
                 {ID_DELETE_BRUSH, "Delete"},
                 {ID_DEFINE_BRUSH, "Define"}};
    for (const auto& item : items) {
        QAction* action = m_pMenu->addAction(QString::fromUtf8(item.text));
        // The id kept on the action is what FindAction searches by and what OnGalleryRightClick
        // sends to the tab; the text plays no part in either.
        TUISetCommandId(action, item.id);
    }

    MapControlNotify(IDC_GALLERY, BGN_RCLICK_CELL, [this] {
        if (FromTab())
            OnGalleryRightClick(true);
    });
    MapControlNotify(IDC_GALLERY, BGN_RCLICK_EMPTY, [this] {
        if (FromTab())
            OnGalleryRightClick(false);
    });
    // The menu's ids may mean other things elsewhere: only the tab's count.
    const struct {
        UINT id;
        void (CBrushTabCt::*handler)();
    } commands[] = {{ID_NEW_BRUSH, &CBrushTabCt::OnNewBrush},
                    {ID_BRUSH_OPTIONS, &CBrushTabCt::OnBrushOptions},
                    {ID_DELETE_BRUSH, &CBrushTabCt::OnDeleteBrush},
                    {ID_DEFINE_BRUSH, &CBrushTabCt::OnDefineBrush}};
    for (const auto& command : commands)
        MapCommandEx(command.id, [this, handler = command.handler](UINT) {
            // FALSE reports the command as not handled, so the same number sent by something other
            // than the tab is not swallowed here.
            if (!FromTab())
                return FALSE;
            (this->*handler)();
            return TRUE;
        });
    MapUpdateCommandUI(IDC_GALLERY, [this](CCmdUI* ui) {
        if (FromTab())
            OnUpdateGallery(ui);
        else
            ui->ContinueRouting();
    });
}

// Defined here because the header only forward-declares QMenu, and the unique_ptr needs the
// complete type to delete it.
CBrushTabCt::~CBrushTabCt() = default;

CBrushTabCt::MenuRunner CBrushTabCt::SetMenuRunner(MenuRunner runner)
{
    MenuRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

bool CBrushTabCt::FromTab() const
{
    // The QPointer turns null once the dialog is destroyed, so a later message fails this test.
    // The cast compares both sides as the same base class pointer.
    return m_pTab && GetSender() == static_cast<TUIBroadcast*>(m_pTab.data());
}

CBrushGallery* CBrushTabCt::GetGallery() const
{
    return m_pTab ? dynamic_cast<CBrushGallery*>(m_pTab->GetDlgItem(IDC_GALLERY)) : nullptr;
}

// Gives null for an id that is not in the menu. OnGalleryRightClick calls straight through the
// result for Brush Options and Define, so both entries must stay in the constructor's list.
QAction* CBrushTabCt::FindAction(UINT nID) const
{
    for (QAction* action : m_pMenu->actions())
        if (TUIGetCommandId(action) == nID)
            return action;
    return nullptr;
}

void CBrushTabCt::OnGalleryRightClick(bool onCell)
{
    CBrushGallery* gallery = GetGallery();
    if (!gallery || !m_pTab)
        return;
    FindAction(ID_BRUSH_OPTIONS)->setEnabled(onCell);
    FindAction(ID_DEFINE_BRUSH)->setEnabled(HasSelection(GetActiveDocument()));
    // The menu runs its own event loop, during which the tab can go away; this is why m_pTab is
    // tested again before the command is sent.
    QAction* chosen = RunMenu(*m_pMenu, gallery->GetLastClickPos());
    // The choice goes to the tab, as its own command.
    if (chosen && chosen->isEnabled() && m_pTab)
        m_pTab->OnCmdMsg(TUIGetCommandId(chosen), CN_COMMAND, nullptr, nullptr);
}

void CBrushTabCt::OnNewBrush()
{
    CBrushGallery* gallery = GetGallery();
    if (!gallery)
        return;
    // The dialog starts from the selected tip's values. The cast below yields null when that tip
    // is not a round one.
    CBrushOptionsDlg dialog(m_pTab ? m_pTab->window() : nullptr);
    if (CBrushGalleryCell* cell = gallery->GetCell(gallery->GetSelection()))
        dialog.SetFromTip(dynamic_cast<WinRXRoundBrushTip*>(cell->GetTip()));
    if (RunBrushDialog(dialog) != IDOK)
        return;
    auto* tip = new WinRXRoundBrushTip(dialog.m_nSize, dialog.m_nHardness, dialog.m_nSpacing);
    tip->SetAngle(dialog.m_nAngle);
    tip->SetRoundness(dialog.m_nRoundness);
    GetBrushTable()->Add(tip);
    const int index = gallery->AddCell(std::make_unique<CBrushGalleryCell>(tip, kCellSize, kCellSize));
    // Chosen as a click would: the brush tool takes the new tip.
    gallery->SelectCell(index, true);
}

void CBrushTabCt::OnBrushOptions()
{
    CBrushGallery* gallery = GetGallery();
    if (CBrushGalleryCell* cell = gallery ? gallery->GetCell(gallery->GetSelection()) : nullptr)
        cell->CustomiseTip();
}

void CBrushTabCt::OnDeleteBrush()
{
    CBrushGallery* gallery = GetGallery();
    if (!gallery || gallery->GetCount() <= 1)
        return;
    const int index = gallery->GetSelection();
    CBrushGalleryCell* cell = gallery->GetCell(index);
    if (!cell)
        return;
    // The tip is looked up by pointer, and the cell's own index stands in when the table does not
    // hold that tip. The table goes first, so a refusal there leaves the gallery untouched.
    BrushTable* table = GetBrushTable();
    int tableIndex = table->Find(cell->GetTip());
    if (tableIndex < 0)
        tableIndex = index;
    // The table refuses to lose its last tip; the gallery follows it.
    if (!table->RemoveTip(tableIndex))
        return;
    gallery->RemoveCell(index);
    // Shown only: a tool painting with the removed tip keeps it until the
    // user picks another.
    gallery->SelectCell(0, false);
}

void CBrushTabCt::OnDefineBrush()
{
    CCrestollDoc* doc = GetActiveDocument();
    if (!HasSelection(doc))
        return;
    const CRect bounds = doc->GetSelection()->GetBoundsRect();
    // A side of exactly 1000 passes, while 1001 x 10 is refused with the message. From here on
    // only the bounding rectangle counts, not the shape of the selection.
    if (bounds.Width() > kMaxDefineSize || bounds.Height() > kMaxDefineSize) {
        AfxMessageBox(CString("Unable to create brush because the selected area is larger than 1000 x 1000 pixels."),
                      MB_OK);
        return;
    }
    if (bounds.Width() <= 0 || bounds.Height() <= 0)
        return;
    auto layer = std::make_unique<CLayer>();
    if (!layer->CreateBitmap(bounds.Width(), bounds.Height(), false))
        return;
    // Lines the temporary layer up with the selection: with bounds starting at (40, 25), its pixel
    // (0, 0) stands for picture pixel (40, 25).
    layer->SetPosition(bounds.TopLeft());
    doc->CompositeVisibleInto(layer.get());

    auto mask = std::make_unique<RasterSurface>();
    if (!CreateSurface(mask.get(), 8, 1, bounds.Width(), bounds.Height()) || !mask->pixels)
        return;
    // Dark pixels paint, white ones do not.
    ConvertToGreyRamp(mask.get(), &layer->GetImage()->surface, 255, 0);
    layer.reset();
    // The tip takes the mask over here; until this point the unique_ptr frees it on an early
    // return.
    auto* tip = new WinRXBitmapBrushTip(mask.release(), kDefinedSpacing, true);
    GetBrushTable()->Add(tip);
    if (CBrushGallery* gallery = GetGallery()) {
        const CSize cell = gallery->GetCellSize();
        gallery->AddCell(std::make_unique<CBrushGalleryCell>(tip, cell.cx, cell.cy));
    }
}

void CBrushTabCt::OnUpdateGallery(CCmdUI* pCmdUI)
{
    auto* gallery = dynamic_cast<CBrushGallery*>(pCmdUI ? pCmdUI->m_pOther : nullptr);
    if (!gallery)
        gallery = GetGallery();
    auto* brush = dynamic_cast<CBrushMt*>(GetToolManager()->GetCurrentTool());
    if (!gallery || !brush)
        return;
    BrushStamper* stamper = brush->GetStamper();
    // The table index is used directly as a gallery index, so both must keep the same order. With
    // no stamper, or a tip already removed from the table, the result is -1.
    const int index = GetBrushTable()->Find(stamper ? stamper->tip : nullptr);
    if (gallery->GetSelection() != index)
        gallery->SelectCell(index, false);
}
