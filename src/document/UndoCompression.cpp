/*
 * Compresses an undo step in two phases: the constructor archives each event into a pending piece,
 * then Run compresses the pieces on the calling thread or on a worker. Run uses only the shared
 * State, so the job can be destroyed while a worker is still busy. RunHere or Start must come
 * before TakeResult, which blocks until Run has set `over`.
 */
#include "document/UndoCompression.h"

#include <sys/resource.h>
#include <unistd.h>

#include "document/CrestollDoc.h"
#include "document/UndoEvent.h"
#include "document/UndoStack.h"
#include "platform/framework/Exception.h"

CUndoCompressionJob::CUndoCompressionJob(CUndo& step, int code, CCrestollDoc* document) : m_pStep(&step)
{
    for (const CUndoEvent* event : step.GetEvents()) {
        auto object = std::make_unique<TCCompressedObject>(TCCompressedObject::methodZLib, code);
        m_state->pending.push_back(object->Prepare(event, document));
        m_objects.push_back(std::move(object));
    }
}

CUndoCompressionJob::~CUndoCompressionJob()
{
    m_state->cancel = true;
    if (!m_thread.joinable())
        return;
    bool over = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        over = m_state->over;
    }
    // A worker still at a piece ends by itself and frees what it holds.
    if (over)
        m_thread.join();
    else
        m_thread.detach();
}

size_t CUndoCompressionJob::GetSize() const
{
    size_t size = 0;
    for (const auto& pending : m_state->pending)
        size += pending->GetSize();
    return size;
}

void CUndoCompressionJob::Run(State& state)
{
    bool failed = false;
    try {
        // Stops at the first piece that returns false; a cancelled run therefore counts as failed
        // too.
        for (const auto& pending : state.pending)
            if (!pending->Run(&state.cancel)) {
                failed = true;
                break;
            }
    } catch (...) {
        // An exception leaving the thread's function would end the process, so it becomes a flag
        // that TakeResult turns into a throw.
        failed = true;
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    state.failed = failed;
    state.over = true;
    state.done.notify_all();
}

void CUndoCompressionJob::RunHere()
{
    Run(*m_state);
}

void CUndoCompressionJob::Start()
{
    // The lambda holds its own reference to the state and never `this`, which keeps the state
    // alive after a detach.
    m_thread = std::thread([state = m_state] {
        // Behind the window's thread: its input comes first. The cores this
        // thread's compression fans out to inherit the place.
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
        Run(*state);
    });
}

bool CUndoCompressionJob::Wait(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->done.wait_for(lock, wait, [this] { return m_state->over; });
}

std::vector<std::unique_ptr<TCCompressedObject>> CUndoCompressionJob::TakeResult()
{
    {
        std::unique_lock<std::mutex> lock(m_state->mutex);
        m_state->done.wait(lock, [this] { return m_state->over; });
    }
    if (m_thread.joinable())
        m_thread.join();
    if (m_state->failed)
        AfxThrowMemoryException();
    // Object i and piece i come from the same event, so the results keep the step's order.
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->Finish(*m_state->pending[i]);
    m_state->pending.clear();
    return std::move(m_objects);
}
