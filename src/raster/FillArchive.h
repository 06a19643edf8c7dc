// Archive reading rules for the objects that fills and transparencies own
// (colour stops, sub-fills, sub-transparencies). Each owned object must be
// read as a new object: a null entry where one is required, or a
// back-reference to an object read before, would leave an owner with a hole
// or two owners freeing one object. Both are archive errors.
#pragma once

#include <cstdint>

#include "platform/framework/Archive.h"

class CRefColour;

namespace fillarchive {

// A colour stop: a new CRefColour object, never null.
CRefColour* ReadOwnedColour(CArchive& ar);

// Load marks: every fill and transparency takes the next mark when its
// Serialize starts loading, so an object read by a back-reference shows a
// mark from before the read that returned it.
uint64_t NextLoadMark();
uint64_t CurrentLoadMark();

// Reads a sub-fill or sub-transparency (null allowed) that must be new.
template <class T>
T* ReadOwnedPart(CArchive& ar)
{
    const uint64_t before = CurrentLoadMark();
    T* part = nullptr;
    ar >> part;
    if (part && part->loadMark <= before)
        ar.ThrowException(CArchiveException::badIndex);
    return part;
}

// Limits how deeply blends read from an archive may nest, so that a
// crafted chain cannot exhaust the stack.
class NestingGuard {
public:
    explicit NestingGuard(CArchive& ar);
    ~NestingGuard();
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    static constexpr int kMaxDepth = 64;
};

} // namespace fillarchive
