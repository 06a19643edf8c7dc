// Archive helpers shared by the undo events: counted integer lists, and
// layers stored with their stable id (the layer record itself leaves the id
// out, yet frames and hints name layers by it).
#pragma once

#include <memory>
#include <vector>

#include "document/Layer.h"
#include "document/ReadOwnedObject.h"
#include "platform/framework/Archive.h"

namespace UndoArchive {

inline void WriteInts(CArchive& ar, const std::vector<int>& values)
{
    ar << int(values.size());
    for (int value : values)
        ar << value;
}

inline void ReadInts(CArchive& ar, std::vector<int>& values)
{
    int count = 0;
    ar >> count;
    if (count < 0)
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count), 4);
    values.assign(size_t(count), 0);
    for (int& value : values)
        ar >> value;
}

inline int ReadCount(CArchive& ar, ULONGLONG elementSize)
{
    int count = 0;
    ar >> count;
    if (count < 0)
        ar.ThrowException(CArchiveException::genericException);
    ar.EnsureAvailable(ULONGLONG(count), elementSize);
    return count;
}

inline void WriteLayer(CArchive& ar, const CLayer* layer)
{
    ar << int(layer ? layer->GetId() : CLayer::kNoId);
    ar.WriteObject(layer);
}

inline std::unique_ptr<CLayer> ReadLayer(CArchive& ar)
{
    int id = CLayer::kNoId;
    ar >> id;
    std::unique_ptr<CLayer> layer = ReadOwnedObject<CLayer>(ar);
    if (layer)
        layer->SetId(id);
    return layer;
}

}  // namespace UndoArchive
