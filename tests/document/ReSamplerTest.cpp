/*
 * Checks three samplers chosen by number: 0 takes the nearest pixel, 1 blends two by two and 2
 * blends four by four. The tests fill a small surface with known pixels, attach a sampler to a
 * source rectangle on it and compare single samples with values worked out by hand. Integer
 * coordinates are pixel centres and return the pixel itself. Beyond the source a background or a
 * fading edge takes over, and a closing sweep over kinds, depths and edge modes looks for reads
 * outside the rectangle.
 */
#include "effects/core/ReSampler.h"

#include "raster/RasterSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A surface over a buffer of exactly height rows of width pixels plus
// padding, so that any read outside it is caught by the address sanitizer.
struct TestSurface {
    // s.pixels points into this buffer. Returning a TestSurface by value moves the vector and
    // keeps the buffer, but a copy would still point at the first object's memory.
    std::vector<uint8_t> bytes;
    RasterSurface s;

    TestSurface(int bitsPerPixel, int width, int height, int padding, uint8_t fill)
    {
        const int stride = width * bitsPerPixel / 8 + padding;
        bytes.assign(size_t(stride) * height, fill);
        s.pixels = bytes.data();
        s.bitsPerPixel = bitsPerPixel;
        s.width = width;
        s.height = height;
        s.rowPadding = padding;
        s.clip = RasterRect{0, 0, width, height};
    }
    int Stride() const { return s.width * s.bitsPerPixel / 8 + s.rowPadding; }
    void Set8(int x, int y, uint8_t v) { bytes[size_t(y) * Stride() + x] = v; }
    void Set32(int x, int y, uint32_t p)
    {
        // Lowest byte first gives the memory order B, G, R, A, whatever the byte order of the
        // host.
        for (int k = 0; k < 4; ++k)
            bytes[size_t(y) * Stride() + x * 4 + k] = uint8_t(p >> (8 * k));
    }
};

// B = 10x + y, G = 50 + x, R = 100 + y, A = 200 + x + y.
uint32_t Pattern(int x, int y)
{
    return uint32_t(10 * x + y) | uint32_t(50 + x) << 8 | uint32_t(100 + y) << 16 | uint32_t(200 + x + y) << 24;
}

TestSurface PatternSurface32()
{
    TestSurface t(32, 4, 3, 4, 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            t.Set32(x, y, Pattern(x, y));
    return t;
}

// An empty rectangle selects the entire surface, as the bounds checks in the first test show.
const RECT kWhole{0, 0, 0, 0};

} // namespace

TEST(ReSampler, CreateAndAttach)
{
    TestSurface t = PatternSurface32();
    EXPECT_EQ(CreateReSampler(3, &t.s, kWhole), nullptr);
    EXPECT_EQ(CreateReSampler(-1, &t.s, kWhole), nullptr);

    auto r = CreateReSampler(1, &t.s, kWhole);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetSourceRect().right, 4);
    EXPECT_EQ(r->GetSourceRect().bottom, 3);
    // A bilinear sample reads columns floor(x) and floor(x) + 1, so from -1 on the right-hand one
    // still reaches column 0.
    EXPECT_EQ(r->GetSamplingRect().left, -1);
    EXPECT_TRUE(r->IsEdgeExtended());

    r->Attach(&t.s, RECT{-5, 1, 2, 10});  // clipped to the surface
    EXPECT_EQ(r->GetSourceRect().left, 0);
    EXPECT_EQ(r->GetSourceRect().top, 1);
    EXPECT_EQ(r->GetSourceRect().right, 2);
    EXPECT_EQ(r->GetSourceRect().bottom, 3);

    auto b = CreateReSampler(2, &t.s, RECT{1, 1, 3, 2});
    // The cubic reads from one column before floor(x) to two after it. Its reach therefore starts
    // two left of the source, 1 - 2 = -1, and ends, exclusive, one past the right edge, 3 + 1 = 4.
    EXPECT_EQ(b->GetSamplingRect().left, -1);
    EXPECT_EQ(b->GetSamplingRect().right, 4);

    // 24-bit surfaces have no sampler; every sample is the background.
    TestSurface t24(24, 2, 2, 2, 0x55);
    auto n = CreateReSampler(0, &t24.s, kWhole);
    n->SetBackground32(0x01020304);
    EXPECT_EQ(n->Sample32(0, 0), 0x01020304u);
    EXPECT_FALSE(n->IsEdgeExtended());
}

