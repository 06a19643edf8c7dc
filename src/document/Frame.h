// Animation frames. A frame says which layers it shows, where and how opaque
// each one is, how long the frame stays and how it is disposed of before the
// next one.
//
// Entries name their layer by the stable id the document gives each layer,
// never by pointer: an entry whose layer has left the document simply stops
// matching anything and is left out when the frame is stored. The stored
// record holds layer indices (bottom layer 0); a CLayerIndexResolver, which
// the document implements, turns ids into indices and back.
//
// For the document: set CArchive::m_pDocument to itself (a
// CLayerIndexResolver) before its frames are stored or loaded, or call
// Serialize(ar, resolver) directly when another document's list applies;
// check the stored frame count with CheckLoadedObjectCount and read each
// frame with ReadOwnedObject (document/ReadOwnedObject.h) so that a frame
// can never be owned twice. Assign each frame an id (SetId) as it enters the
// frame list; Copy and Duplicate leave ids alone.
#pragma once

#include "platform/framework/Archive.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"

#include <memory>
#include <vector>

// The document's layer list as the frame records see it. Serialize finds it
// as the archive's document (CArchive::m_pDocument) when that object
// implements this interface.
class CLayerIndexResolver {
public:
    virtual ~CLayerIndexResolver() = default;
    virtual int GetLayerCount() const = 0;
    // Index (bottom = 0) of the layer with this id; -1 when it is not in
    // the list.
    virtual int GetLayerIndexOfId(int layerId) const = 0;
    // Id of the layer at index; called only with 0 <= index < count.
    virtual int GetLayerIdAt(int index) const = 0;
};

// One layer as a frame shows it.
struct CFrameEntry {
    static constexpr int kNoLayer = -1;

    int m_nLayerId = kNoLayer;
    int x = 0;  // the layer's position in this frame
    int y = 0;
    int opacity = 100;  // percent, 0 to 100
    bool included = false;  // the layer is shown in this frame
};

class CFrame : public CObject {
    DECLARE_SERIAL(CFrame)
public:
    static constexpr int nSchema = 16;
    static constexpr int kDisposalNone = 0;
    static constexpr int kDisposalBackground = 1;
    static constexpr int kDisposalPrevious = 2;
    static constexpr int kNoId = -1;

    CFrame() = default;
    ~CFrame() override = default;
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Replaces entries, delay and disposal by those of other; the name and
    // the id stay.
    virtual void Copy(const CFrame& other);
    // Bytes the frame accounts for in the undo budget.
    virtual int GetMemorySize() const;

    // Without an entry for the layer, appends one with these values and
    // included set; with one, only sets its included flag (position and
    // opacity stay). Returns the entry's index.
    int IncludeLayer(int layerId, int x, int y, int opacity);
    void ExcludeLayer(int layerId);
    bool IncludesLayer(int layerId) const;
    // Index of the layer's entry; -1 when none.
    int GetLayerIndex(int layerId) const;

    int GetEntryCount() const { return int(m_entries.size()); }
    CFrameEntry* GetEntry(int index) const { return m_entries[size_t(index)].get(); }
    // Iteration over the entries (null at the end). The cursor is shared:
    // iterations must not be nested.
    CFrameEntry* GetFirstEntry();
    CFrameEntry* GetNextEntry();
    void ClearEntries();

    // A new frame with the same delay and copies of every entry; disposal,
    // name and id keep their defaults.
    std::unique_ptr<CFrame> Duplicate() const;

    int GetDelay() const { return m_nDelay; }
    void SetDelay(int delay) { m_nDelay = delay; }
    int GetDisposal() const { return m_nDisposal; }
    void SetDisposal(int disposal) { m_nDisposal = disposal; }
    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    // The stable id the document assigns; kNoId until then.
    int GetId() const { return m_nId; }
    void SetId(int id) { m_nId = id; }

    // The frame record. Layer indices are resolved through the archive's
    // document when it is a CLayerIndexResolver.
    void Serialize(CArchive& ar) override;
    // With resolver null, ids are written and read as indices unchanged.
    void Serialize(CArchive& ar, const CLayerIndexResolver* resolver);

private:
    std::vector<std::unique_ptr<CFrameEntry>> m_entries;
    int m_nIteration = 0;
    int m_nDelay = 0;  // milliseconds
    int m_nDisposal = kDisposalBackground;
    CString m_strName;  // not stored
    int m_nId = kNoId;  // not stored
};
