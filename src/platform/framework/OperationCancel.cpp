/*
 * Keeps one process-wide pointer to the state of the innermost scope, which cancel points on any
 * thread read. Opening a scope saves the previous pointer and closing it puts that back, so scopes
 * must close in reverse order of opening. The flags are atomic because threads share them; the
 * pump's times are used only on the thread that opened the scope.
 */
#include "platform/framework/OperationCancel.h"

#include <atomic>
#include <chrono>
#include <thread>

struct COperationCancelScope::State {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> pumping{false};
    std::thread::id owner;
    std::function<void()> pump;
    std::chrono::steady_clock::duration interval{};
    std::chrono::steady_clock::time_point nextPump{};
};

namespace {

std::atomic<COperationCancelScope::State*> g_current{nullptr};

}  // namespace

COperationCancelScope::COperationCancelScope(std::function<void()> pump, int intervalMs)
    : m_pState(new State), m_pPrevious(g_current.load())
{
    m_pState->owner = std::this_thread::get_id();
    m_pState->pump = std::move(pump);
    m_pState->interval = std::chrono::milliseconds(intervalMs > 0 ? intervalMs : 0);
    m_pState->nextPump = std::chrono::steady_clock::now() + m_pState->interval;
    g_current.store(m_pState);
}

// Other threads must have left their cancel points by now, since they use the state through a bare
// pointer.
COperationCancelScope::~COperationCancelScope()
{
    g_current.store(m_pPrevious);
    delete m_pState;
}

bool COperationCancelScope::IsCancelled() const { return m_pState->cancelled.load(std::memory_order_relaxed); }

bool OperationCancelPoint()
{
    COperationCancelScope::State* state = g_current.load(std::memory_order_acquire);
    if (!state || state->pumping.load(std::memory_order_relaxed))
        return false;
    if (state->pump && std::this_thread::get_id() == state->owner) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= state->nextPump) {
            state->pumping.store(true);
            state->pump();
            state->pumping.store(false);
            // Counted from the end of the pump, so a slow one can't run back to back: with 30 ms,
            // a pump from 30 to 50 is next due at 80.
            state->nextPump = std::chrono::steady_clock::now() + state->interval;
        }
    }
    return state->cancelled.load(std::memory_order_relaxed);
}

bool IsOperationCancelled()
{
    COperationCancelScope::State* state = g_current.load(std::memory_order_acquire);
    return state && !state->pumping.load(std::memory_order_relaxed) &&
           state->cancelled.load(std::memory_order_relaxed);
}

void RequestOperationCancel()
{
    if (COperationCancelScope::State* state = g_current.load(std::memory_order_acquire))
        state->cancelled.store(true);
}
