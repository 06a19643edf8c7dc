/*
 * Keeps a document's undo and redo history and holds its memory within a budget. Events gathered
 * between BeginGroup and the matching EndGroup become one CUndo step. ApplyStep takes the newest
 * step of one side, applies its events and pushes the inverse onto the other side. On each side
 * the newest step is at the front; when memory runs short, the oldest steps in memory go to that
 * side's swap file and come back in reverse order. ManageMemoryStep compresses, spills and
 * deletes. s_totalSize is shared by the stacks, so each step that enters or leaves memory, or
 * changes size there, must be booked in it.
 */
#include "document/UndoStack.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "document/CrestollDoc.h"
#include "document/Preferences.h"
#include "document/ReadOwnedObject.h"
#include "document/UndoBitmapCache.h"
#include "document/UndoCompression.h"
#include "document/UndoEvent.h"
#include "platform/common/TCCompressedObject.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/MemFile.h"

IMPLEMENT_SERIAL(CUndo, CObject, VERSIONABLE_SCHEMA | CUndo::nSchema)
IMPLEMENT_DYNAMIC(CUndoStack, CObject)

uint64_t CUndoStack::s_totalSize = 0;

namespace {

// Negative means no override; 0 is a real value and stands for no available memory at all.
int64_t g_availableOverride = -1;

// Steps archived to at most this many bytes are compressed within the idle
// call (a few milliseconds); larger ones go to a worker thread.
constexpr size_t kCompressHereBytes = size_t(1) << 20;
// How long an idle call waits for the worker before it lets input in.
constexpr std::chrono::milliseconds kJobWait(5);

void TotalAdd(uint64_t bytes)
{
    CUndoStack::s_totalSize += bytes;
}

// Clamped at zero because the total is unsigned: subtracting more than it holds would wrap to a
// huge number and make every budget look exceeded.
void TotalSub(uint64_t bytes)
{
    CUndoStack::s_totalSize -= std::min(bytes, CUndoStack::s_totalSize);
}

}  // namespace

// --- CUndo

CUndo::CUndo() = default;
CUndo::CUndo(const CString& name) : m_strName(name) {}
CUndo::~CUndo() = default;

// Inserting at the front keeps the events newest first, the order in which they must be applied.
// Events A then B are held as B, A; undoing applies B, then A, and adding their inverses the same
// way gives A', B', which is the right order for the redo.
void CUndo::AddEvent(std::unique_ptr<CUndoEvent> event)
{
    m_events.insert(m_events.begin(), std::move(event));
}

std::vector<std::unique_ptr<CUndoEvent>> CUndo::TakeEvents()
{
    return std::move(m_events);
}

// Counts whichever form the step holds, packed or plain, so the result changes when the step is
// compressed or expanded. A step counted in the total must therefore be taken out at its old size
// before it changes form. A negative event size counts as 0, as the cast to unsigned would make it
// enormous.
uint64_t CUndo::GetSize() const
{
    uint64_t size = 0;
    for (const auto& object : m_compressed)
        size += object->GetCompressedSize();
    for (const auto& event : m_events)
        size += uint64_t(std::max<int64_t>(0, event->GetSize()));
    return size;
}

std::vector<const CUndoEvent*> CUndo::GetEvents() const
{
    std::vector<const CUndoEvent*> events;
    for (const auto& event : m_events)
        events.push_back(event.get());
    return events;
}

// Replaces the events for good; from here on they exist only in packed form and Expand must run
// before TakeEvents has anything to give.
void CUndo::AdoptCompressed(std::vector<std::unique_ptr<TCCompressedObject>> compressed)
{
    m_events.clear();
    m_compressed = std::move(compressed);
    m_bCompressed = true;
}

// Does nothing on a plain step. The events are collected in a local list first, so an exception
// from one object leaves the packed form as it was. The running total is not touched here:
// ApplyStep expands a step after PopStep has already subtracted it.
void CUndo::Expand(CCrestollDoc* document)
{
    if (!m_bCompressed)
        return;
    std::vector<std::unique_ptr<CUndoEvent>> events;
    for (const auto& object : m_compressed) {
        std::unique_ptr<CObject> expanded(object->Expand(document));
        // Ownership moves to the event list only when the object is an event; anything else is
        // deleted with the unique_ptr and left out of the step.
        if (auto* event = dynamic_cast<CUndoEvent*>(expanded.get())) {
            expanded.release();
            events.emplace_back(event);
        }
    }
    m_events = std::move(events);
    m_compressed.clear();
    m_bCompressed = false;
}

