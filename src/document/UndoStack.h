// CUndoStack: a document's undo and redo lists of user steps. Events recorded
// between the outermost BeginGroup and EndGroup form one step. At idle time
// the stack compresses steps and keeps the memory held by the steps of all
// stacks within a budget, by dropping the oldest steps or by moving them to
// two swap files (one per side) and reading them back when needed.
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <vector>

#include "Libraries/General/Configurable.h"
#include "document/UndoSwapFile.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"

class CCrestollDoc;
class CUndoCompressionJob;
class CUndoEvent;
class TCCompressedObject;

// One user step: its menu name and its events, newest first; either plain
// events or the same events compressed.
class CUndo : public CObject {
    DECLARE_SERIAL(CUndo)
public:
    static constexpr int nSchema = 10;

    CUndo();
    explicit CUndo(const CString& name);
    ~CUndo() override;
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;

    const CString& GetName() const { return m_strName; }
    void SetName(const CString& name) { m_strName = name; }
    bool IsEmpty() const { return m_events.empty() && m_compressed.empty(); }
    bool IsCompressed() const { return m_bCompressed; }
    int GetEventCount() const { return int(m_bCompressed ? m_compressed.size() : m_events.size()); }
    // Puts the event at the head (it is applied first).
    void AddEvent(std::unique_ptr<CUndoEvent> event);
    // Hands the events over, head first.
    std::vector<std::unique_ptr<CUndoEvent>> TakeEvents();
    // Compressed byte counts, or the events' own estimates.
    uint64_t GetSize() const;

    // The plain events, head first.
    std::vector<const CUndoEvent*> GetEvents() const;
    // The events, compressed in the same order, take the plain ones' place.
    void AdoptCompressed(std::vector<std::unique_ptr<TCCompressedObject>> compressed);
    // Expands against the document; throws on damaged data.
    void Expand(CCrestollDoc* document);
    // Set when compression failed, so that idle time does not retry it.
    bool m_bIncompressible = false;

    // The name is not stored.
    void Serialize(CArchive& ar) override;

private:
    CString m_strName;
    bool m_bCompressed = false;
    std::vector<std::unique_ptr<CUndoEvent>> m_events;  // head first
    std::vector<std::unique_ptr<TCCompressedObject>> m_compressed;
};

class CUndoStack : public CObject, public CConfigurable {
    DECLARE_DYNAMIC(CUndoStack)
public:
    explicit CUndoStack(CCrestollDoc* document = nullptr);
    ~CUndoStack() override;
    CUndoStack(const CUndoStack&) = delete;
    CUndoStack& operator=(const CUndoStack&) = delete;

    // The document that compressed and swapped events are read back
    // against. Without it the stack takes the document of the first event
    // it is given.
    void SetDocument(CCrestollDoc* document) { m_pDocument = document; }
    CCrestollDoc* GetDocument() const { return m_pDocument; }

    void BeginGroup();
    void EndGroup();
    // Inside a group: the event goes to the open step (null is ignored);
    // the step takes the first non-empty name; the redo list is cleared.
    void AddEvent(std::unique_ptr<CUndoEvent> event, const char* name);
    void Undo();
    void Redo();
    // Steps in memory or on disk.
    bool CanUndo() const;
    bool CanRedo() const;
    CString GetUndoName();
    CString GetRedoName();
    void ClearUndo();
    void ClearRedo();
    void ClearAll();
    // The idle step; true while more idle work remains. Never throws.
    bool ManageMemory();
    // Another document became active: with disk use every step goes to
    // disk.
    void Deactivate();

    int GetGroupNesting() const { return m_nNesting; }
    int GetUndoCount() const { return int(m_undo.steps.size()); }
    int GetRedoCount() const { return int(m_redo.steps.size()); }
    int GetUndoDiskCount() const { return int(m_undo.offsets.size()); }
    int GetRedoDiskCount() const { return int(m_redo.offsets.size()); }
    int64_t GetDiskBytes() const { return m_nDiskBytes; }
    bool IsPending() const { return m_bPending; }
    // A step is being compressed away from this thread.
    bool IsCompressing() const { return m_pJob != nullptr; }
    bool IsDiskDisabled() const { return m_bDiskFailed; }
    const CUndo* GetUndoStep(int index) const;
    const CUndo* GetRedoStep(int index) const;

    // Bytes held in memory by the steps of every stack; 64 bits, as a few
    // large pictures' steps pass 4 GiB.
    static uint64_t s_totalSize;

    // Compression code for a level: 0 gives 1 (none), 1-9 give level + 2,
    // anything else 0.
    static int CompressionCode(int level);
    // percent (clamped to 1..100) x ((available + total) / 100), in 64 bits.
    static uint64_t ComputeBudget(int percent, uint64_t availableMemory, uint64_t totalSize);
    // The budget from the preferences and the memory available now.
    static uint64_t GetMemoryBudget();
    // Physical memory available; tests fix it (a negative value reads the
    // system again).
    static uint64_t GetAvailableMemory();
    static void SetAvailableMemoryOverride(int64_t bytes);

    // The stack keeps no settings of its own.
    void SaveSection(const char* section) override;
    void LoadSection(const char* section) override;

private:
    using StepList = std::list<std::unique_ptr<CUndo>>;
    struct Side {
        StepList steps;               // most recent at the front
        std::deque<int64_t> offsets;  // swap offsets, most recent at the front
        CUndoSwapFile file;
    };

    bool UseDisk() const;
    // compress false: steps due for compression are left for idle time, and
    // the budget with them (*deferred set).
    bool ManageMemoryStep(bool compress, bool* deferred);
    void RunPendingWork();
    bool HasCompressibleStep() const;
    // Stops the compression under way when it works on the step (any step
    // when null).
    void DropJob(const CUndo* step);
    void DropJobIn(const Side& side);
    // Takes the result of the job that is over into its step.
    void FinishJob(std::unique_ptr<CUndoCompressionJob> job);
    void ApplyStep(Side& source, Side& target);
    std::unique_ptr<CUndo> PopStep(Side& side);
    // Puts a finished step on top of a side's list and counts its bytes.
    void PushStep(Side& side, std::unique_ptr<CUndo> step);
    // Compresses the step here when it is small, else starts a job for it;
    // false when nothing was done.
    bool CompressStep(CUndo& step);
    void DeleteOldest(Side& side);
    // Deletes the oldest steps of both sides, each keeping its newest.
    void DeleteWithinBudget(uint64_t budget);
    bool SpillStep(Side& side);
    bool ReadBackStep(Side& side);
    void TrimSwapFile(Side& side, int64_t length);
    // Forgets every step of the side on disk and deletes its file.
    void DropDisk(Side& side);
    void ClearSide(Side& side);
    // Disk use stops for the rest of the stack's life.
    void DisableDisk();

    CCrestollDoc* m_pDocument = nullptr;
    Side m_undo;
    Side m_redo;
    int m_nNesting = 0;
    std::unique_ptr<CUndo> m_pOpen;
    int64_t m_nDiskBytes = 0;
    bool m_bPending = false;
    bool m_bDiskFailed = false;
    // The step being compressed by a worker thread, if any.
    std::unique_ptr<CUndoCompressionJob> m_pJob;
};
