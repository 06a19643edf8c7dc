/*
 * Connects the controls of the tool option bars with the tools' settings, in both directions. The
 * registrations hold one factory per controller, and each constructor registers with its bars and
 * maps its controls, mostly through MapEdit, MapCheck and MapBlendMode. A notification carries the
 * control's value into the tool, and an update request brings the tool's value back. The
 * controllers keep no copy of a setting: the mapped handlers look up the sending bar and the tool
 * at the moment they run, so their null checks have to come before any get or set.
 */
#include "commands/BrushFillCt.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <functional>
#include <memory>

#include "controls/BlendModeCb.h"
#include "commands/SelectionToolCt.h"
#include "document/CrestollDoc.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/TUIButtonFlyout.h"
#include "platform/ui/TUIDialog.h"
#include "platform/ui/TUIMDIFrameWnd.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/BrushMt.h"
#include "tools/CloneMt.h"
#include "tools/FillMt.h"
#include "tools/GradientFillMt.h"
#include "tools/LineMt.h"
#include "tools/ShapeMt.h"
#include "tools/SmudgeMt.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CBrushCt, CBaseCt)
IMPLEMENT_DYNAMIC(CFloodFillCt, CBaseCt)
IMPLEMENT_DYNAMIC(CGradientFillCt, CBaseCt)
IMPLEMENT_DYNAMIC(CLineCt, CBaseCt)
IMPLEMENT_DYNAMIC(CShapeCt, CBaseCt)

namespace {

const UINT kBrushBars[] = {251, 291, 292, 293, 290};
constexpr UINT kBlendId = 1149;

// These objects are constructed during static initialisation, before there is a frame, so the bars
// are looked up inside the lambda, which is given one.
const ControllerRegistration kBrush("CBrushCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    // The array size, the loop bound and the count passed to the constructor must all match the
    // length of kBrushBars. The Brush Tip tab is passed as null.
    TUIDialog* bars[5] = {};
    for (int i = 0; i < 5; ++i)
        bars[i] = FrameDialog(frame, kBrushBars[i]);
    return std::make_unique<CBrushCt>(bars, 5, nullptr);
});
const ControllerRegistration kFlood("CFloodFillCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CFloodFillCt>(FrameDialog(frame, CFloodFillCt::IDD_OPTIONS));
});
const ControllerRegistration kGradient("CGradientFillCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CGradientFillCt>(FrameDialog(frame, CGradientFillCt::IDD_OPTIONS));
});
const ControllerRegistration kLine("CLineCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CLineCt>(FrameDialog(frame, CLineCt::IDD_OPTIONS));
});
const ControllerRegistration kShape("CShapeCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CShapeCt>(FrameDialog(frame, CShapeCt::IDD_OPTIONS),
                                      FrameFlyout(frame, ID_TOOL_SHAPE));
});

// Gives null both when the manager has no tool for the id and when the tool is of another class,
// so one null test in the callers covers both cases.
template <class Tool>
Tool* FindTool(int id)
{
    return dynamic_cast<Tool*>(GetToolManager()->GetTool(id));
}

// Null when the request came from something other than a dialog bar, such as a fly-out; the
// handlers then do nothing.
TUIDialog* SenderBar(const CBaseCt* ct)
{
    return dynamic_cast<TUIDialog*>(ct->GetSender());
}

// The handlers below act on the bar that sent the request.
using IntGetter = std::function<int()>;
using IntSetter = std::function<void(int)>;

// An edit: the typed number, clamped, goes to the tool; the tool's value is
// written back when the text is no number or a different one.
void MapEdit(CBaseCt* ct, UINT id, std::function<bool(TUIDialog*)> accept, std::function<bool()> ready,
             IntGetter get, IntSetter set)
{
    // The lambdas copy the accept, ready, get and set functions, because they run long after
    // MapEdit has returned. The order of the tests matters: the bar is tested before accept, so a
    // null option bar never matches a null sender, and ready comes before set, which uses the tool
    // without a test of its own.
    ct->MapControlNotify(id, EN_CHANGE, [=] {
        TUIDialog* bar = SenderBar(ct);
        int value = 0;
        if (!bar || !accept(bar) || !ready() || !ParseSaturatingInt(bar->GetDlgItemText(int(id)), value))
            return;
        set(value);
    });
    ct->MapUpdateCommandUI(id, [=](CCmdUI*) {
        TUIDialog* bar = SenderBar(ct);
        if (!bar || !accept(bar) || !ready())
            return;
        // Not under the typist: "-" or "" on the way to a number stays, and
        // the text is put right once the box loses focus.
        if (QWidget* edit = bar->GetDlgItem(int(id)); edit && edit->hasFocus())
            return;
        // Typing 300 into an opacity box stores 100 in the tool while the text stays 300. Once the
        // focus has left, 300 differs from 100 and the text becomes 100. An empty text is no
        // number, so it is replaced even if the tool's value is 0.
        int shown = 0;
        const bool number = ParseSaturatingInt(bar->GetDlgItemText(int(id)), shown);
        if (!number || shown != get())
            bar->SetDlgItemInt(int(id), get(), TRUE);
    });
}

