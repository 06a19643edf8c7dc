/*
 * Turns gradient stops into rows of pixel words, so that painting a pixel can come down to a table
 * look-up. An entry's index becomes a position in hundredths of a percent, the two stops around it
 * are blended channel by channel, and the buffer's channel order is applied last. The full ramp is
 * the ranged one started at entry 0. Level ramps, the constant tables and the binary search stand
 * apart from that path.
 */
#include "raster/GradientTables.h"

#include "raster/ColourWords.h"

namespace {

constexpr int32_t Square(int32_t i)
{
    return i * i;
}

struct SquareTable {
    int32_t v[256];
    constexpr SquareTable() : v()
    {
        for (int32_t i = 0; i < 256; ++i)
            v[i] = Square(i);
    }
};

constexpr SquareTable kSquares;

inline int32_t Channel(uint32_t colour, int shift)
{
    return static_cast<int32_t>((colour >> shift) & 0xFF);
}

// One ramp entry at c hundredths of a percent.
uint32_t RampEntry(const uint32_t* colours, const int32_t* positions, int32_t count, int64_t c)
{
    // Needs at least two stops. A position that falls on a stop ends the segment before it: with
    // stops at 0, 50 and 100, c = 5000 stays at j = 1 and gives t = 255.
    int32_t j = 1;
    while (j < count - 1 && int64_t(100) * positions[j] < c)
        ++j;
    const int64_t from = int64_t(100) * positions[j - 1];
    const int64_t span = int64_t(100) * positions[j] - from;
    // Stops outside the usual invariant (first not at 0, repeated
    // positions) must not divide by zero or leave 0..255.
    int64_t t = span > 0 ? (c - from) * 255 / span : 255;
    if (t < 0)
        t = 0;
    if (t > 255)
        t = 255;
    const uint32_t first = colours[j - 1], second = colours[j];
    uint32_t word = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        // The weights add up to 255 while the shift divides by 256, so 255 in both stops blends to
        // 65025 >> 8 = 254.
        const int64_t v = (Channel(first, shift) * (255 - t) + Channel(second, shift) * t) >> 8;
        word |= static_cast<uint32_t>(v) << shift;
    }
    return word;
}

}  // namespace

const int32_t kGradientSquareTable[256] = {
#define Q(i) kSquares.v[i]
#define Q8(i) Q(i), Q(i + 1), Q(i + 2), Q(i + 3), Q(i + 4), Q(i + 5), Q(i + 6), Q(i + 7)
#define Q64(i) Q8(i), Q8(i + 8), Q8(i + 16), Q8(i + 24), Q8(i + 32), Q8(i + 40), Q8(i + 48), Q8(i + 56)
    Q64(0), Q64(64), Q64(128), Q64(192)
#undef Q64
#undef Q8
#undef Q
};

const int32_t kGradientAngleTable[128] = {
    12,   24,   36,   49,   61,   73,   86,   98,   110,  123,  135,  148,  160,  173,  186,  198,
    211,  224,  237,  250,  263,  276,  289,  303,  316,  330,  344,  357,  371,  385,  399,  414,
    428,  443,  458,  472,  488,  503,  518,  534,  550,  566,  582,  599,  616,  633,  650,  668,
    686,  704,  722,  741,  760,  780,  800,  820,  841,  862,  884,  906,  928,  952,  975,  999,
    1024, 1050, 1076, 1103, 1130, 1159, 1188, 1218, 1249, 1281, 1314, 1348, 1383, 1419, 1457, 1496,
    1537, 1579, 1622, 1668, 1715, 1765, 1816, 1870, 1927, 1986, 2048, 2114, 2183, 2255, 2332, 2414,
    2500, 2592, 2690, 2794, 2906, 3027, 3156, 3296, 3448, 3613, 3794, 3992, 4210, 4453, 4723, 5027,
    5370, 5763, 6214, 6741, 7362, 8107, 9017, 10153, 11612, 13556, 16276, 20354, 27149, 40733, 81474,
    753695996,
};

uint32_t GradientPixelWord(uint32_t colour, int32_t channelOrder)
{
    return (channelOrder != 0 ? SwapRedBlue(colour) : colour) & 0xFFFFFFu;
}

void BuildColourRampRange(const uint32_t* colours, const int32_t* positions, int32_t count,
                          int32_t channelOrder, int64_t size, int64_t first, int64_t last, uint32_t* out)
{
    for (int64_t i = first; i <= last; ++i) {
        uint32_t word = 0;
        if (count == 1 || (count > 1 && positions == nullptr))
            word = colours[0];
        else if (count > 1) {
            // Entry 127 of size 255 lies at 1270000 / 255 = 4980. A size of 0 puts the entry at
            // the first stop.
            const int64_t c = size > 0 ? i * 10000 / size : 0;
            word = RampEntry(colours, positions, count, c);
        }
        out[i - first] = GradientPixelWord(word, channelOrder);
    }
}

void BuildColourRamp(const uint32_t* colours, const int32_t* positions, int32_t count,
                     int32_t channelOrder, int32_t size, uint32_t* out)
{
    // The last index is inclusive, so out[0] is written even for a size of 0 or less.
    BuildColourRampRange(colours, positions, count, channelOrder, size, 0, size < 0 ? 0 : size, out);
}

void BuildLevelRamp(int32_t l0, int32_t l1, uint8_t* out256)
{
    // Accumulated products: entry i is exactly l0 + trunc(i * (l1 - l0) / 255).
    const int32_t delta = l1 - l0;
    // Division truncates towards zero, falling ramps included: from 200 to 100, entry 2 is still
    // 200 and entry 3 is 199.
    int32_t acc = 0;
    for (int32_t i = 0; i < 256; ++i, acc += delta)
        out256[i] = static_cast<uint8_t>(l0 + acc / 255);
}

// The table must ascend, and top is its last index, not its length. A matching mid is dropped from
// the range too, hence the loose result: in 0, 1, 4, 9 with top 3, x = 5 gives 3 but x = 1 gives
// 0.
int32_t TableSearch(const int32_t* table, int32_t top, int64_t x)
{
    int32_t lo = 0, hi = top;
    while (lo < hi) {
        const int32_t mid = (lo + hi) >> 1;
        if (table[mid] < x)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return lo < 0 ? 0 : lo;
}
