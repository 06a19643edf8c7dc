/*
 * Counts timer ticks down to the next frame step, wraps the frame index at the end and counts
 * completed passes. The owner hears of each step by message and of the reached loop limit through
 * its callback.
 */
#include "shell/AnimationThread.h"

#include "document/CrestollDoc.h"
#include "platform/ui/WindowMessage.h"

namespace {

int g_nLoopLimit = -1;

}  // namespace

CAnimationThread::CAnimationThread()
{
    m_timer.setInterval(kTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTick(); });
}

CAnimationThread::~CAnimationThread() { StopPlayback(); }

void CAnimationThread::SetLoopLimit(int limit) { g_nLoopLimit = limit; }
int CAnimationThread::GetLoopLimit() { return g_nLoopLimit; }

void CAnimationThread::StartPlayback(QObject* owner, CCrestollDoc* doc, std::function<void()> onStop)
{
    m_pOwner = owner;
    m_pDoc = doc;
    m_onStop = std::move(onStop);
    m_nFrame = 0;
    m_nLoops = 0;
    m_nRemaining = 0;
    if (doc && doc->GetFrameCount() > 0)
        m_nRemaining = doc->GetFrameDelay(0) / 10;
    m_timer.start();
    m_bRunning = true;
}

void CAnimationThread::StopPlayback()
{
    if (!m_bRunning)
        return;
    m_timer.stop();
    m_bRunning = false;
}

void CAnimationThread::OnTick()
{
    // The test sees the value before the decrement: a delay of 100 gives 10, so ten ticks pass and
    // the eleventh steps.
    if (m_nRemaining-- <= 0) {
        const int count = m_pDoc ? m_pDoc->GetFrameCount() : 0;
        if (++m_nFrame >= count) {
            ++m_nLoops;
            m_nFrame = 0;
        }
        // Without frames every tick is a step (and the count stays put).
        m_nRemaining = count > 0 ? m_pDoc->GetFrameDelay(m_nFrame) / 10 : 0;
        if (m_pOwner)
            SendMessageTo(m_pOwner, WM_ANIMATION_STEP, WPARAM(m_nFrame), 0);
    }
    // This runs on every tick, so the callback repeats while the totals match unless it stops
    // playback. A limit of -1 never matches, because passes count up from 0.
    if (m_nLoops == g_nLoopLimit && m_onStop)
        m_onStop();
}
