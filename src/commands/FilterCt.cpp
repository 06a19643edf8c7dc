/*
 * Puts plug-in and distort filters into the menu and runs the chosen one on the current layer or
 * its mask. The menu is built late: the first update of a placeholder item calls BuildPluginMenu,
 * which lets the plug-in manager fill the Qt menu through a position-based adapter. Command IDs
 * are offsets into the manager's list or the distort name list, so a command is resolved by
 * subtraction. Both kinds meet in RunFilter, which builds the selection mask, runs the filter,
 * records undo as the result arrives and refreshes the views. A second run is refused while one is
 * going on.
 */
#include "commands/FilterCt.h"

#include <QApplication>
#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <cstring>
#include <map>
#include <memory>

#include "document/CrestollDoc.h"
#include "document/Layer.h"
#include "document/Preferences.h"
#include "document/Progress.h"
#include "document/UndoEvent.h"
#include "document/UndoEvents.h"
#include "document/UndoFactory.h"
#include "document/UpdateHints.h"
#include "effects/core/PluginFilter.h"
#include "effects/core/PluginManager.h"
#include "effects/ui/EffectRunGuard.h"
#include "platform/framework/MessageBox.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "raster/LockedLTB.h"
#include "raster/Selection.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CFilterCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CFilterCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CFilterCt>(FrameBroadcast(frame));
});

// Property holding an item's text before "&" was doubled. Its presence also marks the items made
// here, which OnUpdatePlugin uses to tell them from the placeholder.
constexpr const char* kRawText = "lumarboRawText";

// A "&" in a plug-in's name shows as itself.
QString MenuText(const CString& text)
{
    return QString::fromStdString(text.GetStdString()).replace('&', "&&");
}

// The menu over Qt's, by position; a popup keeps the text it was made with.
class QtPluginMenu : public CPluginMenu {
public:
    QtPluginMenu(QMenu* menu, TUIMDIFrameWnd* frame) : m_menu(menu), m_frame(frame) {}

    int GetItemCount() const override { return int(m_menu->actions().size()); }
    CString GetItemText(int i) const override
    {
        // value() gives null for a position outside the list, so a bad index ends in an empty text
        // here and in null or false in the methods below.
        QAction* a = m_menu->actions().value(i);
        if (!a)
            return CString();
        // Prefers the raw text, so a plug-in called "A&B" is found under that name and not as
        // "A&&B". Items made elsewhere have no such property and answer with their shown text.
        const QVariant raw = a->property(kRawText);
        return CString((raw.isValid() ? raw.toString() : a->text()).toStdString());
    }
    CPluginMenu* GetSubMenu(int i) override
    {
        QAction* a = m_menu->actions().value(i);
        return a && a->menu() ? Wrap(a->menu()) : nullptr;
    }
    bool MakePopup(int i) override
    {
        QAction* a = m_menu->actions().value(i);
        if (!a)
            return false;
        auto* popup = new QMenu(a->text(), m_menu);
        // setMenu does not take ownership; the popup is freed through its parent m_menu.
        a->setMenu(popup);
        return true;
    }
    CPluginMenu* InsertPopup(int i, const CString& text) override
    {
        auto* popup = new QMenu(MenuText(text), m_menu);
        // Null when i is at or past the end, in which case the popup is appended.
        QAction* before = m_menu->actions().value(i);
        QAction* action = before ? m_menu->insertMenu(before, popup) : m_menu->addMenu(popup);
        action->setProperty(kRawText, QString::fromStdString(text.GetStdString()));
        return Wrap(popup);
    }
    void InsertCommand(int i, UINT id, const CString& text) override
    {
        // With a frame, the frame makes the action for the ID. Without one a plain action is made
        // and the ID has to be attached by hand, or the item could not be matched to its command.
        QAction* action = m_frame ? m_frame->CreateCommandAction(id, MenuText(text), m_menu)
                                  : new QAction(MenuText(text), m_menu);
        if (!m_frame)
            TUISetCommandId(action, id);
        action->setProperty(kRawText, QString::fromStdString(text.GetStdString()));
        QAction* before = m_menu->actions().value(i);
        // insertAction appends when before is null, so an index equal to the item count adds at
        // the end.
        m_menu->insertAction(before, action);
    }

private:
    CPluginMenu* Wrap(QMenu* menu)
    {
        // One wrapper per QMenu, created on first request and owned by this object. Asking twice
        // gives the same pointer, which stays valid as long as this wrapper does; callers must not
        // delete it.
        auto& slot = m_children[menu];
        if (!slot)
            slot = std::make_unique<QtPluginMenu>(menu, m_frame);
        return slot.get();
    }

