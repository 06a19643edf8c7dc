// The export optimizer's preview prepares large panes on all cores: the pane
// and the estimated size are those of one thread.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "interchange/core/ExportPreview.h"
#include "platform/imagingkit/KitThreads.h"

namespace {

// The fixed seed gives the same noise on every call, so a failure can be repeated. Every fourth
// byte is alpha and runs through all 256 values.
KitBitmap Translucent(int viewPerspective)
{
    KitBitmap b;
    EXPECT_EQ(KitCreateBitmap(b, 700, 520, 32, KIT_ORDER_BGR, viewPerspective), KIT_SUCCESS);
    std::mt19937 rng(5);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width * 4; ++x)
            b.Row(y)[x] = uint8_t(x % 4 == 3 ? (x / 4 + y) % 256 : (x + y * 3) / 5 % 256 + int(rng() % 16));
    return b;
}

std::vector<uint8_t> Bytes(const KitBitmap& b)
{
    std::vector<uint8_t> v;
    for (int y = 0; y < b.height; ++y)
        v.insert(v.end(), b.Row(y), b.Row(y) + b.bytesPerLine);
    return v;
}

TEST(ParallelPanePreview, PanesAndEstimatesMatchOneThread)
{
    struct Case {
        int format, bitDepth, viewPerspective;
    };
    // PNG appears with both row orders, since working on a pane in parts must not depend on which
    // row comes first in memory.
    const Case cases[] = {
        {EXPORT_JPG, 24, KIT_TOP_DOWN}, {EXPORT_BMP, 24, KIT_TOP_DOWN}, {EXPORT_GIF, 8, KIT_TOP_DOWN},
        {EXPORT_PNG, 32, KIT_TOP_DOWN}, {EXPORT_PNG, 32, KIT_BOTTOM_UP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " view " << c.viewPerspective);
        const KitBitmap source = Translucent(c.viewPerspective);
        ExportOptions o;
        o.nFormat = c.format;
        o.nBitDepth = c.bitDepth;
        o.nPalette = 1;
        // Index 0 holds the run with one thread, index 1 the run with eight.
        int64_t size[2] = {0, 0};
        std::vector<uint8_t> pane[2];
        for (int t = 0; t < 2; ++t) {
            KitSetWorkerThreads(t == 0 ? 1 : 8);
            KitBitmap out;
            size[t] = RenderPanePreview(source, o, false, 1, out);
            pane[t] = Bytes(out);
        }
        // Set back before the checks, so the eight threads do not carry over into later tests.
        KitSetWorkerThreads(0);
        // Two failed renders could agree on a size of 0; this rules that out.
        EXPECT_GT(size[0], 1000);
        EXPECT_EQ(size[0], size[1]);
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print the contents of both
        // panes.
        EXPECT_TRUE(pane[0] == pane[1]);
    }
}

}  // namespace