// The record is a version, the compressed flag, the event count and events, then the packed count
// and objects; storing and loading must keep the same order. m_bIncompressible is not part of it.
// A null object ends the load with an exception, on which ReadBackStep gives up that side's swap
// file.
void CUndo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << int(10) << BYTE(m_bCompressed ? 1 : 0) << int(m_events.size());
        for (const auto& event : m_events)
            ar.WriteObject(event.get());
        ar << int(m_compressed.size());
        for (const auto& object : m_compressed)
            ar.WriteObject(object.get());
        return;
    }
    int version = 0;
    BYTE compressed = 0;
    ar >> version >> compressed;
    m_bCompressed = compressed != 0;
    int count = 0;
    ar >> count;
    CheckLoadedObjectCount(ar, count);
    m_events.clear();
    for (int i = 0; i < count; ++i) {
        auto event = ReadOwnedObject<CUndoEvent>(ar);
        if (!event)
            ar.ThrowException(CArchiveException::genericException);
        m_events.push_back(std::move(event));
    }
    ar >> count;
    CheckLoadedObjectCount(ar, count);
    m_compressed.clear();
    for (int i = 0; i < count; ++i) {
        auto object = ReadOwnedObject<TCCompressedObject>(ar);
        if (!object)
            ar.ThrowException(CArchiveException::genericException);
        m_compressed.push_back(std::move(object));
    }
}

// --- CUndoStack: groups, undo and redo

CUndoStack::CUndoStack(CCrestollDoc* document) : m_pDocument(document) {}

// The compression job points to a step of this stack, so it goes before the steps do. Clearing
// both sides also takes their sizes out of the shared total, which outlives this stack.
CUndoStack::~CUndoStack()
{
    m_pJob.reset();
    ClearUndo();
    ClearRedo();
    // Bitmaps kept for the next record would outlive the document's need.
    UndoBitmapCache::Clear();
}

// Once a disk operation has failed, m_bDiskFailed overrules the preference and no more steps are
// spilled.
bool CUndoStack::UseDisk() const
{
    return GetPreferences()->GetUndoUseDisk() && !m_bDiskFailed;
}

// Runs memory management without compression until it reports nothing more to do. An exception
// ends the round instead of reaching the edit or undo that called it.
void CUndoStack::RunPendingWork()
{
    // Compression stays with idle time: an Undo or a new edit waits for
    // none of it, and a step not yet compressed applies as it is.
    while (m_bPending) {
        bool more = false;
        bool deferred = false;
        try {
            more = ManageMemoryStep(false, &deferred);
        } catch (...) {
            more = false;
        }
        // The flag stays set when the work was put off for compression, so that idle time still
        // picks it up.
        if (!more) {
            m_bPending = deferred;
            break;
        }
    }
}

// A true result makes ManageMemoryStep postpone the budget work, since compressing may free enough
// that no step has to be spilled or deleted. A running job counts too, as its step has not shrunk
// yet.
bool CUndoStack::HasCompressibleStep() const
{
    if (m_pJob)
        return true;
    if (CompressionCode(GetPreferences()->GetUndoCompressionLevel()) == 1)
        return false;
    for (const Side* side : {&m_undo, &m_redo})
        for (const auto& step : side->steps)
            if (!step->IsCompressed() && !step->m_bIncompressible)
                return true;
    return false;
}

// Must run before a step is removed or applied, because the job keeps a pointer to it. A null step
// drops whatever job there is.
void CUndoStack::DropJob(const CUndo* step)
{
    if (m_pJob && (!step || m_pJob->GetStep() == step))
        m_pJob.reset();
}

void CUndoStack::DropJobIn(const Side& side)
{
    if (!m_pJob)
        return;
    for (const auto& step : side.steps)
        if (step.get() == m_pJob->GetStep()) {
            m_pJob.reset();
            return;
        }
}