TEST(ReSampler, NearestRoundsTiesToEven)
{
    TestSurface t = PatternSurface32();
    auto r = CreateReSampler(0, &t.s, kWhole);
    EXPECT_EQ(r->Sample32(2, 1), Pattern(2, 1));
    EXPECT_EQ(r->Sample32(0.5, 0.5), Pattern(0, 0));
    EXPECT_EQ(r->Sample32(1.5, 1.49), Pattern(2, 1));
    EXPECT_EQ(r->Sample32(3.4, 2.4), Pattern(3, 2));
    EXPECT_EQ(r->Sample32(3.5, 0), 0u);  // rounds to 4: outside
    r->SetBackground32(0xFF112233);
    EXPECT_EQ(r->Sample32(-0.6, 0), 0xFF112233u);

    TestSurface g(8, 3, 2, 1, 0xEE);
    g.Set8(1, 1, 77);
    auto r8 = CreateReSampler(0, &g.s, kWhole);
    r8->SetBackground8(9);
    EXPECT_EQ(r8->Sample8(1.2, 0.8), 77);
    EXPECT_EQ(r8->Sample8(3.0, 0), 9);  // the padding byte is never read
}

TEST(ReSampler, BilinearBlendsAndRounds)
{
    TestSurface g(8, 3, 2, 3, 0xEE);
    const uint8_t v[2][3] = {{10, 13, 11}, {20, 40, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            g.Set8(x, y, v[y][x]);
    auto r = CreateReSampler(1, &g.s, kWhole);
    r->SetBackground8(100);
    EXPECT_EQ(r->Sample8(1, 1), 40);      // integer position: the pixel itself
    EXPECT_EQ(r->Sample8(0.5, 0), 12);    // 11.5 to even
    EXPECT_EQ(r->Sample8(1.5, 0), 12);    // 12
    EXPECT_EQ(r->Sample8(0.5, 0.5), 21);  // (10 + 13 + 20 + 40) / 4 = 20.75
    EXPECT_EQ(r->Sample8(-0.5, 0), 55);   // first column with the background
    // The fraction is 0 here, so the full weight falls on the background column at -1.
    EXPECT_EQ(r->Sample8(-1.0, 0), 100);
    EXPECT_EQ(r->Sample8(-1.01, 0), 100);  // outside the sampling rectangle

    TestSurface t = PatternSurface32();
    auto r32 = CreateReSampler(1, &t.s, kWhole);
    EXPECT_EQ(r32->Sample32(2, 1), Pattern(2, 1));
    // Edge extension: the first column made transparent.
    const uint32_t p = Pattern(0, 1);
    const uint32_t alpha = (p >> 24) / 2;  // 201 / 2 = 100.5, to even
    EXPECT_EQ(alpha, 100u);
    // The colour bytes stay whole and only alpha fades; averaging the colour with an empty
    // neighbour would darken the edge.
    EXPECT_EQ(r32->Sample32(-0.5, 1), (p & 0x00FFFFFF) | alpha << 24);
    // With a background the edge blends with it.
    r32->SetBackground32(0xFF000000);
    // Pattern(0, 1) holds B 1, G 50, R 101 and A 201. Half of blue is 0.5, which ties to the even
    // 0.
    const uint32_t blended = r32->Sample32(-0.5, 1);
    EXPECT_EQ(blended & 0xFF, 0u);                    // (0 + 0) / 2
    EXPECT_EQ((blended >> 8) & 0xFF, 25u);            // 50 / 2
    EXPECT_EQ((blended >> 16) & 0xFF, 50u);           // 101 / 2 = 50.5, to even
    EXPECT_EQ(blended >> 24, 228u);                   // (201 + 255) / 2
}

TEST(ReSampler, BicubicWeights)
{
    struct Case {
        double t;
        double w[4];
    };
    const Case cases[] = {
        {0.0, {0, 1, 0, 0}},
        {0.5, {-0.0625, 0.5625, 0.5625, -0.0625}},
        {0.25, {-0.0703125, 0.8671875, 0.2265625, -0.0234375}},
    };
    for (const Case& c : cases) {
        double w[4];
        // The weights belong to the pixels from floor - 1 to floor + 2, and t is the fraction past
        // floor. The expected values are exact binary fractions, so plain equality works.
        CReSamplerBicubicInterpolate::GetWeights(c.t, -0.5, w);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w[i], c.w[i]) << "t " << c.t << " i " << i;
    }
    for (double t = 0; t < 1; t += 0.0625) {
        double w[4];
        CReSamplerBicubicInterpolate::GetWeights(t, -0.5, w);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-15);
    }
}