void MapCheck(CBaseCt* ct, UINT id, std::function<bool(TUIDialog*)> accept, std::function<bool()> ready,
              std::function<bool()> get, std::function<void(bool)> set)
{
    // The state is read back from the button after the click, so the tool takes over what the box
    // shows rather than toggling its own value.
    ct->MapControlNotify(id, BN_CLICKED, [=] {
        TUIDialog* bar = SenderBar(ct);
        if (bar && accept(bar) && ready())
            set(bar->IsDlgButtonChecked(int(id)) != 0);
    });
    // Both sides are reduced to bool before the comparison, and the box is set only when they
    // differ.
    ct->MapUpdateCommandUI(id, [=](CCmdUI* ui) {
        TUIDialog* bar = SenderBar(ct);
        if (bar && accept(bar) && ready() && (bar->IsDlgButtonChecked(int(id)) != 0) != get())
            ui->SetCheck(get() ? 1 : 0);
    });
}

// Null for a null bar, a missing control or a control that is no combo box. A result that is not
// null therefore also proves that the bar is not null, which the callers rely on when they pass
// the bar to accept.
QComboBox* ComboOf(TUIDialog* bar, UINT id)
{
    return bar ? qobject_cast<QComboBox*>(bar->GetDlgItem(int(id))) : nullptr;
}

// Update handlers test this so that they do not move the selection while the user is still
// choosing from the open list.
bool IsDroppedDown(const QComboBox* combo)
{
    return combo && combo->view() && combo->view()->isVisible();
}

// The blend-mode list: the chosen code goes to the tool; the tool's mode is
// shown unless the list is open. enabled (optional) decides whether the
// list can be used at all.
void MapBlendMode(CBaseCt* ct, std::initializer_list<int> codes, std::function<bool(TUIDialog*)> accept,
                  std::function<bool()> ready, IntGetter get, IntSetter set, std::function<bool()> enabled)
{
    // Each code gets the same handler. Where both CBN_CLOSEUP and CBN_SELCHANGE are mapped, one
    // choice may arrive twice, which only stores the same mode again. The id is fixed because the
    // five controllers all use 1149 for this list.
    for (int code : codes)
        ct->MapControlNotify(kBlendId, code, [=] {
            TUIDialog* bar = SenderBar(ct);
            QComboBox* combo = ComboOf(bar, kBlendId);
            if (!combo || !accept(bar) || !ready() || combo->currentIndex() < 0)
                return;
            set(CBlendModeCb::GetBlendMode(combo));
        });
    ct->MapUpdateCommandUI(kBlendId, [=](CCmdUI* ui) {
        TUIDialog* bar = SenderBar(ct);
        QComboBox* combo = ComboOf(bar, kBlendId);
        if (!combo || !accept(bar) || !ready())
            return;
        // An empty enabled function means that the list can be used whenever the tool is ready.
        const bool on = !enabled || enabled();
        ui->Enable(on ? TRUE : FALSE);
        if (!on || IsDroppedDown(combo))
            return;
        // The test for no selection comes first, so that GetBlendMode is asked only about a list
        // with a chosen row.
        if (combo->currentIndex() < 0 || CBlendModeCb::GetBlendMode(combo) != get())
            CBlendModeCb::SetBlendMode(combo, get());
    });
}

// Without an active document the answer is false, so the lists that depend on it stay enabled.
bool EditingMask()
{
    CCrestollDoc* doc = CBaseCt::GetActiveDocument();
    return doc && doc->IsEditingMask();
}

}  // namespace