    QMenu* m_menu;
    TUIMDIFrameWnd* m_frame;
    std::map<QMenu*, std::unique_ptr<QtPluginMenu>> m_children;
};

void InstallHostServices()
{
    // Escape and the status bar's Cancel reach a run through the effect run
    // guard (RunFilter); the host asks its cancel point while it waits.
    PluginHostServices services;
    services.pickColour = [](COLORREF& colour) {
        const QColor chosen = QColorDialog::getColor(Qt::black, QApplication::activeWindow());
        // An invalid colour is how the dialog reports a cancel; the caller's colour is then left
        // as it was.
        if (!chosen.isValid())
            return false;
        colour = RGB(unsigned(chosen.red()), unsigned(chosen.green()), unsigned(chosen.blue()));
        return true;
    };
    SetPluginHostServices(std::move(services));
}

}  // namespace

// Looks through the direct items of the top-level menus for the one carrying ID_PLUGIN_FIRST and
// gives back its menu. Deeper submenus are not searched, and *placeholder is written only when the
// item is found.
QMenu* FindPluginMenuOwner(QWidget* frame, QAction** placeholder)
{
    auto* window = qobject_cast<QMainWindow*>(frame);
    if (!window)
        return nullptr;
    for (QAction* top : window->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu)
            continue;
        for (QAction* a : menu->actions())
            if (TUIGetCommandId(a) == ID_PLUGIN_FIRST) {
                if (placeholder)
                    *placeholder = a;
                return menu;
            }
    }
    return nullptr;
}

CFilterCt::CFilterCt(TUIBroadcast* pFrame)
{
    RegisterWith(pFrame);
    InstallHostServices();
    MapCommandRange(ID_PLUGIN_FIRST, ID_PLUGIN_LAST, [this](UINT nID) { OnPlugin(nID); });
    MapUpdateCommandUIRange(ID_PLUGIN_FIRST, ID_PLUGIN_LAST, [this](CCmdUI* ui) { OnUpdatePlugin(ui); });
    MapCommandRange(ID_DISTORT_FIRST, ID_DISTORT_LAST, [this](UINT nID) { OnDistort(nID); });
    MapUpdateCommandUIRange(ID_DISTORT_FIRST, ID_DISTORT_LAST, [](CCmdUI* ui) {
        CCrestollDoc* doc = GetActiveDocument();
        CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
        // The plug-in manager is not asked, so the distort commands can be used without a plug-in
        // being installed.
        ui->Enable(layer && !layer->IsTextLayer() && !CAdobePlugin::IsRunning());
    });
}

// Lists the names in the order the binding delivers them. That order is the numbering: name i
// belongs to command ID_DISTORT_FIRST + i, and OnDistort lists them again to resolve an ID, so it
// must not change between calls.
std::vector<CString> CFilterCt::DistortFilterNames()
{
    std::vector<CString> names;
    const DistortFilterBinding& b = GetDistortFilterBinding();
    if (!b.getFirst || !b.getNext)
        return names;
    CString name;
    int id = 0;
    b.getFirst(&name, &id);
    // An empty name ends the list. The size is tested before adding, so "<=" admits as many names
    // as there are IDs: for IDs 10 to 12 the sizes 0, 1 and 2 pass, giving three names.
    while (!name.IsEmpty() && names.size() <= size_t(ID_DISTORT_LAST - ID_DISTORT_FIRST)) {
        names.push_back(name);
        b.getNext(&name, &id);
    }
    return names;
}