// Swaps the step's events for the packed result and corrects the total by the difference: a step
// of 1000 bytes packed to 300 lowers it by 700. The old size has to be read before
// AdoptCompressed, which discards the events. On failure the step is marked so that it is not
// tried again on every idle call.
void CUndoStack::FinishJob(std::unique_ptr<CUndoCompressionJob> job)
{
    CUndo& step = *job->GetStep();
    try {
        auto compressed = job->TakeResult();
        const uint64_t before = step.GetSize();
        step.AdoptCompressed(std::move(compressed));
        TotalSub(before);
        TotalAdd(step.GetSize());
    } catch (...) {
        step.m_bIncompressible = true;
    }
}

void CUndoStack::BeginGroup()
{
    // Only the outermost group starts a step; inner groups add their events to it. Pending work is
    // done first, while no step is half built.
    if (m_nNesting == 0) {
        RunPendingWork();
        m_pOpen = std::make_unique<CUndo>();
    }
    ++m_nNesting;
}

// A call without an open group is ignored. When the outermost group closes, an empty step is
// thrown away, and so is any step while undo is disabled.
void CUndoStack::EndGroup()
{
    if (m_nNesting <= 0)
        return;
    if (--m_nNesting > 0)
        return;
    std::unique_ptr<CUndo> step = std::move(m_pOpen);
    if (step && !step->IsEmpty() && GetPreferences()->GetUndoEnabled()) {
        PushStep(m_undo, std::move(step));
        m_bPending = true;
    }
}

// The open step is not part of the total while it collects events; it is counted here, with its
// final size.
void CUndoStack::PushStep(Side& side, std::unique_ptr<CUndo> step)
{
    TotalAdd(step->GetSize());
    side.steps.push_front(std::move(step));
}

// Outside a group the event is simply destroyed. The first non-empty name given in a group names
// the whole step; later ones are ignored. A new event also clears the redo side, whose steps lead
// on from a state the document is now leaving.
void CUndoStack::AddEvent(std::unique_ptr<CUndoEvent> event, const char* name)
{
    if (!event || !m_pOpen)
        return;
    if (!m_pDocument)
        m_pDocument = event->GetDocument();
    if (m_pOpen->IsCompressed()) {
        try {
            m_pOpen->Expand(m_pDocument);
        } catch (...) {
        }
    }
    m_pOpen->AddEvent(std::move(event));
    if (name && *name && m_pOpen->GetName().IsEmpty())
        m_pOpen->SetName(name);
    ClearRedo();
}

// Returns the newest step, fetched from the swap file if none is in memory, or null. The job is
// dropped and the size subtracted before the caller gets it, so the caller may expand or destroy
// the step without further accounting.
std::unique_ptr<CUndo> CUndoStack::PopStep(Side& side)
{
    // Steps already on disk stay reachable even when disk use stopped since.
    if (side.steps.empty())
        ReadBackStep(side);
    if (side.steps.empty())
        return nullptr;
    DropJob(side.steps.front().get());
    std::unique_ptr<CUndo> step = std::move(side.steps.front());
    side.steps.pop_front();
    TotalSub(step->GetSize());
    return step;
}

// Undo and redo are the same operation with the sides exchanged. Each event's Apply changes the
// document and returns the event that reverses it; these build the inverse step under the same
// name.
void CUndoStack::ApplyStep(Side& source, Side& target)
{
    if (source.steps.empty() && source.offsets.empty())
        return;
    RunPendingWork();
    std::unique_ptr<CUndo> step = PopStep(source);
    if (!step)
        return;
    auto inverse = std::make_unique<CUndo>(step->GetName());
    try {
        step->Expand(m_pDocument);
    } catch (...) {
        // The older steps of this side no longer follow from the document's
        // state: drop them with the damaged one.
        ClearSide(source);
        m_bPending = true;
        return;
    }
    // An event that returns no inverse leaves the opposite step incomplete. The older steps on
    // that side depend on it, so the whole target side is cleared; the source side is still valid
    // and stays.
    bool lost = false;
    for (auto& event : step->TakeEvents()) {
        std::unique_ptr<CUndoEvent> back = event->Apply();
        if (back)
            inverse->AddEvent(std::move(back));
        else
            lost = true;
    }
    // Frees the applied step before the pending budget work is asked for, so that the two
    // directions are not both held longer than needed.
    step.reset();
    PushStep(target, std::move(inverse));
    if (lost)
        ClearSide(target);
    m_bPending = true;
}

