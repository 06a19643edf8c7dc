// Two slow inverts that finish by themselves, 10 ms a row: "Slow Invert"
// reports its progress and asks the abort test after every row, giving up
// with -128 once it says so; "Slow Deaf Invert" never asks. "Slow Picked
// Colour" works 200 ms, then asks the host's colour picker and fills the
// rectangle with the colour.
#include "TestPlugin.h"

#include <unistd.h>

using namespace testplugin;

namespace {
// Publishes three filters that take the whole rectangle at start, do their slow work in a single
// continue call and then empty the rectangles to end the run. The two inverts share SlowInvert()
// and differ only in whether it talks to the host between rows. The colour filter sleeps first and
// leaves the picker and the filling to a shared helper.
const std::vector<unsigned char> g_slow = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Slow Invert")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("SlowEntry")}});
const std::vector<unsigned char> g_deaf = PiPL({{"catg", Pascal("Hostile")},
                                                {"name", Pascal("Slow Deaf Invert")},
                                                {"mode", Mode(true, true)},
                                                {"wx86", CStr("DeafEntry")}});
// RGB only, because FillWithPickedColour() writes three bytes for each pixel.
const std::vector<unsigned char> g_colour = PiPL({{"catg", Pascal("Hostile")},
                                                  {"name", Pascal("Slow Picked Colour")},
                                                  {"mode", Mode(false, true)},
                                                  {"wx86", CStr("SlowColourEntry")}});

void SlowInvert(int16_t selector, FilterRecord* r, int16_t* result, bool checksAbort)
{
    *result = 0;
    switch (selector) {
    case filterSelectorStart:
        WholeRects(r);
        break;
    case filterSelectorContinue: {
        const int w = r->filterRect.right - r->filterRect.left;
        const int h = r->filterRect.bottom - r->filterRect.top;
        // Both plane bounds are inclusive: WholeRects() sets 0 to 2 for RGB, which gives 3.
        const int planes = r->outHiPlane - r->outLoPlane + 1;
        for (int y = 0; y < h; ++y) {
            // Input and output rows are stepped by their own row bytes, since either may be longer
            // than w * planes.
            const auto* in = static_cast<const uint8_t*>(r->inData) + y * r->inRowBytes;
            auto* out = static_cast<uint8_t*>(r->outData) + y * r->outRowBytes;
            // Unlike InvertContinue(), this ignores the mask and inverts the whole row.
            for (int i = 0; i < w * planes; ++i)
                out[i] = uint8_t(255 - in[i]);
            // Sleeps once per row, so the height sets the running time: 50 rows take at least half
            // a second.
            usleep(10000);
            if (checksAbort) {
                r->progressProc(y + 1, h);
                if (r->abortProc()) {
                    *result = -128;
                    // Leaves without NoRects(); the rows inverted so far stay in the output
                    // buffer.
                    return;
                }
            }
        }
        NoRects(r);
        break;
    }
    default:
        break;
    }
}
} // namespace

TEST_PLUGIN_EXPORT const PluginResourceRow PluginResources[] = {
    {"PiPL", 16000, g_slow.data(), g_slow.size()},
    {"PiPL", 16001, g_deaf.data(), g_deaf.size()},
    {"PiPL", 16002, g_colour.data(), g_colour.size()},
    {nullptr, 0, nullptr, 0},
};

TEST_PLUGIN_EXPORT void SlowEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    SlowInvert(selector, r, result, true);
}

TEST_PLUGIN_EXPORT void DeafEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    SlowInvert(selector, r, result, false);
}

TEST_PLUGIN_EXPORT void SlowColourEntry(int16_t selector, FilterRecord* r, intptr_t*, int16_t* result)
{
    *result = 0;
    if (selector == filterSelectorStart) {
        WholeRects(r);
    } else if (selector == filterSelectorContinue) {
        // The wait comes before the picker, so the host gets the colour request at least 200 ms
        // into the continue call.
        usleep(200000);
        // Passing false means no progress is reported while the rows are filled.
        FillWithPickedColour(r, false);
        NoRects(r);
    }
}