void CFilterCt::OnDistort(UINT nID)
{
    const std::vector<CString> names = DistortFilterNames();
    const size_t index = nID - ID_DISTORT_FIRST;
    if (index >= names.size())
        return;
    CPluginFilter filter;
    filter.SetName(names[index]);
    RunFilter(filter, names[index].GetString());
}

// Answers true only when this call turned the placeholder into a submenu. A placeholder that
// already has one gives false, which prevents building the menu twice.
bool CFilterCt::BuildPluginMenu()
{
    CPluginManager* manager = GetPluginManager();
    auto* frame = dynamic_cast<TUIMDIFrameWnd*>(GetMainFrame());
    QAction* placeholder = nullptr;
    QMenu* image = FindPluginMenuOwner(frame, &placeholder);
    const std::vector<CString> distort = DistortFilterNames();
    const bool plugins = manager && manager->GetPluginCount() > 0;
    if (!image || !placeholder || placeholder->menu() || (!plugins && distort.empty()))
        return false;
    QtPluginMenu menu(image, frame);
    const int position = int(image->actions().indexOf(placeholder));
    // Starts numbering at ID_PLUGIN_FIRST, the base OnPlugin subtracts again.
    if (plugins)
        manager->BuildMenu(menu, position, ID_PLUGIN_FIRST);
    if (!distort.empty()) {
        // The distort filters have no category of their own: they sit
        // under the name of their dialog, after the plug-in categories.
        if (!placeholder->menu())
            menu.MakePopup(position);
        CPluginMenu* popup = menu.GetSubMenu(position);
        // Inserting at the item count puts the submenu at the end.
        CPluginMenu* sub = popup ? popup->InsertPopup(popup->GetItemCount(), CString("Distort")) : nullptr;
        for (size_t i = 0; sub && i < distort.size(); ++i)
            sub->InsertCommand(int(i), UINT(ID_DISTORT_FIRST + i), distort[i]);
    }
    if (!placeholder->menu())
        return false;
    // A greyed item would not open its submenu.
    placeholder->setEnabled(true);
    frame->HookMenu(image);
    return true;
}

void CFilterCt::OnUpdatePlugin(CCmdUI* pCmdUI)
{
    CPluginManager* manager = GetPluginManager();
    // Recognises the placeholder that has not been built yet. The first plug-in command has the
    // same ID, so the missing raw text is what tells the two apart; without that test its updates
    // would try to build the menu again.
    if (pCmdUI->m_nID == ID_PLUGIN_FIRST && pCmdUI->m_pAction && !pCmdUI->m_pAction->menu() &&
        pCmdUI->m_pAction->property(kRawText).isNull() && BuildPluginMenu())
        return;
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    bool on = manager && manager->GetCategoryCount() > 2 && layer && !layer->IsTextLayer() &&
              !CAdobePlugin::IsRunning();
    if (on) {
        CAdobePlugin* entry = manager->GetPlugin(int(pCmdUI->m_nID - ID_PLUGIN_FIRST));
        // The plug-in must support what RunFilter is going to hand it: greyscale for a mask, RGB
        // for the image.
        on = entry && (doc->IsEditingMask() ? manager->PluginSupportsGreyscale(entry)
                                            : manager->PluginSupportsRGB(entry));
    }
    // The menu shows a plug-in the user may choose next: the host program
    // readies its memory for this layer meanwhile.
    if (on) {
        // Takes the same bitmap and the same channel count, 1 for a mask and 3 for an image, as
        // RunFilter will use. The layer cannot be null here, since on would be false.
        const LockedLTB* bitmap = doc->IsEditingMask() ? layer->GetMask() : layer->GetImage();
        if (bitmap)
            CAdobePlugin::PrepareRun(bitmap->GetWidth(), bitmap->GetHeight(), doc->IsEditingMask() ? 1 : 3);
    }
    pCmdUI->Enable(on);
}

