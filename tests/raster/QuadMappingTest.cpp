// The bilinear quad mapping gives exactly the bytes of its plain formula
// (64-bit arithmetic, a hardware divide per step) on random quads: inside,
// across and beyond the source, of every small size and some large ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "raster/LockedLTB.h"

namespace {

// The mapping written out as defined, one pixel at a time.
void ReferenceMapQuad(std::vector<uint8_t>& out, int outW, int outH, const CRect& rect, const LockedLTB& source,
                      int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3)
{
    const RasterSurface& src = source.surface;
    const int64_t maxX = (int64_t(src.width) << 16) - 0x10000;
    const int64_t maxY = (int64_t(src.height) << 16) - 0x10000;
    auto limit = [](int64_t v, int64_t max) {
        if (v < 0x10000)
            v = 0x10000;
        if (v >= max)
            v = max - 0x10000;
        return int32_t(v);
    };
    const int h = rect.bottom - rect.top;
    if (rect.right - rect.left <= 0 || h <= 0)
        return;
    const int64_t lsx = (int64_t(x1) - x0) / h, lsy = (int64_t(y1) - y0) / h;
    const int64_t rsx = (int64_t(x3) - x2) / h, rsy = (int64_t(y3) - y2) / h;
    const int span = rect.right - rect.left;
    const int64_t sstride = int64_t(src.width) * 4;
    for (int row = std::max<int>(rect.top, 0); row < std::min<int>(rect.bottom, outH); ++row) {
        const int64_t i = row - rect.top;
        const int64_t lx = limit(x0 + i * lsx, maxX), ly = limit(y0 + i * lsy, maxY);
        const int64_t rx = limit(x2 + i * rsx, maxX), ry = limit(y2 + i * rsy, maxY);
        const int64_t stepX = (rx - lx) / span, stepY = (ry - ly) / span;
        for (int col = std::max<int>(rect.left, 0); col < std::min<int>(rect.right, outW); ++col) {
            const int64_t j = col - rect.left;
            const int64_t x = lx + j * stepX, y = ly + j * stepY;
            const int64_t fx = x & 0xFFFF, fy = y & 0xFFFF;
            const uint8_t* p = src.pixels + (y >> 16) * sstride + (x >> 16) * 4;
            const uint8_t* q = p + sstride;
            const int64_t w00 = ((0xFFFF - fx) * (0xFFFF - fy)) >> 16;
            const int64_t w10 = (fx * (0xFFFF - fy)) >> 16;
            const int64_t w01 = ((0xFFFF - fx) * fy) >> 16;
            const int64_t w11 = (fx * fy) >> 16;
            for (int k = 0; k < 4; ++k) {
                const int64_t v = (w00 * p[k] + w10 * p[4 + k] + w01 * q[k] + w11 * q[4 + k]) >> 16;
                out[(size_t(row) * outW + col) * 4 + k] = uint8_t(std::min<int64_t>(v, 255));
            }
        }
    }
}

TEST(QuadMapping, MatchesThePlainFormulaOnRandomQuads)
{
    std::mt19937 rng(20261217);
    for (const auto& [sw, sh] : {std::pair{2, 2}, std::pair{3, 7}, std::pair{61, 47}, std::pair{300, 200}}) {
        SCOPED_TRACE(testing::Message() << "source " << sw << " x " << sh);
        LockedLTB src;
        ASSERT_TRUE(src.Create(sw, sh, 32, false));
        for (int i = 0; i < sw * sh * 4; ++i)
            src.pixels[i] = uint8_t(rng());
        // Flat 255 corners too: the weights must leave them at 254.
        std::memset(src.pixels, 255, 8);
        const int dw = 97, dh = 71;
        LockedLTB dst;
        ASSERT_TRUE(dst.Create(dw, dh, 32, false));
        dst.PrepareQuadMapping();
        std::vector<uint8_t> expected(size_t(dw) * dh * 4, 0);
        std::memset(dst.pixels, 0, expected.size());

        // Coordinates near the source, across its border, far beyond it
        // and at the ends of the 32-bit range; quads of every size up to
        // 12, a few long ones and some hanging off the destination.
        auto coordinate = [&](int size) -> int32_t {
            switch (rng() % 8) {
            case 0:
                return int32_t(rng());
            case 1:
                return rng() % 2 ? INT32_MAX : INT32_MIN;
            case 2:
                return int32_t(rng() % (uint32_t(size + 8) << 16)) - (4 << 16);
            default:
                return int32_t(rng() % (uint32_t(size) << 16));
            }
        };
        for (int n = 0; n < 20000; ++n) {
            const bool big = n % 50 == 0;
            const int w = big ? 1 + int(rng() % (n % 100 == 0 ? 1000 : 90)) : 1 + int(rng() % 12);
            const int h = big ? 1 + int(rng() % 70) : 1 + int(rng() % 12);
            const int left = int(rng() % (dw + 10)) - 5, top = int(rng() % (dh + 10)) - 5;
            const CRect rect(left, top, left + w, top + h);
            int32_t c[8];
            for (int k = 0; k < 8; ++k)
                c[k] = coordinate(k % 2 ? sh : sw);
            dst.MapQuad(rect, &src, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
            ReferenceMapQuad(expected, dw, dh, rect, src, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
            if (n % 1000 == 999) {
                ASSERT_EQ(0, std::memcmp(dst.pixels, expected.data(), expected.size())) << "after quad " << n;
            }
        }
        ASSERT_EQ(0, std::memcmp(dst.pixels, expected.data(), expected.size()));
    }
}

// A row of cells mapped at once gives, cell by cell, the formula's bytes:
// cells of every step (one pixel too), a last cell cut short by the right
// end, rows and columns hanging off the destination, and points anywhere.
TEST(QuadMapping, ARowOfCellsGivesEachCellsFormulaBytes)
{
    std::mt19937 rng(4417);
    LockedLTB src;
    ASSERT_TRUE(src.Create(83, 59, 32, false));
    for (int i = 0; i < 83 * 59 * 4; ++i)
        src.pixels[i] = uint8_t(rng());
    const int dw = 90, dh = 64;
    LockedLTB dst;
    ASSERT_TRUE(dst.Create(dw, dh, 32, false));
    std::vector<uint8_t> expected(size_t(dw) * dh * 4, 0);
    std::memset(dst.pixels, 0, expected.size());
    for (int n = 0; n < 3000; ++n) {
        const int step = 1 + int(rng() % 6);
        const int left = int(rng() % (dw + 8)) - 4, right = left + 1 + int(rng() % 40);
        const int top = int(rng() % (dh + 8)) - 4;
        const int bottom = top + 1 + int(rng() % (step + 1));
        const int cells = (right - left + step - 1) / step;
        std::vector<int32_t> ux(cells + 1), uy(cells + 1), lx(cells + 1), ly(cells + 1);
        for (int c = 0; c <= cells; ++c) {
            const bool far = rng() % 10 == 0;
            ux[c] = far ? int32_t(rng()) : int32_t(rng() % (90u << 16)) - (4 << 16);
            uy[c] = far ? int32_t(rng()) : int32_t(rng() % (66u << 16)) - (4 << 16);
            lx[c] = int32_t(rng() % (90u << 16)) - (4 << 16);
            ly[c] = int32_t(rng() % (66u << 16)) - (4 << 16);
        }
        dst.MapQuadRow(left, right, top, bottom, step, &src, ux.data(), uy.data(), lx.data(), ly.data());
        for (int c = 0; c < cells; ++c) {
            const CRect cell(left + c * step, top, std::min(right, left + (c + 1) * step), bottom);
            ReferenceMapQuad(expected, dw, dh, cell, src, ux[c], uy[c], lx[c], ly[c], ux[c + 1], uy[c + 1], lx[c + 1],
                             ly[c + 1]);
        }
        if (n % 100 == 99) {
            ASSERT_EQ(0, std::memcmp(dst.pixels, expected.data(), expected.size())) << "after row " << n;
        }
    }
    ASSERT_EQ(0, std::memcmp(dst.pixels, expected.data(), expected.size()));
}

}  // namespace
