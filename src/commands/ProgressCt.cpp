#include "commands/ProgressCt.h"

#include <QProgressBar>

#include "shell/MainFrame.h"
#include "shell/PaintStatusBar.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CProgressCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CProgressCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CProgressCt>(frame);
});

}  // namespace

CProgressCt::CProgressCt() = default;

CProgressCt::CProgressCt(CMainFrame* pFrame) : m_pFrame(pFrame) { RegisterWith(pFrame); }

void CProgressCt::SetProgress(int nPos, int nRange)
{
    TUICustomStatusBar* bar = m_pFrame ? m_pFrame->GetStatusBar() : nullptr;
    if (!bar)
        return;
    if (!m_bShown || !bar->IsProgressActive()) {
        // A range of 0 or less would show a busy bar; it shows empty.
        bar->CreateProgressCtrl(m_strText.GetString(), 0, nRange > 0 ? nRange : 1, 10, 0x10000000, 0xFF0000, 255);
        bar->repaint();
        m_bShown = true;
    }
    int lower = 0, upper = 0;
    bar->GetProgressRange(lower, upper);
    bar->SetProgressPos(nRange > 0 ? nPos : lower);
}