void CUndoStack::Undo()
{
    ApplyStep(m_undo, m_redo);
}

void CUndoStack::Redo()
{
    ApplyStep(m_redo, m_undo);
}

bool CUndoStack::CanUndo() const
{
    return m_undo.steps.size() + m_undo.offsets.size() > 0;
}

bool CUndoStack::CanRedo() const
{
    return m_redo.steps.size() + m_redo.offsets.size() > 0;
}

// May read a step back from disk to learn its name, which is why asking for a name can change the
// stack and the total.
CString CUndoStack::GetUndoName()
{
    if (m_undo.steps.empty())
        ReadBackStep(m_undo);
    return m_undo.steps.empty() ? CString() : m_undo.steps.front()->GetName();
}

CString CUndoStack::GetRedoName()
{
    if (m_redo.steps.empty())
        ReadBackStep(m_redo);
    return m_redo.steps.empty() ? CString() : m_redo.steps.front()->GetName();
}

// Index 0 is the newest step. Steps in the swap file are not reachable here, so null does not mean
// that the history ends.
const CUndo* CUndoStack::GetUndoStep(int index) const
{
    if (index < 0 || index >= int(m_undo.steps.size()))
        return nullptr;
    return std::next(m_undo.steps.begin(), index)->get();
}

const CUndo* CUndoStack::GetRedoStep(int index) const
{
    if (index < 0 || index >= int(m_redo.steps.size()))
        return nullptr;
    return std::next(m_redo.steps.begin(), index)->get();
}

void CUndoStack::ClearSide(Side& side)
{
    DropJobIn(side);
    for (const auto& step : side.steps)
        TotalSub(step->GetSize());
    side.steps.clear();
    DropDisk(side);
}

// The length must be read before Remove, since it is what leaves the disk count. Steps in memory
// are not affected.
void CUndoStack::DropDisk(Side& side)
{
    const int64_t length = side.file.GetLength();
    if (length > 0)
        m_nDiskBytes = std::max<int64_t>(0, m_nDiskBytes - length);
    side.offsets.clear();
    side.file.Remove();
}

void CUndoStack::ClearUndo()
{
    ClearSide(m_undo);
}

void CUndoStack::ClearRedo()
{
    ClearSide(m_redo);
}

void CUndoStack::ClearAll()
{
    ClearUndo();
    ClearRedo();
}

void CUndoStack::DisableDisk()
{
    m_bDiskFailed = true;
}

// Writes out even the newest step of each side, unlike the budget work, so that an inactive
// document holds no steps in memory. They go oldest first, which puts the newest at the end of the
// file, where ReadBackStep starts.
void CUndoStack::Deactivate()
{
    if (!UseDisk())
        return;
    // After a failed write the remaining steps stay in memory.
    while (UseDisk() && (!m_undo.steps.empty() || !m_redo.steps.empty())) {
        if (!m_undo.steps.empty())
            SpillStep(m_undo);
        if (UseDisk() && !m_redo.steps.empty())
            SpillStep(m_redo);
    }
}

void CUndoStack::SaveSection(const char*) {}

void CUndoStack::LoadSection(const char*) {}

// --- Budget and compression

int CUndoStack::CompressionCode(int level)
{
    // Code 1 is what callers take as compression switched off. Levels 1 to 9 become 3 to 11, and
    // any other level gives 0, with which steps are still compressed.
    if (level == 0)
        return 1;
    if (level >= 1 && level <= 9)
        return level + 2;
    return 0;
}

