/*
 * Supplies the defaults and the base archive record of undo events: applying restores nothing and
 * yields no inverse, and the size is zero unless a derived kind overrides it. Creation by kind is
 * passed to the factory.
 */
#include "document/UndoEvent.h"

#include "document/CrestollDoc.h"
#include "document/UndoFactory.h"
#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(CUndoEvent, CObject, VERSIONABLE_SCHEMA | CUndoEvent::nSchema)

std::unique_ptr<CUndoEvent> CUndoEvent::Apply()
{
    return nullptr;
}

int64_t CUndoEvent::GetSize() const
{
    return 0;
}

void CUndoEvent::Serialize(CArchive& ar)
{
    // The document is never stored: the stack reads its steps back against
    // its own document.
    if (ar.IsStoring()) {
        ar << int(10) << int(0) << m_nReserved;
    } else {
        int version = 0, handle = 0;
        ar >> version >> handle >> m_nReserved;
        // Null when the archive's document is not a CCrestollDoc.
        m_pDocument = dynamic_cast<CCrestollDoc*>(ar.m_pDocument);
    }
}

std::unique_ptr<CUndoEvent> CreateUndoEventFor(CCrestollDoc* document, int kind)
{
    return GetUndoFactory().CreateUndoEvent(document, kind);
}
