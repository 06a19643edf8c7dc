/*
 * Turns a position and a range into the state of the status bar's progress control, creating that
 * control on demand.
 */
#include "commands/ProgressCt.h"

#include <QProgressBar>

#include "shell/FrameParts.h"
#include "shell/PaintStatusBar.h"
#include "shell/ShellFactories.h"

IMPLEMENT_DYNAMIC(CProgressCt, CBaseCt)

namespace {

const ControllerRegistration kRegistration("CProgressCt", [](CMainFrame* frame) -> std::unique_ptr<CBaseCt> {
    return std::make_unique<CProgressCt>(frame);
});

}  // namespace

CProgressCt::CProgressCt() = default;

CProgressCt::CProgressCt(CMainFrame* pFrame) : m_pFrame(pFrame) { RegisterWith(FrameBroadcast(pFrame)); }

void CProgressCt::SetProgress(int nPos, int nRange)
{
    TUICustomStatusBar* bar = FrameStatusBar(m_pFrame);
    if (!bar)
        return;
    // The bar is asked too, since it can lose its control while m_bShown is still set.
    if (!m_bShown || !bar->IsProgressActive()) {
        // A range of 0 or less would show a busy bar; it shows empty.
        bar->CreateProgressCtrl(m_strText.GetString(), 0, nRange > 0 ? nRange : 1, 10, 0x10000000, 0xFF0000, 255);
        // Painted at once, without waiting for the event loop, which a long task may hold up.
        bar->repaint();
        m_bShown = true;
    }
    int lower = 0, upper = 0;
    bar->GetProgressRange(lower, upper);
    bar->SetProgressPos(nRange > 0 ? nPos : lower);
}
