// CUndoEvent: one recorded aspect of a document that an undo step can put
// back. Applying it restores that aspect and yields the event that redoes
// the change (its inverse).
//
// Events name layers by their index in the layer list and frames by their
// index or stable id, never by pointer, so that an event can be archived
// (compression, swap files) and read back against the same document.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/framework/Object.h"

class CArchive;
class CCrestollDoc;

// Kind codes of CUndoFactory::CreateUndoEvent.
enum UndoKind : int {
    kUndoAddLayer = 0,
    kUndoRemLayer = 1,
    kUndoOrderLayer = 2,
    kUndoEditLayer = 3,
    kUndoEditLayerProperties = 4,
    kUndoDiff = 5,
    kUndoAddLayerEffect = 6,
    kUndoRemoveLayerEffect = 7,
    kUndoChangeLayerEffect = 8,
    kUndoSelectionPos = 9,
    kUndoSelectionEdit = 10,
    kUndoFrameAdd = 11,
    kUndoFrameRemove = 12,
    kUndoFrameMove = 13,
    kUndoFrameChange = 14,
    kUndoMove = 15,
    kUndoFlip = 16,
    kUndoDeform = 17,
    kUndoImageSlice = 18,
    kUndoImageMap = 19,
    kUndoTextEdit = 20,
    kUndoFormatChange = 21,
    kUndoKindCount = 22
};

class CUndoEvent : public CObject {
    DECLARE_SERIAL(CUndoEvent)
public:
    static constexpr int nSchema = 10;

    CUndoEvent() = default;
    explicit CUndoEvent(CCrestollDoc* document) : m_pDocument(document), m_nReserved(0) {}
    ~CUndoEvent() override = default;
    CUndoEvent(const CUndoEvent&) = delete;
    CUndoEvent& operator=(const CUndoEvent&) = delete;

    // Restores the recorded state; the inverse event, or null when none
    // could be made.
    virtual std::unique_ptr<CUndoEvent> Apply();
    // Estimated bytes held; constant while the event sits in a list.
    virtual int64_t GetSize() const;

    // The base fields. On loading, the document is the archive's document
    // (the stack that reads its own steps back sets it).
    void Serialize(CArchive& ar) override;

    CCrestollDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CCrestollDoc* document) { m_pDocument = document; }

protected:
    // A new event of the kind for this event's document, or null (undo off,
    // out of memory).
    template <class T>
    std::unique_ptr<T> MakeInverse(int kind) const;

    CCrestollDoc* m_pDocument = nullptr;
    int m_nReserved = -1;
};

// Implemented with the factory; T must be the class of the kind.
std::unique_ptr<CUndoEvent> CreateUndoEventFor(CCrestollDoc* document, int kind);

template <class T>
std::unique_ptr<T> CUndoEvent::MakeInverse(int kind) const
{
    std::unique_ptr<CUndoEvent> event = CreateUndoEventFor(m_pDocument, kind);
    T* typed = dynamic_cast<T*>(event.get());
    if (!typed)
        return nullptr;
    event.release();
    return std::unique_ptr<T>(typed);
}