CBrushCt::CBrushCt(TUIDialog* const* bars, int count, TUIDialog* pBrushTab)
{
    for (int i = 0; i < count; ++i)
        RegisterWith(bars[i]);
    RegisterWith(pBrushTab);
    // Any option bar may ask; the tool is the current one when it paints
    // with a brush (with the Text tool current nothing happens).
    auto brush = [] { return dynamic_cast<CBrushMt*>(GetToolManager()->GetCurrentTool()); };
    // The sending bar is not compared with anything, since the current tool alone decides where a
    // value goes. One set of handlers can so serve all the brush bars.
    auto any = [](TUIDialog*) { return true; };
    auto ready = [brush] { return brush() != nullptr; };
    MapEdit(this, IDC_FADE, any, ready, [brush] { return brush()->GetFade(); },
            [brush](int v) { brush()->SetFade(std::clamp(v, 0, CBrushMt::kMaxFade)); });
    MapEdit(this, IDC_OPACITY, any, ready, [brush] { return brush()->GetOpacity(); },
            [brush](int v) { brush()->SetOpacity(std::clamp(v, 0, 100)); });
    // The shift binds tighter than the &, so STYLUS_SIZE is a bit number and not a mask. For
    // example, options of 6 and bit number 1 give 6 >> 1 = 3, and 3 & 1 = 1, so the option is on.
    MapCheck(this, IDC_STYLUS_SIZE, any, ready,
             [brush] { return (brush()->GetStylusOptions() >> CBrushMt::STYLUS_SIZE & 1) != 0; },
             [brush](bool on) { brush()->SetStylusOption(CBrushMt::STYLUS_SIZE, on); });
    MapCheck(this, IDC_STYLUS_OPACITY, any, ready,
             [brush] { return (brush()->GetStylusOptions() >> CBrushMt::STYLUS_OPACITY & 1) != 0; },
             [brush](bool on) { brush()->SetStylusOption(CBrushMt::STYLUS_OPACITY, on); });
    // The list is disabled for the smudge tool and while a mask is edited; enabled is asked only
    // after ready, so brush() is not null there.
    MapBlendMode(this, {CBN_SELCHANGE}, any, ready, [brush] { return brush()->GetBlendMode(); },
                 [brush](int v) { brush()->SetBlendMode(v); },
                 [brush] { return !dynamic_cast<CSmudgeMt*>(brush()) && !EditingMask(); });
    // This has its own ready test because the current tool can be a brush without being the clone
    // tool, and GetAligned exists for the latter.
    auto clone = [] { return dynamic_cast<CCloneMt*>(GetToolManager()->GetCurrentTool()); };
    MapCheck(this, IDC_ALIGNED, any, [clone] { return clone() != nullptr; },
             [clone] { return clone()->GetAligned() != FALSE; }, [clone](bool on) { clone()->SetAligned(on); });
    MapCommand(ID_EDIT_BRUSH, [] {});
}

CFloodFillCt::CFloodFillCt(TUIDialog* pOptionBar) : m_pOptionBar(pOptionBar)
{
    RegisterWith(pOptionBar);
    // The tool is found by its id, not as the current tool, so the bar shows and changes the fill
    // settings whichever tool is current.
    auto tool = [] { return FindTool<CFillMt>(ID_TOOL_FLOODFILL); };
    // Takes requests from this controller's own bar only; the blend-mode list below uses any
    // instead.
    auto own = [this](TUIDialog* bar) { return bar == m_pOptionBar; };
    auto any = [](TUIDialog*) { return true; };
    auto ready = [tool] { return tool() != nullptr; };
    MapEdit(this, IDC_TOLERANCE, own, ready, [tool] { return tool()->GetTolerance(); },
            [tool](int v) { tool()->SetTolerance(std::clamp(v, 0, 255)); });
    MapEdit(this, IDC_OPACITY, own, ready, [tool] { return tool()->GetOpacity(); },
            [tool](int v) { tool()->SetOpacity(std::clamp(v, 0, 100)); });
    MapBlendMode(this, {CBN_CLOSEUP, CBN_SELCHANGE}, any, ready, [tool] { return tool()->GetBlendMode(); },
                 [tool](int v) { tool()->SetBlendMode(v); }, nullptr);
    MapCheck(this, IDC_USE_ALL_LAYERS, own, ready, [tool] { return tool()->GetUseAllLayers() != FALSE; },
             [tool](bool on) { tool()->SetUseAllLayers(on); });
}

