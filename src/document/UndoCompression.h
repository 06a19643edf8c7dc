// CUndoCompressionJob: the compression of one undo step, run by a worker
// thread so that idle time never holds the window for a photo-sized step.
// The step's events are archived on the user-interface thread when the job
// is made (the pixel differences' tiles are shared, not copied); the worker
// then compresses bytes that only the job holds, while the step stays plain
// and usable. The stack takes the result once the job is done, or drops the
// job when the step is applied or goes: the worker is told to stop and left
// to end on its own, so that nobody waits for it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/common/TCCompressedObject.h"

class CCrestollDoc;
class CUndo;

class CUndoCompressionJob {
public:
    // Archives the step's events at the compression code's level. Throws
    // when an event cannot be archived.
    CUndoCompressionJob(CUndo& step, int code, CCrestollDoc* document);
    ~CUndoCompressionJob();
    CUndoCompressionJob(const CUndoCompressionJob&) = delete;
    CUndoCompressionJob& operator=(const CUndoCompressionJob&) = delete;

    CUndo* GetStep() const { return m_pStep; }
    // Bytes archived.
    size_t GetSize() const;
    // Compresses on this thread (small steps, where a thread costs more).
    void RunHere();
    // Compresses on a worker thread.
    void Start();
    // Waits at most `wait` for the worker; true when the job is over.
    bool Wait(std::chrono::milliseconds wait);
    // The compressed events in the step's order; throws when the
    // compression failed.
    std::vector<std::unique_ptr<TCCompressedObject>> TakeResult();

private:
    // What the worker touches: nothing of the stack or the step.
    struct State {
        std::vector<std::unique_ptr<TCCompressedObject::Pending>> pending;
        std::atomic<bool> cancel{false};
        std::mutex mutex;
        std::condition_variable done;
        bool over = false;
        bool failed = false;
    };
    static void Run(State& state);

    CUndo* m_pStep;
    std::vector<std::unique_ptr<TCCompressedObject>> m_objects;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    std::thread m_thread;
};