// Memory already used by undo counts as available, so the budget does not shrink merely because
// the history grows. With 20 percent, 900 bytes available and 100 in use it is 20 * (1000 / 100) =
// 200. Dividing first keeps the product from overflowing, at the cost of dropping a remainder
// below 100.
uint64_t CUndoStack::ComputeBudget(int percent, uint64_t availableMemory, uint64_t totalSize)
{
    const uint64_t clamped = uint64_t(std::clamp(percent, 1, 100));
    return clamped * ((availableMemory + totalSize) / 100);
}

void CUndoStack::SetAvailableMemoryOverride(int64_t bytes)
{
    g_availableOverride = bytes;
}

uint64_t CUndoStack::GetAvailableMemory()
{
    if (g_availableOverride >= 0)
        return uint64_t(g_availableOverride);
    // Reads the file as triples of key, number and unit, and stops at the first entry that does
    // not fit. The number is in units of 1024 bytes.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:")
            return value * 1024;
    }
    // Fallback when the entry was not found. If this fails too the result is 0, and the budget
    // becomes a percentage of what undo already holds.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

uint64_t CUndoStack::GetMemoryBudget()
{
    return ComputeBudget(GetPreferences()->GetUndoMemoryBudgetPercent(), GetAvailableMemory(), s_totalSize);
}

// True means that this idle call has done its share: the step was packed here or handed to a
// worker. False lets the caller try the next step, also after a failure, which marks the step as
// incompressible.
bool CUndoStack::CompressStep(CUndo& step)
{
    const int code = CompressionCode(GetPreferences()->GetUndoCompressionLevel());
    if (code == 1 || step.IsCompressed() || step.m_bIncompressible)
        return false;
    std::unique_ptr<CUndoCompressionJob> job;
    try {
        job = std::make_unique<CUndoCompressionJob>(step, code, m_pDocument);
    } catch (...) {
        step.m_bIncompressible = true;
        return false;
    }
    if (job->GetSize() <= kCompressHereBytes) {
        job->RunHere();
        FinishJob(std::move(job));
        return step.IsCompressed();
    }
    job->Start();
    m_pJob = std::move(job);
    return true;
}

void CUndoStack::DeleteOldest(Side& side)
{
    if (side.steps.empty())
        return;
    DropJob(side.steps.back().get());
    TotalSub(side.steps.back()->GetSize());
    side.steps.pop_back();
}

// The newest step of each side is spared, so the total may stay above the budget. It also includes
// other stacks, whose steps cannot be deleted from here.
void CUndoStack::DeleteWithinBudget(uint64_t budget)
{
    while (s_totalSize > budget && (m_undo.steps.size() > 1 || m_redo.steps.size() > 1)) {
        if (m_undo.steps.size() > 1)
            DeleteOldest(m_undo);
        if (s_totalSize > budget && m_redo.steps.size() > 1)
            DeleteOldest(m_redo);
    }
}

// --- Swap files

bool CUndoStack::SpillStep(Side& side)
{
    if (side.steps.empty())
        return false;
    // The step leaves memory and the total before it is written, so from here on the file holds
    // the only copy.
    DropJob(side.steps.back().get());
    std::unique_ptr<CUndo> step = std::move(side.steps.back());
    side.steps.pop_back();
    TotalSub(step->GetSize());
    std::vector<BYTE> bytes;
    bool ok = side.file.Open();
    if (ok) {
        try {
            CMemFile memory(0x10000);
            CArchive ar(&memory, CArchive::store);
            ar.m_pDocument = m_pDocument;
            ar.WriteObject(step.get());
            ar.Close();
            bytes = memory.GetBytes();
        } catch (...) {
            ok = false;
        }
    }
    const int64_t offset = ok ? side.file.Append(bytes) : -1;
    if (offset < 0) {
        // The step is lost, and with it every older one on disk, which
        // could no longer be reached in order.
        DropDisk(side);
        DisableDisk();
        return false;
    }
    // Records are appended, so the newest one on disk has the highest offset and stands first in
    // the list. ReadBackStep relies on this when it cuts the file at that offset.
    side.offsets.push_front(offset);
    m_nDiskBytes += int64_t(bytes.size());
    return true;
}

