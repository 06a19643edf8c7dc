// The command broadcaster and its observers.
//
// A broadcaster (the main frame, every TUIDialog, every fly-out) offers each
// command, update-UI request and control notification that reaches it to
// its observers, in the order they were added, before anything else sees it.
// The first observer that handles it ends the offer, so a command has at
// most one handler among the observers. While an observer's handler runs,
// TUICmdTarget::GetSender names the broadcaster that offered it, so that a
// handler can accept commands only from its own option bar or a fly-out.
//
// Either side may be destroyed first, also from inside a handler: the
// destructor of each side detaches it from the other.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TUICmdMap.h"

class TUIBroadcast;

class TUICmdTarget : public TUICmdMap {
public:
    TUICmdTarget();
    ~TUICmdTarget() override;

    // Remembers a broadcaster this target observes (null is skipped); the
    // broadcaster's AddObserver is the other half of the registration.
    void AddBroadcast(TUIBroadcast* pBroadcast);
    // Forgets it on both sides.
    void RemoveBroadcast(TUIBroadcast* pBroadcast);
    const std::vector<TUIBroadcast*>& GetBroadcasts() const { return m_broadcasts; }

    // The broadcaster offering the message being handled; null outside.
    TUIBroadcast* GetSender() const { return m_pSender; }

private:
    friend class TUIBroadcast;
    std::vector<TUIBroadcast*> m_broadcasts;
    TUIBroadcast* m_pSender = nullptr;
    std::shared_ptr<char> m_life;
};

class TUIBroadcast {
public:
    TUIBroadcast();
    virtual ~TUIBroadcast();
    TUIBroadcast(const TUIBroadcast&) = delete;
    TUIBroadcast& operator=(const TUIBroadcast&) = delete;

    // Adds the observer once (null is skipped).
    void AddObserver(TUICmdTarget* pObserver);
    void RemoveObserver(TUICmdTarget* pObserver);
    BOOL HasObserver(const TUICmdTarget* pObserver) const;
    int GetObserverCount() const { return int(m_observers.size()); }

    // Offers the message to every observer in order; TRUE at the first that
    // handles it (or, probing, has a handler).
    BOOL ReflectOnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

private:
    friend class TUICmdTarget;
    std::vector<TUICmdTarget*> m_observers;
    std::shared_ptr<char> m_life;
};
