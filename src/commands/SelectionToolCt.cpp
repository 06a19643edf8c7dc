/*
 * Links the option bars and flyouts of the Lasso, the Magic Wand and the shape selection with
 * their tools. A change in a bar's control goes to the tool, numbers being limited to its range
 * first, and the command updates bring the tool's value back to the bar where the two differ.
 * Flyout commands set a shape and then make the tool current. The handlers look the tool up at
 * each call and act only when the sender is their own bar or a flyout, so a missing tool or a
 * foreign sender has no effect.
 */
#include "commands/SelectionToolCt.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <memory>

#include "Libraries/General/RegistryKey.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/FlexShapeMt.h"
#include "tools/LassoMt.h"
#include "tools/MagicWandMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CLassoCt, CBaseCt)
IMPLEMENT_DYNAMIC(CMagicWandCt, CBaseCt)
IMPLEMENT_DYNAMIC(CSelShapeCt, CBaseCt)

namespace {

const char kWandSection[] = "Preferences\\MagicWand";

const ControllerRegistration kLasso("CLassoCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CLassoCt>(FrameDialog(frame, CLassoCt::IDD_OPTIONS),
                                      FrameFlyout(frame, ID_TOOL_LASSO));
});
const ControllerRegistration kWand("CMagicWandCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CMagicWandCt>(FrameDialog(frame, CMagicWandCt::IDD_OPTIONS));
});
const ControllerRegistration kShape("CSelShapeCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CSelShapeCt>(FrameDialog(frame, CSelShapeCt::IDD_OPTIONS),
                                         FrameFlyout(frame, ID_TOOL_FLEX_SHAPE));
});

template <class Tool>
Tool* FindTool(int id)
{
    // The cast yields null for a missing tool as well as for one of another class; callers test
    // for that.
    return dynamic_cast<Tool*>(GetToolManager()->GetTool(id));
}

// The bar's edit as the number it shows (0 for no number, as the bar's own
// reading gives).
int ShownNumber(TUIDialog* bar, UINT id, bool* isNumber = nullptr)
{
    int value = 0;
    const bool ok = ParseSaturatingInt(bar->GetDlgItemText(int(id)), value);
    if (isNumber)
        *isNumber = ok;
    return ok ? value : 0;
}

void ShowNumber(TUIDialog* bar, UINT id, int value)
{
    // Not under the typist: the text is put right once the box loses focus.
    if (QWidget* edit = bar->GetDlgItem(int(id)); edit && edit->hasFocus())
        return;
    bar->SetDlgItemText(int(id), CString(std::to_string(value).c_str()));
}

// The shared feather and anti-alias handlers of the Lasso and the shape
// selection, for a tool with Get/SetFeather and Get/SetAntiAlias.
template <class Tool>
void MapFeatherAndAntiAlias(CBaseCt* ct, TUIDialog* const* bar, int toolId, UINT featherId, UINT antiAliasId)
{
    // The bar argument points at the controller's member, not at a copy, so the handlers see its
    // current value and must not outlive the controller.
    auto fromBar = [ct, bar] { return *bar && ct->GetSender() == static_cast<TUIBroadcast*>(*bar); };
    ct->MapControlNotify(featherId, EN_CHANGE, [=] {
        Tool* tool = FindTool<Tool>(toolId);
        int value = 0;
        // An empty or half-typed box, such as a lone minus, is no number and leaves the feather as
        // it was.
        if (!tool || !fromBar() || !ParseSaturatingInt((*bar)->GetDlgItemText(int(featherId)), value))
            return;
        tool->SetFeather(std::clamp(value, 0, Tool::kMaxFeather));
    });
    ct->MapUpdateCommandUI(featherId, [=](CCmdUI*) {
        Tool* tool = FindTool<Tool>(toolId);
        // A box without a number reads as 0 here, so an emptied box is refilled only if the tool's
        // feather is not 0.
        if (tool && fromBar() && ShownNumber(*bar, featherId) != tool->GetFeather())
            ShowNumber(*bar, featherId, tool->GetFeather());
    });
    ct->MapControlNotify(antiAliasId, BN_CLICKED, [=] {
        if (Tool* tool = FindTool<Tool>(toolId); tool && fromBar())
            tool->SetAntiAlias((*bar)->IsDlgButtonChecked(int(antiAliasId)) ? TRUE : FALSE);
    });
    ct->MapUpdateCommandUI(antiAliasId, [=](CCmdUI* ui) {
        Tool* tool = FindTool<Tool>(toolId);
        // Both sides are reduced to true or false first, since a checked state and a BOOL may be
        // different non-zero numbers.
        if (tool && fromBar() && ((*bar)->IsDlgButtonChecked(int(antiAliasId)) != 0) != (tool->GetAntiAlias() != 0))
            ui->SetCheck(tool->GetAntiAlias() ? 1 : 0);
    });
}

