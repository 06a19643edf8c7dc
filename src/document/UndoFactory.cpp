#include "document/UndoFactory.h"

#include "document/UndoEvent.h"

std::unique_ptr<CUndoEvent> CUndoFactory::CreateUndoEvent(CCrestollDoc*, int)
{
    // No event kinds exist yet: undo is switched off and every caller goes
    // on without it.
    return nullptr;
}

void CUndoFactory::DeleteUndoEvent(CUndoEvent* event)
{
    delete event;
}

CUndoFactory& GetUndoFactory()
{
    static CUndoFactory factory;
    return factory;
}