void CFilterCt::OnPlugin(UINT nID)
{
    CPluginManager* manager = GetPluginManager();
    CAdobePlugin* entry = manager ? manager->GetPlugin(int(nID - ID_PLUGIN_FIRST)) : nullptr;
    if (!entry)
        return;
    CPluginFilter filter(entry);
    RunFilter(filter);
}

// Fills mask in layer coordinates, with 0 for selected pixels and 0xFF for the rest, and sets rect
// to the selection's bounds cut to the layer. It returns false without a usable selection; mask is
// then empty, rect is untouched and the filter covers the whole bitmap.
bool CFilterCt::BuildSelectionMask(const CCrestollDoc* doc, CPoint origin, int width, int height,
                                   std::vector<BYTE>& mask, CRect& rect)
{
    mask.clear();
    const CSelection* selection = doc ? const_cast<CCrestollDoc*>(doc)->GetSelection() : nullptr;
    if (!selection || selection->IsEmpty() || width <= 0 || height <= 0)
        return false;
    CRect bounds = selection->GetBoundsRect();
    // Moves the bounds from document to layer coordinates. With the layer at (10,5), bounds of
    // (0,0)-(30,20) become (-10,-5)-(20,15) and are cut below to (0,0)-(20,15); layer pixel (0,0)
    // is then tested as document point (10,5).
    bounds.OffsetRect(-origin.x, -origin.y);
    rect = CRect(std::max(0L, long(bounds.left)), std::max(0L, long(bounds.top)),
                 std::min(long(width), long(bounds.right)), std::min(long(height), long(bounds.bottom)));
    // Both factors are widened before multiplying, so a large layer does not overflow int.
    mask.assign(size_t(width) * size_t(height), 0xFF);
    for (int y = std::max(0, int(rect.top)); y < rect.bottom; ++y)
        for (int x = std::max(0, int(rect.left)); x < rect.right; ++x)
            if (selection->Contains(x + origin.x, y + origin.y))
                mask[size_t(y) * size_t(width) + size_t(x)] = 0;
    return true;
}

