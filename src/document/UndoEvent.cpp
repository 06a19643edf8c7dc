#include "document/UndoEvent.h"

IMPLEMENT_SERIAL(CUndoEvent, CObject, VERSIONABLE_SCHEMA | CUndoEvent::nSchema)

std::unique_ptr<CUndoEvent> CUndoEvent::Apply()
{
    return nullptr;
}

int CUndoEvent::GetSize() const
{
    return 0;
}
