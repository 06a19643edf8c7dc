/*
 * Keeps a frame's layer entries, looked up by layer id, and reads and writes them as a record of
 * layer indices. GetLayerIndex is the linear search the other id-based methods rest on, and
 * IncludeLayer never adds a second entry for an id it finds, which loading relies on too. Both
 * halves of Serialize must keep the same field order.
 */
#include "document/Frame.h"

#include "platform/common/TCFF.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

IMPLEMENT_SERIAL(CFrame, CObject, VERSIONABLE_SCHEMA | CFrame::nSchema)

void CFrame::Copy(const CFrame& other)
{
    // ClearEntries below would empty the very list that is about to be copied.
    if (&other == this)
        return;
    ClearEntries();
    m_nDelay = other.m_nDelay;
    m_nDisposal = other.m_nDisposal;
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<CFrameEntry>(*entry));
}

int CFrame::GetMemorySize() const
{
    // A fixed estimate per entry, not a measured size: a frame with 3 entries counts as 3 * 20 +
    // 40 = 100.
    return GetEntryCount() * 20 + 40;
}

int CFrame::IncludeLayer(int layerId, int x, int y, int opacity)
{
    const int index = GetLayerIndex(layerId);
    if (index >= 0) {
        m_entries[size_t(index)]->included = true;
        return index;
    }
    auto entry = std::make_unique<CFrameEntry>();
    entry->m_nLayerId = layerId;
    entry->x = x;
    entry->y = y;
    entry->opacity = opacity;
    entry->included = true;
    m_entries.push_back(std::move(entry));
    return GetEntryCount() - 1;
}

void CFrame::ExcludeLayer(int layerId)
{
    const int index = GetLayerIndex(layerId);
    // The entry stays in the list, so including the layer again brings back its old position and
    // opacity.
    if (index >= 0)
        m_entries[size_t(index)]->included = false;
}

bool CFrame::IncludesLayer(int layerId) const
{
    const int index = GetLayerIndex(layerId);
    return index >= 0 && m_entries[size_t(index)]->included;
}

int CFrame::GetLayerIndex(int layerId) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->m_nLayerId == layerId)
            return int(i);
    }
    return -1;
}

CFrameEntry* CFrame::GetFirstEntry()
{
    m_nIteration = 0;
    return m_entries.empty() ? nullptr : m_entries.front().get();
}

CFrameEntry* CFrame::GetNextEntry()
{
    // The cursor stops at the entry count, so further calls past the end keep returning null.
    if (m_nIteration < GetEntryCount())
        ++m_nIteration;
    return m_nIteration < GetEntryCount() ? m_entries[size_t(m_nIteration)].get() : nullptr;
}

void CFrame::ClearEntries()
{
    m_entries.clear();
    m_nIteration = 0;
}

std::unique_ptr<CFrame> CFrame::Duplicate() const
{
    auto frame = std::make_unique<CFrame>();
    frame->m_nDelay = m_nDelay;
    for (const auto& entry : m_entries)
        frame->m_entries.push_back(std::make_unique<CFrameEntry>(*entry));
    return frame;
}

void CFrame::Serialize(CArchive& ar)
{
    Serialize(ar, dynamic_cast<const CLayerIndexResolver*>(ar.m_pDocument));
}

void CFrame::Serialize(CArchive& ar, const CLayerIndexResolver* resolver)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);

    if (ar.IsStoring()) {
        // Entries whose layer has left the document are not stored.
        std::vector<std::pair<int, const CFrameEntry*>> stored;
        // Gathered before writing because the count goes ahead of the entries and must leave out
        // the dropped ones.
        for (const auto& entry : m_entries) {
            const int index = resolver ? resolver->GetLayerIndexOfId(entry->m_nLayerId) : entry->m_nLayerId;
            if (index >= 0)
                stored.emplace_back(index, entry.get());
        }
        ar << m_nDelay;
        ar << int(stored.size());
        for (const auto& [index, entry] : stored) {
            ar << index << entry->x << entry->y << entry->opacity;
            bool included = entry->included;
            TCFF::SerializeAsBool(ar, included);
        }
        return;
    }

    ClearEntries();
    int delay = 0;
    int count = 0;
    ar >> delay >> count;
    // From schema 15 on every entry carries its position, opacity and
    // included flag together.
    const bool hasPlacement = schema >= 15;
    // Four bytes for the index plus four 4-byte values: 10 entries need 200 bytes from schema 15
    // on, 40 before it.
    const ULONGLONG entryBytes = 4 + (hasPlacement ? 16 : 0);
    // A frame needs no more than one entry per layer, so a count above the layer count is refused.
    if (count < 0 || (resolver && count > resolver->GetLayerCount()))
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count), entryBytes);

    m_nDelay = delay;
    // Disposal and name are not stored.
    m_nDisposal = kDisposalBackground;
    m_strName = CString();
    for (int i = 0; i < count; ++i) {
        int index = 0;
        int x = 0, y = 0, opacity = 100;
        int included = 1;
        ar >> index;
        if (hasPlacement)
            ar >> x >> y >> opacity >> included;
        if (index < 0 || (resolver && index >= resolver->GetLayerCount()))
            ar.ThrowException(CArchiveException::badIndex);
        // Applying the frame moves the layer there: no farther than a layer
        // record itself may place it.
        constexpr int64_t kFarthest = int64_t(1) << 30;
        // Widened to 64 bits first, since the absolute value of the lowest int does not fit in an
        // int.
        if (std::abs(int64_t(x)) > kFarthest || std::abs(int64_t(y)) > kFarthest)
            ar.ThrowException(CArchiveException::genericException);
        const int layerId = resolver ? resolver->GetLayerIdAt(index) : index;
        // Pixels take opacity x 255 / 100: keep the percentage in range.
        opacity = std::clamp(opacity, 0, 100);
        // An index repeated in the record finds the entry made earlier: the first position and
        // opacity stay, the last included flag wins.
        const int entry = IncludeLayer(layerId, x, y, opacity);
        // Set afterwards because IncludeLayer always turns the flag on; a stored value other than
        // 1 means excluded.
        m_entries[size_t(entry)]->included = included == 1;
    }
}