// Takes the last record of the file and makes it the oldest step in memory; at the back of the
// list it lands behind any newer steps. A record that cannot be read costs the side its whole swap
// file.
bool CUndoStack::ReadBackStep(Side& side)
{
    if (side.offsets.empty())
        return false;
    const int64_t offset = side.offsets.front();
    side.offsets.pop_front();
    const int64_t length = side.file.GetLength();
    std::vector<uint8_t> bytes;
    std::unique_ptr<CUndo> step;
    if (length >= offset && side.file.ReadFrom(offset, bytes)) {
        try {
            CMemFile memory(bytes.data(), UINT(bytes.size()));
            CArchive ar(&memory, CArchive::load);
            ar.m_pDocument = m_pDocument;
            step = ReadOwnedObject<CUndo>(ar);
        } catch (...) {
            step.reset();
        }
    }
    if (!step) {
        // Older steps of this side would no longer apply in order.
        DropDisk(side);
        return false;
    }
    m_nDiskBytes = std::max<int64_t>(0, m_nDiskBytes - (length - offset));
    side.file.Truncate(offset);
    TotalAdd(step->GetSize());
    side.steps.push_back(std::move(step));
    return true;
}

// Shortens the file from its start, where the oldest steps are, and only at record boundaries.
// With 1000 bytes, offsets 700, 400, 0 and a limit of 650, the record at 0 goes because 1000 is
// too long; the tail from 400 has 600 bytes and stays. The offsets become 300 and 0.
void CUndoStack::TrimSwapFile(Side& side, int64_t length)
{
    if (side.offsets.empty() || !side.file.IsOpen())
        return;
    const int64_t fileLength = side.file.GetLength();
    if (fileLength <= length)
        return;
    size_t keep = side.offsets.size();
    while (keep > 0 && fileLength - side.offsets[keep - 1] > length)
        --keep;
    if (keep == side.offsets.size())
        return;
    // Even the newest record alone is longer than the limit, so nothing can be kept.
    if (keep == 0) {
        DropDisk(side);
        return;
    }
    const int64_t dropped = side.offsets[keep - 1];
    if (!side.file.KeepTail(dropped)) {
        DropDisk(side);
        DisableDisk();
        return;
    }
    side.offsets.resize(keep);
    for (int64_t& offset : side.offsets)
        offset -= dropped;
    m_nDiskBytes = std::max<int64_t>(0, m_nDiskBytes - dropped);
}

// --- The idle step

bool CUndoStack::ManageMemory()
{
    bool more = false;
    try {
        more = ManageMemoryStep(true, nullptr);
    } catch (...) {
        more = false;
    }
    if (!more)
        m_bPending = false;
    return more;
}