CGradientFillCt::CGradientFillCt(TUIDialog* pOptionBar) : m_pOptionBar(pOptionBar)
{
    RegisterWith(pOptionBar);
    auto tool = [] { return FindTool<CGradientFillMt>(ID_TOOL_GRADIENTFILL); };
    auto own = [this](TUIDialog* bar) { return bar == m_pOptionBar; };
    auto any = [](TUIDialog*) { return true; };
    auto ready = [tool] { return tool() != nullptr; };
    // The row number is itself the fill type, so the rows of the list must stay in the order of
    // the tool's types.
    for (int code : {CBN_CLOSEUP, CBN_SELCHANGE})
        MapControlNotify(IDC_FILL_TYPE, code, [this, tool] {
            QComboBox* combo = ComboOf(SenderBar(this), IDC_FILL_TYPE);
            if (combo && tool() && combo->currentIndex() >= 0)
                tool()->SetFillType(combo->currentIndex());
        });
    MapUpdateCommandUI(IDC_FILL_TYPE, [this, tool](CCmdUI*) {
        QComboBox* combo = ComboOf(SenderBar(this), IDC_FILL_TYPE);
        if (!combo || !tool() || IsDroppedDown(combo))
            return;
        // With no row chosen the first one is selected, whatever the tool's type is; the
        // comparison with the tool is made only once a row is chosen.
        if (combo->currentIndex() < 0)
            combo->setCurrentIndex(0);
        else if (combo->currentIndex() != tool()->GetFillType())
            combo->setCurrentIndex(tool()->GetFillType());
    });
    MapBlendMode(this, {CBN_CLOSEUP, CBN_SELCHANGE}, any, ready, [tool] { return tool()->GetBlendMode(); },
                 [tool](int v) { tool()->SetBlendMode(v); }, nullptr);
    MapEdit(this, IDC_START_OPACITY, own, ready, [tool] { return tool()->GetStartOpacity(); },
            [tool](int v) { tool()->SetStartOpacity(std::clamp(v, 0, 100)); });
    // IDC_END_OPACITY has the same number, 1025, as the brush bars' IDC_FADE. Control ids are
    // distinct only within one bar, so a handler must read from the sending bar.
    MapEdit(this, IDC_END_OPACITY, own, ready, [tool] { return tool()->GetEndOpacity(); },
            [tool](int v) { tool()->SetEndOpacity(std::clamp(v, 0, 100)); });
}

CLineCt::CLineCt(TUIDialog* pOptionBar) : m_pOptionBar(pOptionBar)
{
    RegisterWith(pOptionBar);
    auto tool = [] { return FindTool<CLineMt>(ID_TOOL_LINE); };
    auto own = [this](TUIDialog* bar) { return bar == m_pOptionBar; };
    auto ready = [tool] { return tool() != nullptr; };
    MapBlendMode(this, {CBN_CLOSEUP, CBN_SELCHANGE}, own, ready, [tool] { return tool()->GetBlendMode(); },
                 [tool](int v) { tool()->SetBlendMode(v); }, [] { return !EditingMask(); });
    MapEdit(this, IDC_OPACITY, own, ready, [tool] { return tool()->GetOpacity(); },
            [tool](int v) { tool()->SetOpacity(std::clamp(v, 0, 100)); });
    // The weight starts at 1, unlike the opacities, so a typed 0 is stored as 1.
    MapEdit(this, IDC_WEIGHT, own, ready, [tool] { return tool()->GetWeight(); },
            [tool](int v) { tool()->SetWeight(std::clamp(v, 1, CLineMt::kMaxWeight)); });
    MapCheck(this, IDC_ANTI_ALIASED, own, ready, [tool] { return tool()->GetAntiAliased() != FALSE; },
             [tool](bool on) { tool()->SetAntiAliased(on); });
}

CShapeCt::CShapeCt(TUIDialog* pOptionBar, TUIButtonFlyout* pFlyout) : m_pOptionBar(pOptionBar), m_pFlyout(pFlyout)
{
    RegisterWith(pOptionBar);
    // The fly-out is registered as well because the shape commands below come from it and not from
    // the option bar.
    RegisterWith(pFlyout);
    auto tool = [] { return FindTool<CShapeMt>(ID_TOOL_SHAPE); };
    auto own = [this](TUIDialog* bar) { return bar == m_pOptionBar; };
    auto ready = [tool] { return tool() != nullptr; };
    MapBlendMode(this, {CBN_CLOSEUP, CBN_SELCHANGE}, own, ready, [tool] { return tool()->GetBlendMode(); },
                 [tool](int v) { tool()->SetBlendMode(v); }, [] { return !EditingMask(); });
    MapEdit(this, IDC_OPACITY, own, ready, [tool] { return tool()->GetOpacity(); },
            [tool](int v) { tool()->SetOpacity(std::clamp(v, 0, 100)); });
    MapCheck(this, IDC_ANTI_ALIASED, own, ready, [tool] { return tool()->GetAntiAliased() != FALSE; },
             [tool](bool on) { tool()->SetAntiAliased(on); });
    // The position in kShapeCommands is the shape type: command 328 stands at index 2 and so
    // selects type 2. Reordering the table changes the shapes, and the bound must match its
    // length. The index is captured by value, so each handler keeps its own.
    for (int i = 0; i < 20; ++i) {
        MapCommand(kShapeCommands[i], [this, tool, i] {
            if (!tool() || !dynamic_cast<TUIButtonFlyout*>(GetSender()))
                return;
            // The type is stored before the tool command is sent, so whatever handles the command
            // already finds the new shape. Without a main frame the type is still stored.
            tool()->SetShapeType(i);
            if (TUIMDIFrameWnd* frame = GetMainFrame())
                frame->SendCommand(UINT(ID_TOOL_SHAPE));
        });
    }
}
