// Large surfaces have memory of their own (mapped, huge-page aligned);
// they must behave as the small ones do: zeroed on creation, copied, moved
// and freed without a trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/imagingkit/KitBitmap.h"
#include "platform/imagingkit/KitThreads.h"

TEST(KitBitmapMemory, LargeAndSmallSurfacesStartZeroAndCopyAndMove)
{
    struct Case {
        int w, h, bits;
    };
    // Below and above the size from which surfaces are mapped, with row
    // padding at 24 bits.
    const Case cases[] = {{300, 200, 32}, {2000, 1000, 32}, {1999, 1001, 24}, {6000, 4000, 32}};
    for (const auto& c : cases) {
        KitBitmap b;
        ASSERT_EQ(KitCreateBitmap(b, c.w, c.h, c.bits), KIT_SUCCESS);
        const size_t n = b.ByteSize();
        EXPECT_TRUE(std::all_of(b.pixels, b.pixels + n, [](uint8_t v) { return v == 0; })) << c.w;
        if (n >= (size_t(4) << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b.pixels) % (uintptr_t(2) << 20), 0u) << c.w;
        }
        for (size_t i = 0; i < n; i += 4093)
            b.pixels[i] = uint8_t(i * 7 + 1);
        b.pixels[n - 1] = 0xA5;

        // Large copies go to the cores in pieces, the last one short.
        for (const int threads : {8, 3}) {
            KitSetWorkerThreads(threads);
            KitBitmap other;
            ASSERT_EQ(KitCopyBitmap(other, b), KIT_SUCCESS);
            EXPECT_TRUE(std::equal(b.pixels, b.pixels + n, other.pixels)) << c.w << " on " << threads << " threads";
        }
        KitSetWorkerThreads(1);
        KitBitmap copy;
        ASSERT_EQ(KitCopyBitmap(copy, b), KIT_SUCCESS);
        KitSetWorkerThreads(0);
        EXPECT_TRUE(std::equal(b.pixels, b.pixels + n, copy.pixels)) << c.w;
        KitBitmap moved(std::move(b));
        EXPECT_TRUE(b.IsEmpty());
        EXPECT_TRUE(std::equal(moved.pixels, moved.pixels + n, copy.pixels)) << c.w;
        copy = std::move(moved);  // frees the copy's old pixels
        EXPECT_EQ(copy.pixels[n - 1], 0xA5);
        KitFreeBitmap(copy);
        EXPECT_TRUE(copy.IsEmpty());
    }
}
