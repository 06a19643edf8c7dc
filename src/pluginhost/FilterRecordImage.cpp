/*
 * Converts a filter record between its native layout and the fixed 452-byte image by copying the
 * member runs listed in one table, which serves both directions. Pointer members belong to no run,
 * so they come out as 0 and are left alone on the way back. A start-up check stops the program
 * when a run does not end where the image needs it to.
 */
#include "pluginhost/FilterRecordImage.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

// The record image: runs of non-pointer members, copied at their offsets in
// the 452-byte layout. Within each run the native layout has the same gaps.

namespace {

struct RecordRun {
    size_t native;
    size_t image;
    size_t size;
};

// A run reaches from the start of first to the end of last, so no pointer member may lie between
// them.
#define RUN(first, last, imageOffset)                                                                   \
    RecordRun{offsetof(FilterRecord, first), imageOffset,                                              \
              offsetof(FilterRecord, last) + sizeof(FilterRecord::last) - offsetof(FilterRecord, first)}

const RecordRun kRuns[] = {
    RUN(serialNumber, serialNumber, 0),
    RUN(imageSize, bufferSpace, 16),
    RUN(inRect, outHiPlane, 52),
    RUN(inRowBytes, inRowBytes, 80),
    RUN(outRowBytes, maskRect, 88),
    RUN(maskRowBytes, hostSig, 108),
    RUN(imageMode, monitor, 128),
    RUN(supportsDummyChannels, dummyPlaneValue, 212),
    RUN(supportsAbsolute, wantsAbsolute, 228),
    RUN(cannotUndo, maskRate, 236),
    RUN(inLayerPlanes, outPlaneBytes, 260),
    RUN(inTileHeight, maskTileOrigin, 324),
    RUN(depth, depth, 380),
    RUN(iCCprofileSize, reserved, 388),
};
#undef RUN

// Each run must span the same bytes in both layouts.
constexpr size_t kRunEnds[] = {4, 52, 76, 84, 104, 124, 188, 220, 230, 256, 316, 356, 384, 452};

template <size_t N>
bool RunsMatch()
{
    for (size_t i = 0; i < N; ++i)
        if (kRuns[i].image + kRuns[i].size != kRunEnds[i])
            return false;
    return true;
}
// The second run, for example, starts at image offset 16 and must be 36 bytes long to end at 52.
const bool kRunsChecked = [] {
    if (!RunsMatch<sizeof kRuns / sizeof kRuns[0]>())
        std::abort();
    return true;
}();

} // namespace

void FilterRecordToImage(const FilterRecord& record, uint8_t* image)
{
    // Clears the pointer slots and gaps, which no run writes.
    std::memset(image, 0, kFilterRecordImageSize);
    const auto* base = reinterpret_cast<const uint8_t*>(&record);
    for (const RecordRun& r : kRuns)
        std::memcpy(image + r.image, base + r.native, r.size);
}

void FilterRecordFromImage(const uint8_t* image, FilterRecord& record)
{
    auto* base = reinterpret_cast<uint8_t*>(&record);
    for (const RecordRun& r : kRuns)
        std::memcpy(base + r.native, image + r.image, r.size);
}

