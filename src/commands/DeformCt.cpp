/*
 * Keeps two combo boxes and the deform tool's settings equal in both directions. A selection
 * change reads the code stored with the chosen item and hands it to the tool; the update handlers
 * read the tool's present code and select the item that carries it. The tool holds the settings,
 * and the controller looks it up anew each time, doing nothing when it is not found.
 */
#include "commands/DeformCt.h"

#include <QAbstractItemView>
#include <QComboBox>

#include <memory>

#include "platform/ui/CmdUI.h"
#include "shell/FrameParts.h"
#include "shell/ShellFactories.h"
#include "tools/DeformMt.h"
#include "tools/OptionBar.h"
#include "tools/ToolManager.h"

IMPLEMENT_DYNAMIC(CDeformCt, CBaseCt)

namespace {

// The position in each array is the code given to the tool, so "Bicubic interpolation" is 2.
// Reordering changes the meaning of the items, and the loops in OnInitDialog count 3 and 2 entries
// by hand.
const char* const kResampling[] = {"Nearest pixel", "Bilinear interpolation", "Bicubic interpolation"};
const char* const kSelections[] = {"Cut", "Copy"};

const DialogRegistration kBar(CDeformToolOptionsDlg::IDD, OptionBar::CreateBar<CDeformToolOptionsDlg>);
const ControllerRegistration kController("CDeformCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CDeformCt>(FrameDialog(frame, CDeformToolOptionsDlg::IDD));
});

CDeformMt* Tool()
{
    return dynamic_cast<CDeformMt*>(GetToolManager()->GetTool(ID_TOOL_DEFORM));
}

QComboBox* Combo(TUIDialog* bar, int id)
{
    return bar ? qobject_cast<QComboBox*>(bar->GetDlgItem(id)) : nullptr;
}

// Items carry their tool code; a code in no item leaves no selection.
void Sync(QComboBox* combo, int code)
{
    // While the list is open it is left alone, so that an update does not move the selection under
    // the user's hand.
    if (!combo || (combo->view() && combo->view()->isVisible()))
        return;
    // The index is tested first because an empty selection has no data and toInt gives 0, which
    // would pass for code 0.
    if (combo->currentIndex() < 0 || combo->currentData().toInt() != code)
        combo->setCurrentIndex(combo->findData(code));
}

}  // namespace

CDeformToolOptionsDlg::CDeformToolOptionsDlg() : TUIDialog(IDD, OptionBar::kBarStyle, nullptr, 0, 1)
{
    OptionBar::Builder rows(this);
    rows.AddRow("Resampling:", {OptionBar::Combo(IDC_RESAMPLING)});
    rows.AddRow("Selections:", {OptionBar::Combo(IDC_SELECTIONS)});
}

BOOL CDeformToolOptionsDlg::OnInitDialog()
{
    TUIDialog::OnInitDialog();
    if (QComboBox* combo = Combo(this, IDC_RESAMPLING))
        for (int i = 0; i < 3; ++i)
            combo->addItem(QString::fromUtf8(kResampling[i]), i);
    if (QComboBox* combo = Combo(this, IDC_SELECTIONS))
        for (int i = 0; i < 2; ++i)
            combo->addItem(QString::fromUtf8(kSelections[i]), i);
    OptionBar::DisableUnservedControls(this);
    return 1;
}

CDeformCt::CDeformCt(TUIDialog* pOptionBar) : m_pOptionBar(pOptionBar)
{
    RegisterWith(pOptionBar);
    // Reads the combo from the bar that sent the notification. Without a chosen item it returns
    // false and the tool keeps its setting.
    auto chosen = [this](int id, int& code) {
        QComboBox* combo = Combo(dynamic_cast<TUIDialog*>(GetSender()), id);
        if (!combo || combo->currentIndex() < 0)
            return false;
        code = combo->currentData().toInt();
        return true;
    };
    MapControlNotify(CDeformToolOptionsDlg::IDC_RESAMPLING, CBN_SELCHANGE, [chosen] {
        int code = 0;
        if (CDeformMt* tool = Tool(); tool && chosen(CDeformToolOptionsDlg::IDC_RESAMPLING, code))
            tool->SetResampling(code);
    });
    MapControlNotify(CDeformToolOptionsDlg::IDC_SELECTIONS, CBN_SELCHANGE, [chosen] {
        int code = 0;
        if (CDeformMt* tool = Tool(); tool && chosen(CDeformToolOptionsDlg::IDC_SELECTIONS, code))
            tool->SetSelectionMode(code);
    });
    MapUpdateCommandUI(CDeformToolOptionsDlg::IDC_RESAMPLING, [this](CCmdUI*) {
        if (CDeformMt* tool = Tool())
            Sync(Combo(dynamic_cast<TUIDialog*>(GetSender()), CDeformToolOptionsDlg::IDC_RESAMPLING),
                 tool->GetResampling());
    });
    MapUpdateCommandUI(CDeformToolOptionsDlg::IDC_SELECTIONS, [this](CCmdUI*) {
        if (CDeformMt* tool = Tool())
            Sync(Combo(dynamic_cast<TUIDialog*>(GetSender()), CDeformToolOptionsDlg::IDC_SELECTIONS),
                 tool->GetSelectionMode());
    });
}