// Returns 0 on success and otherwise the code from Apply. A result of 1 given before the run means
// nothing was started: there is no layer, no bitmap, or another run is active.
int CFilterCt::RunFilter(CPluginFilter& filter, const char* stepName)
{
    CCrestollDoc* doc = GetActiveDocument();
    CLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
    // A run started from inside another (through its event processing)
    // would share the host's state.
    if (!layer || CAdobePlugin::IsRunning())
        return 1;
    const bool editingMask = doc->IsEditingMask();
    LockedLTB* bitmap = editingMask ? layer->GetMask() : layer->GetImage();
    if (!bitmap)
        return 1;
    // Override cursors need a GUI application, so a plain QCoreApplication skips this. The restore
    // at the end makes the same test to keep the pair balanced.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    CRect rect(0, 0, 0, 0);
    const bool masked = BuildSelectionMask(doc, layer->GetPosition(), bitmap->GetWidth(), bitmap->GetHeight(),
                                           m_mask, rect);
    // The filter gets a bare pointer into m_mask, so the vector must not change until Apply has
    // returned. Null means there is no selection to respect.
    filter.SetMask(masked ? m_mask.data() : nullptr);
    filter.SetFilterRect(masked ? rect : CRect(0, 0, 0, 0));
    filter.SetImageMode(editingMask ? 1 : 3);
    filter.SetBackgroundColour(GetPreferences()->GetBackColour());

    // From here on there is no early return, because the undo group, the progress display and the
    // cursor are closed at the end for success and failure alike.
    doc->BeginUndoGroup();
    doc->UpdateAllViewsAndItems(kHintOutlineChanging);
    std::unique_ptr<CUndoEvent> event = GetUndoFactory().CreateUndoEvent(doc, kUndoDiff);
    // Null if the factory made another kind of event; the uses below test for that, and the filter
    // then runs without an undo record. The pointer does not own the event.
    auto* diff = dynamic_cast<CUndoDiff*>(event.get());
    SetProgressText("Applying Filter, press ESC to abort");

    // The layer stays as it was until the result comes back, so it is
    // recorded then: the image takes the result and keeps its difference in
    // one pass, with no copy of the layer made beforehand.
    const auto commit = [&](LockedBitmap* surface, const BITMAPINFOHEADER* dib) {
        // The pixels are taken to follow the header directly.
        const uint8_t* result = reinterpret_cast<const uint8_t*>(dib) + sizeof(BITMAPINFOHEADER);
        const uint8_t* base = surface->surface.pixels;
        // The one-pass way is for a plain image without effects. Each chunk's offset from the
        // start of the surface picks the same offset in the result: a chunk at base + 4096 is
        // copied from result + 4096, so both must have the same row layout.
        if (diff && !editingMask && layer->GetEffectCount() == 0 &&
            diff->RecordPointwise(layer, [result, base](uint8_t* pixels, size_t bytes) {
                std::memcpy(pixels, result + (pixels - base), bytes);
            }))
            return;
        // Reached for masks, for layers with effects, or when RecordPointwise declined. The old
        // state must be recorded before CopyFromDib overwrites it.
        if (diff)
            diff->RecordBefore(layer);
        CPluginFilter::CopyFromDib(surface, dib);
    };
    int result;
    {
        // The guard covers just the run, so the status bar's Cancel is not tied to the steps after
        // it.
        CEffectRunGuard guard(CEffectRunGuard::kStatusBarCancel);
        result = filter.Apply(bitmap, commit);
    }
    if (result != 0) {
        // A plug-in is named by its module path; a distort filter has no entry and is named by its
        // filter name.
        Report(result, masked, filter.GetEntry() ? filter.GetEntry()->GetPath() : filter.GetName());
    } else {
        // Effects are drawn again first, so that RecordAfter sees the finished layer.
        if (layer->GetEffectCount() > 0)
            layer->RenderEffects();
        if (diff) {
            diff->RecordAfter(layer);
            // Hands the event over to the document. After a failed run this is not reached, and
            // the event is discarded when the function ends.
            doc->AddUndoRecord(std::move(event), stepName);
        }
        doc->UpdateAllViewsAndItems(kHintPixels);
        CDocumentLayer hint(layer->GetId());
        doc->UpdateAllViewsAndItems(kHintOperationDone, &hint);
    }
    EndProgress();
    doc->EndUndoGroup();
    m_mask.clear();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    return result;
}

void CFilterCt::Report(int result, bool masked, const CString& module) const
{
    // Successful and positive results need no message, and neither do the two cancel codes, since
    // the user already knows.
    if (result >= 0 || result == kPluginUserCancelled || result == kPluginCancelled)
        return;
    const std::string name = module.GetStdString();
    // Known codes get a text of their own and any other is shown by its number. Whether a
    // selection was in force changes just the wording for kPluginCannotProcess.
    if (result == kPluginBadMode)
        AfxMessageBox(CString("Plugin filter does not support this image mode"));
    else if (result == kPluginCannotProcess)
        AfxMessageBox(CString(masked ? "Plugin filter cannot process the selection"
                                     : "Plugin filter cannot process the image"));
    else if (result == kPluginModuleCrashed)
        AfxMessageBox(CString(("The plug-in module " + name + " stopped unexpectedly. The picture was not changed.")
                                  .c_str()),
                      MB_OK | MB_ICONWARNING);
    else if (result == kPluginModuleHung)
        AfxMessageBox(CString(("The plug-in module " + name +
                               " did not stop when it was cancelled and was ended. The picture was not changed.")
                                  .c_str()),
                      MB_OK | MB_ICONWARNING);
    else if (result == kPluginModuleOutOfMemory)
        AfxMessageBox(CString(("The plug-in module " + name +
                               " asked for more memory than the \"Picture memory limit\" allows and was ended. The "
                               "picture was not changed.")
                                  .c_str()),
                      MB_OK | MB_ICONWARNING);
    else if (result == kPluginHostUnavailable)
        AfxMessageBox(CString(("The plug-in module " + name +
                               " could not be run: the plug-in host program lumarbo-plugin-host is missing.")
                                  .c_str()),
                      MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(CString(("Plugin filter failed: " + std::to_string(result)).c_str()));
}
