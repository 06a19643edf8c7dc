// CAnimationThread: the animated-export page's preview playback. It steps
// frame numbers on a 10 ms timer of the calling thread and tells its owner
// about each step (message 0x8082, the new frame index in wParam); it never
// touches the document's own current frame. A frame lasts delay / 10 + 1
// ticks. One preview plays at a time: the loop limit is one process-wide
// value the owner sets before starting.
#pragma once

#include <QTimer>

#include <functional>

#include "platform/framework/WinTypes.h"

class CCrestollDoc;
class QObject;

class CAnimationThread {
public:
    enum : UINT { WM_ANIMATION_STEP = 0x8082 };
    static constexpr int kTickMs = 10;

    CAnimationThread();
    ~CAnimationThread();
    CAnimationThread(const CAnimationThread&) = delete;
    CAnimationThread& operator=(const CAnimationThread&) = delete;

    // Completed passes after which playback calls the owner's stop; -1
    // never stops.
    static void SetLoopLimit(int limit);
    static int GetLoopLimit();

    // Starts from frame 0. onStop is the owner's Stop, called once the loop
    // limit is reached (the owner then calls StopPlayback).
    void StartPlayback(QObject* owner, CCrestollDoc* doc, std::function<void()> onStop = {});
    void StopPlayback();

    // One 10 ms step (the timer's work; tests call it directly).
    void OnTick();

    bool IsRunning() const { return m_bRunning; }
    int GetFrameIndex() const { return m_nFrame; }
    int GetLoops() const { return m_nLoops; }
    int GetRemaining() const { return m_nRemaining; }

private:
    QTimer m_timer;
    QObject* m_pOwner = nullptr;
    CCrestollDoc* m_pDoc = nullptr;
    std::function<void()> m_onStop;
    int m_nFrame = 0;
    int m_nRemaining = 0;
    int m_nLoops = 0;
    bool m_bRunning = false;
};
