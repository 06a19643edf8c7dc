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
        m_pending.push_back(object->Prepare(event, document));
        m_objects.push_back(std::move(object));
    }
}

CUndoCompressionJob::~CUndoCompressionJob()
{
    m_bCancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

size_t CUndoCompressionJob::GetSize() const
{
    size_t size = 0;
    for (const auto& pending : m_pending)
        size += pending->GetSize();
    return size;
}

void CUndoCompressionJob::Run()
{
    bool failed = false;
    try {
        for (const auto& pending : m_pending)
            if (!pending->Run(&m_bCancel)) {
                failed = true;
                break;
            }
    } catch (...) {
        failed = true;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bFailed = failed;
    m_bOver = true;
    m_done.notify_all();
}

void CUndoCompressionJob::RunHere()
{
    Run();
}

void CUndoCompressionJob::Start()
{
    m_thread = std::thread([this] {
        // Behind the window's thread: its input comes first. The cores this
        // thread's compression fans out to inherit the place.
        (void)::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
        Run();
    });
}

bool CUndoCompressionJob::Wait(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_done.wait_for(lock, wait, [this] { return m_bOver; });
}

std::vector<std::unique_ptr<TCCompressedObject>> CUndoCompressionJob::TakeResult()
{
    Wait(std::chrono::hours(1));
    if (m_thread.joinable())
        m_thread.join();
    if (m_bFailed)
        AfxThrowMemoryException();
    for (size_t i = 0; i < m_objects.size(); ++i)
        m_objects[i]->Finish(*m_pending[i]);
    m_pending.clear();
    return std::move(m_objects);
}
