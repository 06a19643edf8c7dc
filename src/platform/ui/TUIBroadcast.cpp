/*
 * Keeps the links between broadcasters and command targets and carries a message through the
 * observers. Each side holds raw pointers to the other, so both destructors and both removal
 * methods edit the two lists together. AddObserver fills in both halves, while AddBroadcast fills
 * only the target's own list. Each object also owns a small shared token; ReflectOnCmdMsg watches
 * it through weak pointers to learn that a handler has destroyed the object.
 */
#include "platform/ui/TUIBroadcast.h"

#include <algorithm>

namespace {

template <class T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

template <class T>
void Erase(std::vector<T*>& list, const T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TUICmdTarget::TUICmdTarget() : m_life(std::make_shared<char>(0)) {}

TUICmdTarget::~TUICmdTarget()
{
    for (TUIBroadcast* b : m_broadcasts)
        Erase(b->m_observers, this);
}

void TUICmdTarget::AddBroadcast(TUIBroadcast* pBroadcast)
{
    if (pBroadcast && !Contains(m_broadcasts, pBroadcast))
        m_broadcasts.push_back(pBroadcast);
}

void TUICmdTarget::RemoveBroadcast(TUIBroadcast* pBroadcast)
{
    if (!pBroadcast)
        return;
    Erase(m_broadcasts, pBroadcast);
    Erase(pBroadcast->m_observers, this);
}

TUIBroadcast::TUIBroadcast() : m_life(std::make_shared<char>(0)) {}

TUIBroadcast::~TUIBroadcast()
{
    for (TUICmdTarget* t : m_observers) {
        Erase(t->m_broadcasts, this);
        // The target may be inside a handler of this broadcaster, so GetSender must not go on
        // giving a dead pointer.
        if (t->m_pSender == this)
            t->m_pSender = nullptr;
    }
}

void TUIBroadcast::AddObserver(TUICmdTarget* pObserver)
{
    if (!pObserver || Contains(m_observers, pObserver))
        return;
    m_observers.push_back(pObserver);
    // The observer forgets this broadcaster when it goes, whether or not
    // the caller completes the pair with AddBroadcast.
    pObserver->AddBroadcast(this);
}

void TUIBroadcast::RemoveObserver(TUICmdTarget* pObserver)
{
    if (!pObserver)
        return;
    Erase(m_observers, pObserver);
    Erase(pObserver->m_broadcasts, this);
}

BOOL TUIBroadcast::HasObserver(const TUICmdTarget* pObserver) const
{
    return Contains(m_observers, pObserver);
}

BOOL TUIBroadcast::ReflectOnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const std::weak_ptr<char> self = m_life;
    // Handlers may change m_observers, which would invalidate a loop over it. An observer added
    // during the offer waits for the next one.
    const std::vector<TUICmdTarget*> snapshot = m_observers;
    for (TUICmdTarget* observer : snapshot) {
        // Removed (or destroyed) by an earlier handler of this offer.
        if (!Contains(m_observers, observer))
            continue;
        const std::weak_ptr<char> alive = observer->m_life;
        // Offers can nest on one observer, so the earlier sender is put back afterwards rather
        // than null.
        TUIBroadcast* previous = observer->m_pSender;
        observer->m_pSender = this;
        const BOOL handled = observer->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (!alive.expired())
            observer->m_pSender = previous;
        // Once this broadcaster is gone its members can't be read, so the loop ends here even if
        // the message was declined.
        if (handled || self.expired())
            return handled;
    }
    return FALSE;
}
