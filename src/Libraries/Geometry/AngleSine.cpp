#include "Libraries/Geometry/AngleSine.h"

#include "Libraries/Geometry/LtBase.h"

#include <array>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

constexpr int kQuarter = 9000;

// One entry per hundredth of a degree in 0..90 degrees; -1 until computed.
// Entries are atomic so that a reader on another thread sees either -1 or
// the finished value.
struct SineTableEntries {
    SineTableEntries()
    {
        for (auto& entry : entries)
            entry.store(-1, std::memory_order_relaxed);
    }
    std::array<std::atomic<int>, kQuarter + 1> entries;
};

std::array<std::atomic<int>, kQuarter + 1>& SineTable()
{
    static SineTableEntries table;
    return table.entries;
}

int QuarterSine(int a)
{
    std::atomic<int>& entry = SineTable()[size_t(a)];
    int value = entry.load(std::memory_order_relaxed);
    if (value < 0) {
        value = int(std::sin(a * std::numbers::pi / 18000.0) * 32767.0);
        entry.store(value, std::memory_order_relaxed);
    }
    return value;
}

}  // namespace

int NormaliseAngle(int angle)
{
    int a = angle % 36000;
    return a < 0 ? a + 36000 : a;
}

int AngleSine(int angle)
{
    int a = NormaliseAngle(angle);
    bool negate = false;
    if (a >= 18000) {
        a -= 18000;
        negate = true;
    }
    if (a > kQuarter)
        a = 18000 - a;
    int value = QuarterSine(a);
    return negate ? -value : value;
}

int RadiansToAngle(float radians)
{
    return NormaliseAngle(TruncateToInt(double(radians) * 18000.0 / std::numbers::pi));
}