TEST(ReSampler, BicubicInterpolatesAndClamps)
{
    TestSurface g(8, 6, 1, 0, 0);
    const uint8_t v[6] = {0, 255, 255, 255, 0, 0};
    for (int x = 0; x < 6; ++x)
        g.Set8(x, 0, v[x]);
    auto r = CreateReSampler(2, &g.s, kWhole);
    EXPECT_EQ(r->Sample8(1, 0), 255);
    // The pixels 0, 255, 255, 255 give 255 * (0.5625 + 0.5625 - 0.0625) = 270.9375, which would
    // not fit a byte without the clamp.
    EXPECT_EQ(r->Sample8(1.5, 0), 255);  // 270.9 clamps
    EXPECT_EQ(r->Sample8(3.5, 0), 128);  // 127.5 to even
    EXPECT_EQ(r->Sample8(4.5, 0), 0);    // -15.9 clamps

    TestSurface t = PatternSurface32();
    auto r32 = CreateReSampler(2, &t.s, kWhole);
    EXPECT_EQ(r32->Sample32(1, 1), Pattern(1, 1));
    // The green channel is linear in x: cubic convolution reproduces it.
    EXPECT_EQ((r32->Sample32(1.5, 1) >> 8) & 0xFF, 52u);  // 51.5 to even
}

// A source rectangle of zeros inside a surface of 255s, with background 0:
// any sample that reads outside the rectangle (or the buffer) shows.
TEST(ReSampler, NeverReadsOutsideTheSourceAndNonFiniteGivesBackground)
{
    // Converting these to int is undefined, so the range check has to come first, on the double.
    // NaN fails every ordered comparison, and the last two values lie just outside the int range.
    const double specials[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e300, -1e300,
                               std::numeric_limits<double>::max(), 2147483648.0, -2147483649.0};
    for (int bits : {8, 32}) {
        TestSurface t(bits, 5, 4, bits == 8 ? 3 : 4, 0xFF);
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x)
                bits == 8 ? t.Set8(x, y, 0) : t.Set32(x, y, 0);
        TestSurface whole(bits, 3, 2, 0, 0x40);  // exact buffer, no padding
        for (int q = 0; q < 3; ++q) {
            for (bool extend : {true, false}) {
                // The rectangle covers exactly the zeroed pixels, so a stray read from the frame
                // of 255s can turn a sample nonzero.
                auto r = CreateReSampler(q, &t.s, RECT{1, 1, 4, 3});
                auto w = CreateReSampler(q, &whole.s, kWhole);
                if (!extend) {
                    // Setting a background turns edge extension off, so both ways of treating the
                    // edge are run.
                    r->SetBackground32(0);
                    w->SetBackground32(0x12345678);
                }
                w->SetBackground8(0x12);
                for (double y = -6; y <= 9; y += 0.37)
                    for (double x = -6; x <= 10; x += 0.37) {
                        if (bits == 8) {
                            ASSERT_EQ(r->Sample8(x, y), 0) << q << " " << x << "," << y;
                            // The result is ignored: this buffer has neither frame nor padding, so
                            // a read past it is left to the address sanitizer.
                            w->Sample8(x, y);
                        } else {
                            ASSERT_EQ(r->Sample32(x, y), 0u) << q << " " << x << "," << y;
                            w->Sample32(x, y);
                        }
                    }
                for (double a : specials)
                    for (double b : {a, 1.0}) {
                        if (bits == 8) {
                            // The 1.0 lies inside the source, so one bad coordinate alone must be
                            // enough to give the background.
                            EXPECT_EQ(w->Sample8(a, b), 0x12);
                            EXPECT_EQ(w->Sample8(b, a), 0x12);
                        } else {
                            EXPECT_EQ(w->Sample32(a, b), w->GetBackground32());
                            EXPECT_EQ(w->Sample32(b, a), w->GetBackground32());
                        }
                    }
            }
        }
    }
}
