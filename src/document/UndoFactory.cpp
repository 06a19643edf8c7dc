/*
 * Creates undo events from a kind number, hands out one shared factory, and ties an undo group to
 * a C++ scope. MakeUndoEvent reaches CreateUndoEvent through GetUndoFactory and passes its null
 * result on, so code using either has to cope with having no event.
 */
#include "document/UndoFactory.h"

#include <new>

#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/UndoEvents.h"

// MakeUndoEvent casts the result with static_cast and no check, so the class made for a kind here
// must be the class its callers name.
std::unique_ptr<CUndoEvent> CUndoFactory::CreateUndoEvent(CCrestollDoc* document, int kind)
{
    // Asked on each call, before anything is allocated.
    if (!GetPreferences()->GetUndoEnabled())
        return nullptr;
    // Only a failed allocation turns into null; another exception from an event's constructor
    // still reaches the caller.
    try {
        switch (kind) {
        case kUndoAddLayer: return std::make_unique<CUndoAddLayer>(document);
        case kUndoRemLayer: return std::make_unique<CUndoRemLayer>(document);
        case kUndoOrderLayer: return std::make_unique<CUndoOrderLayer>(document);
        case kUndoEditLayer: return std::make_unique<CUndoEditLayer>(document);
        case kUndoEditLayerProperties: return std::make_unique<CUndoEditLayerProperties>(document);
        case kUndoDiff: return std::make_unique<CUndoDiff>(document);
        case kUndoAddLayerEffect: return std::make_unique<CUndoAddLayerEffect>(document);
        case kUndoRemoveLayerEffect: return std::make_unique<CUndoRemoveLayerEffect>(document);
        case kUndoChangeLayerEffect: return std::make_unique<CUndoChangeLayerEffect>(document);
        case kUndoSelectionPos: return std::make_unique<CUndoSelectionPos>(document);
        case kUndoSelectionEdit: return std::make_unique<CUndoSelectionEdit>(document);
        case kUndoFrameAdd: return std::make_unique<CUndoFrameAdd>(document);
        case kUndoFrameRemove: return std::make_unique<CUndoFrameRemove>(document);
        case kUndoFrameMove: return std::make_unique<CUndoFrameMove>(document);
        case kUndoFrameChange: return std::make_unique<CUndoFrameChange>(document);
        case kUndoMove: return std::make_unique<CUndoMove>(document);
        case kUndoFlip: return std::make_unique<CUndoFlip>(document);
        case kUndoDeform: return std::make_unique<CUndoDeform>(document);
        case kUndoImageSlice: return std::make_unique<CUndoImageSlice>(document);
        case kUndoImageMap: return std::make_unique<CUndoImageMap>(document);
        case kUndoTextEdit: return std::make_unique<CUndoTextEdit>(document);
        case kUndoFormatChange: return std::make_unique<CUndoFormatChange>(document);
        default: return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CUndoFactory::DeleteUndoEvent(CUndoEvent* event)
{
    delete event;
}

CUndoFactory& GetUndoFactory()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // threads race.
    static CUndoFactory factory;
    return factory;
}

// The pointer is used here and again in the destructor, so the document must be non-null and
// outlive the scope.
CUndoGroupScope::CUndoGroupScope(CCrestollDoc* document) : m_document(document)
{
    m_document->BeginUndoGroup();
}

// Runs on early returns and exceptions too, so the group opened by the constructor gets its
// matching end.
CUndoGroupScope::~CUndoGroupScope()
{
    m_document->EndUndoGroup();
}