// Does one stage per call and returns true after reading a step back or while compression goes on.
// Only when neither has anything left does it look at the budget, and that part runs to its end in
// one call.
bool CUndoStack::ManageMemoryStep(bool compress, bool* deferred)
{
    const CPreferences* prefs = GetPreferences();
    if (m_undo.steps.empty() && m_redo.steps.empty())
        return false;
    if (!prefs->GetUndoEnabled()) {
        ClearUndo();
        ClearRedo();
        return false;
    }
    // Each side keeps its newest step in memory.
    bool readBack = false;
    if (m_undo.steps.empty())
        readBack |= ReadBackStep(m_undo);
    if (m_redo.steps.empty())
        readBack |= ReadBackStep(m_redo);
    if (readBack)
        return true;

    // deferred may be null when compress is true; the order of this test keeps it from being used
    // then.
    if (!compress && HasCompressibleStep()) {
        *deferred = true;
        return false;
    }
    // A step being compressed: wait a little for it, then let input in.
    if (m_pJob) {
        // Moving the job into FinishJob leaves m_pJob empty, so the next call can start on another
        // step.
        if (m_pJob->Wait(kJobWait))
            FinishJob(std::move(m_pJob));
        return true;
    }
    // One step compressed per call, newest first, alternating sides.
    auto u = m_undo.steps.begin();
    auto r = m_redo.steps.begin();
    while (u != m_undo.steps.end() || r != m_redo.steps.end()) {
        if (u != m_undo.steps.end() && CompressStep(**u++))
            return true;
        if (r != m_redo.steps.end() && CompressStep(**r++))
            return true;
    }

    if (m_undo.steps.size() <= 1 && m_redo.steps.size() <= 1)
        return false;
    uint64_t budget = GetMemoryBudget();
    // Nothing is spilled up to the full budget, but once it is exceeded the target is a quarter of
    // it. The gap keeps a few new steps from starting disk writes again at once.
    if (s_totalSize <= budget)
        return false;

    if (UseDisk() && (!m_undo.file.Open() || !m_redo.file.Open()))
        DisableDisk();
    if (!UseDisk()) {
        DeleteWithinBudget(budget);
        return false;
    }

    // Bytes to move so that a quarter of the budget remains, the newest step
    // of each side never counted.
    uint64_t sum = 0;
    {
        auto ui = m_undo.steps.rbegin();
        auto ri = m_redo.steps.rbegin();
        // In reverse order the newest step is the last one, so stopping just before rend leaves it
        // out. An empty list has no such element and needs its own case.
        const auto uEnd = m_undo.steps.empty() ? m_undo.steps.rend() : std::prev(m_undo.steps.rend());
        const auto rEnd = m_redo.steps.empty() ? m_redo.steps.rend() : std::prev(m_redo.steps.rend());
        while ((ui != uEnd || ri != rEnd) && s_totalSize > sum + budget / 4) {
            if (ui != uEnd)
                sum += (*ui++)->GetSize();
            if (ri != rEnd && s_totalSize > sum + budget / 4)
                sum += (*ri++)->GetSize();
        }
    }
    const int64_t diskSize = int64_t(uint32_t(prefs->GetUndoDiskSize()));
    // When the planned bytes do not fit, both files shrink by a tenth per round until the sum is
    // within two thirds of the limit. With a limit of 900, files of 500 and 300 and 200 bytes to
    // add, the target is 600, and seven rounds leave 237 and 142. If the new bytes alone exceed
    // the target, both lengths fall to 0 and the files are emptied.
    if (m_nDiskBytes + int64_t(sum) > diskSize) {
        int64_t a = std::max<int64_t>(0, m_undo.file.GetLength());
        int64_t b = std::max<int64_t>(0, m_redo.file.GetLength());
        const int64_t target = diskSize / 3 * 2;
        if (a + b > 0) {
            while (a + b + int64_t(sum) > target && (a > 0 || b > 0)) {
                a = int64_t(float(a) * 0.9f);
                b = int64_t(float(b) * 0.9f);
            }
            TrimSwapFile(m_undo, a);
            TrimSwapFile(m_redo, b);
        }
        // Still too much for the disk: the oldest steps in memory are deleted instead of written,
        // and their sizes leave the planned sum. It stops as soon as the rest fits, the budget is
        // met or each side is down to one step.
        while (m_nDiskBytes + int64_t(sum) > diskSize && s_totalSize > budget &&
               (m_undo.steps.size() > 1 || m_redo.steps.size() > 1)) {
            if (m_undo.steps.size() > 1) {
                sum -= std::min<uint64_t>(sum, m_undo.steps.back()->GetSize());
                DeleteOldest(m_undo);
            }
            if (m_redo.steps.size() > 1) {
                sum -= std::min<uint64_t>(sum, m_redo.steps.back()->GetSize());
                DeleteOldest(m_redo);
            }
        }
        // Trimming may have removed a swap file, so both are opened again before the spill.
        if (!m_undo.file.Open() || !m_redo.file.Open())
            DisableDisk();
    }
    // The deletions above changed the total, and the budget depends on it, so it is worked out
    // again.
    budget = GetMemoryBudget();
    if (s_totalSize > budget && UseDisk()) {
        bool written = true;
        // Each round moves at most one step per side, oldest first. A round that writes nothing,
        // because both sides are down to their newest step or the write failed, ends the loop.
        while (written && s_totalSize > budget / 4 && UseDisk()) {
            written = false;
            if (m_undo.steps.size() > 1)
                written |= SpillStep(m_undo);
            if (m_redo.steps.size() > 1)
                written |= SpillStep(m_redo);
        }
        // A swap file that failed on the way: the budget still holds.
        if (!UseDisk())
            DeleteWithinBudget(budget);
    }
    return false;
}
