// Stopping a long operation (an effect over a large picture) part way.
//
// The user-interface thread opens a COperationCancelScope around the
// operation. Kernels call OperationCancelPoint() between rows or bands,
// from any thread; once a cancel has been asked for it returns true and the
// kernel skips what is left (a parallel loop cannot break: its remaining
// iterations return at once). The caller then sees IsOperationCancelled()
// and throws the partial result away.
//
// On the thread that opened the scope, a cancel point also runs the scope's
// pump now and then, so that the user-interface thread can take the Escape
// key or a Cancel click while it computes. Kernels reached from inside the
// pump (a repaint) belong to no cancelled operation: while the pump runs,
// every cancel point answers false.
#pragma once

#include <functional>

// True when the running operation should stop; may run the pump (see above).
bool OperationCancelPoint();
// True when a cancel was asked for in the innermost open scope (the pump is
// not run). False outside any scope and while the pump runs.
bool IsOperationCancelled();
// Asks the operation of the innermost open scope to stop; without an open
// scope nothing happens.
void RequestOperationCancel();

class COperationCancelScope {
public:
    // pump: run on the opening thread from cancel points, at most once per
    // interval (milliseconds), the first time one interval after opening;
    // may be empty.
    explicit COperationCancelScope(std::function<void()> pump = {}, int intervalMs = 30);
    ~COperationCancelScope();
    COperationCancelScope(const COperationCancelScope&) = delete;
    COperationCancelScope& operator=(const COperationCancelScope&) = delete;

    bool IsCancelled() const;

    // What the cancel points read (defined with them).
    struct State;

private:
    State* m_pState;
    State* m_pPrevious;
};