// The tool becomes current through the frame, as its button would do.
void SelectToolThroughFrame(int toolId)
{
    if (TUIMDIFrameWnd* frame = CBaseCt::GetMainFrame())
        frame->SendCommand(UINT(toolId));
}

// Any flyout will do; the sender is not compared with the controller's own m_pFlyout.
bool FromFlyout(const CBaseCt* ct)
{
    return dynamic_cast<TUIButtonFlyout*>(ct->GetSender()) != nullptr;
}

}  // namespace

// Reads an optional sign and decimal digits after trimming, and returns false without touching
// value for empty text, a lone sign or any other character. Numbers too large saturate:
// 99999999999 gives INT_MAX.
bool ParseSaturatingInt(const CString& text, int& value)
{
    const QString s = QString::fromUtf8(text.GetString()).trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i >= s.size())
        return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (!s[i].isDigit() || s[i].digitValue() < 0)
            return false;
        // The cap of INT_MAX + 1 keeps v times 10 far inside long long however many digits follow,
        // and is still high enough for -2147483648 to come out exactly.
        v = std::min<long long>(v * 10 + s[i].digitValue(), 1LL + INT_MAX);
    }
    v = negative ? -v : v;
    value = int(std::clamp<long long>(v, INT_MIN, INT_MAX));
    return true;
}

CLassoCt::CLassoCt(TUIDialog* pOptionBar, TUIButtonFlyout* pFlyout) : m_pOptionBar(pOptionBar), m_pFlyout(pFlyout)
{
    RegisterWith(pOptionBar);
    RegisterWith(pFlyout);
    MapFeatherAndAntiAlias<CLassoMt>(this, &m_pOptionBar, ID_TOOL_LASSO, IDC_FEATHER, IDC_ANTIALIAS);
    const std::pair<UINT, int> shapes[] = {{ID_SHAPE_RECTANGLE, CLassoMt::SHAPE_RECTANGLE},
                                           {ID_SHAPE_ELLIPSE, CLassoMt::SHAPE_ELLIPSE},
                                           {ID_SHAPE_FREEHAND, CLassoMt::SHAPE_FREEHAND},
                                           {ID_SHAPE_POLYGON, CLassoMt::SHAPE_POLYGON}};
    for (auto [id, shape] : shapes) {
        // Before C++20 a lambda cannot capture a structured binding, hence the plain copy.
        const int s = shape;
        MapCommand(id, [this, s] {
            CLassoMt* tool = FindTool<CLassoMt>(ID_TOOL_LASSO);
            if (!tool || !FromFlyout(this))
                return;
            // The shape goes in first, so the tool already has it when the frame makes it current.
            tool->SetShape(s);
            SelectToolThroughFrame(ID_TOOL_LASSO);
        });
    }
}

