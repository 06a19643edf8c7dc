#include "raster/FillArchive.h"

#include "raster/RefColour.h"

namespace fillarchive {

namespace {

uint64_t loadMarks = 0;
int nesting = 0;

} // namespace

CRefColour* ReadOwnedColour(CArchive& ar)
{
    // A back-reference is a tag of at most 6 bytes; a new colour carries
    // at least its tag, two string lengths, value and tint.
    const ULONGLONG before = ar.GetBytesLeft();
    CRefColour* colour = nullptr;
    ar >> colour;
    if (!colour || before - ar.GetBytesLeft() <= 6)
        ar.ThrowException(CArchiveException::badIndex);
    return colour;
}

uint64_t NextLoadMark()
{
    return ++loadMarks;
}

uint64_t CurrentLoadMark()
{
    return loadMarks;
}

NestingGuard::NestingGuard(CArchive& ar)
{
    if (nesting >= kMaxDepth)
        ar.ThrowException(CArchiveException::badSchema);
    ++nesting;
}

NestingGuard::~NestingGuard()
{
    --nesting;
}

} // namespace fillarchive
