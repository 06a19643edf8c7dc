// CUndoFactory: makes the undo event of a kind for a document.
#pragma once

#include <memory>

class CCrestollDoc;
class CUndoEvent;

class CUndoFactory {
public:
    virtual ~CUndoFactory() = default;

    // A new, empty event of the kind bound to the document; null while undo
    // is switched off, for an unknown kind, or when memory runs out.
    virtual std::unique_ptr<CUndoEvent> CreateUndoEvent(CCrestollDoc* document, int kind);
    // Deletes an event the caller kept; null accepted.
    virtual void DeleteUndoEvent(CUndoEvent* event);
};

// The one factory of the process.
CUndoFactory& GetUndoFactory();

// A new event of the kind as its own class (null as CreateUndoEvent).
template <class T>
std::unique_ptr<T> MakeUndoEvent(CCrestollDoc* document, int kind)
{
    return std::unique_ptr<T>(static_cast<T*>(GetUndoFactory().CreateUndoEvent(document, kind).release()));
}

// Keeps the document's undo group open for the scope.
class CUndoGroupScope {
public:
    explicit CUndoGroupScope(CCrestollDoc* document);
    ~CUndoGroupScope();
    CUndoGroupScope(const CUndoGroupScope&) = delete;
    CUndoGroupScope& operator=(const CUndoGroupScope&) = delete;

private:
    CCrestollDoc* m_document;
};