CMagicWandCt::CMagicWandCt(TUIDialog* pOptionBar) : m_pOptionBar(pOptionBar)
{
    RegisterWith(pOptionBar);
    auto fromBar = [this] { return m_pOptionBar && GetSender() == static_cast<TUIBroadcast*>(m_pOptionBar); };
    MapControlNotify(IDC_TOLERANCE, EN_CHANGE, [this, fromBar] {
        CMagicWandMt* tool = FindTool<CMagicWandMt>(ID_TOOL_MAGIC_WAND);
        int value = 0;
        if (!tool || !fromBar() || !ParseSaturatingInt(m_pOptionBar->GetDlgItemText(IDC_TOLERANCE), value))
            return;
        // A typed 300 is passed on as 255. The preferences get the value read back from the tool,
        // and CSelectionCt::AddSimilar takes its tolerance from the same entry.
        tool->SetTolerance(std::clamp(value, 0, 255));
        if (CRegistryKey* key = GetRegistryKey(0))
            key->WriteDword(kWandSection, "Tolerance", DWORD(tool->GetTolerance()));
    });
    MapUpdateCommandUI(IDC_TOLERANCE, [this, fromBar](CCmdUI*) {
        CMagicWandMt* tool = FindTool<CMagicWandMt>(ID_TOOL_MAGIC_WAND);
        if (!tool || !fromBar())
            return;
        bool number = false;
        const int shown = ShownNumber(m_pOptionBar, IDC_TOLERANCE, &number);
        // Unlike the feather box, an empty one counts as different even at tolerance 0 and is
        // refilled once it has lost focus.
        if (!number || shown != tool->GetTolerance())
            ShowNumber(m_pOptionBar, IDC_TOLERANCE, tool->GetTolerance());
    });
    MapControlNotify(IDC_ALL_LAYERS, BN_CLICKED, [this, fromBar] {
        CMagicWandMt* tool = FindTool<CMagicWandMt>(ID_TOOL_MAGIC_WAND);
        if (!tool || !fromBar())
            return;
        tool->SetUseAllLayers(m_pOptionBar->IsDlgButtonChecked(IDC_ALL_LAYERS) ? TRUE : FALSE);
        // The same entry decides in AddSimilar whether the merged image is sampled.
        if (CRegistryKey* key = GetRegistryKey(0))
            key->WriteDword(kWandSection, "Sample Merged", tool->GetUseAllLayers() ? 1 : 0);
    });
    MapUpdateCommandUI(IDC_ALL_LAYERS, [this, fromBar](CCmdUI* ui) {
        CMagicWandMt* tool = FindTool<CMagicWandMt>(ID_TOOL_MAGIC_WAND);
        if (tool && fromBar() && (m_pOptionBar->IsDlgButtonChecked(IDC_ALL_LAYERS) != 0) != (tool->GetUseAllLayers() != 0))
            ui->SetCheck(tool->GetUseAllLayers() ? 1 : 0);
    });
}

CSelShapeCt::CSelShapeCt(TUIDialog* pOptionBar, TUIButtonFlyout* pFlyout)
    : m_pOptionBar(pOptionBar), m_pFlyout(pFlyout)
{
    RegisterWith(pOptionBar);
    RegisterWith(pFlyout);
    MapFeatherAndAntiAlias<CFlexShapeMt>(this, &m_pOptionBar, ID_TOOL_FLEX_SHAPE, IDC_FEATHER,
                                         IDC_ANTIALIAS);
    auto choose = [this](int kind) {
        CFlexShapeMt* tool = FindTool<CFlexShapeMt>(ID_TOOL_FLEX_SHAPE);
        if (!tool || !FromFlyout(this))
            return;
        tool->SetShapeKind(kind);
        SelectToolThroughFrame(ID_TOOL_FLEX_SHAPE);
    };
    MapCommand(ID_SHAPE_FIRST, [choose] { choose(0); });
    // The first shape has a command of its own, and the rest form a range that starts at kind 1:
    // ID_SHAPE_SECOND + 1 selects kind 2.
    MapCommandRange(ID_SHAPE_SECOND, ID_SHAPE_LAST, [choose](UINT id) { choose(int(id - ID_SHAPE_SECOND) + 1); });
}
