// The host program's pieces on their own: plane transfers that must stay
// inside their buffers, and message reads that must stay inside what came.
#include <gtest/gtest.h>

#include <vector>

#include "pluginhost/HostedPlugin.h"
#include "pluginhost/PluginProtocol.h"

TEST(HostedPlugin, PlaneTransfersStayInsideTheirBuffers)
{
    HostedPlugin e(1, nullptr, "none");
    // Greyscale, 4 x 3: one plane per pixel; a plug-in asking for planes
    // 0..2 and a rectangle past the image must not write beyond 12 bytes.
    e.SetImageSize(4, 3, 1);
    std::vector<uint32_t> pixels(12, 0x00112233u);
    std::vector<uint8_t> buffer(12 + 16, 0xEE);
    const PIRect tooBig{-2, -2, 10, 10};
    e.ReadPlanes(buffer.data(), pixels.data(), tooBig, 0, 2, 1, 4, 12);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(buffer[i], 0x11) << i;
    for (size_t i = 12; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0xEE) << i;
    // Row bytes that would run past the buffer: nothing moves either way.
    std::vector<uint8_t> small(12, 0xEE);
    e.ReadPlanes(small.data(), pixels.data(), PIRect{0, 0, 3, 4}, 0, 0, 1, 100, small.size());
    EXPECT_EQ(small, std::vector<uint8_t>(12, 0xEE));
    e.WritePlanes(small.data(), pixels.data(), PIRect{0, 0, 3, 4}, 0, 0, 1, 100, small.size());
    EXPECT_EQ(pixels, std::vector<uint32_t>(12, 0x00112233u));
}

TEST(HostedPlugin, PlanesFollowTheirOrderStepAndAlpha)
{
    HostedPlugin e(1, nullptr, "none");
    e.SetImageSize(4, 2, 3);
    std::vector<uint32_t> pixels(8);
    for (uint32_t i = 0; i < 8; ++i)
        pixels[i] = 0xA0000000u | (0x10 + i) << 16 | (0x20 + i) << 8 | (0x30 + i);
    const struct {
        int lo, hi, step;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, 2, 1, {0x10, 0x20, 0x30, 0x11, 0x21, 0x31}},
        {1, 1, 1, {0x20, 0x21}},
        {2, 2, 2, {0x30, 0x32}}, // every second pixel: columns 0 and 2
        {1, 2, 2, {0x20, 0x30, 0x22, 0x32}},
    };
    for (const auto& c : cases) {
        const int16_t cols = 2;
        std::vector<uint8_t> buffer(c.bytes.size(), 0);
        e.ReadPlanes(buffer.data(), pixels.data(), PIRect{0, 0, 1, cols}, c.lo, c.hi, c.step,
                     int(buffer.size()), buffer.size());
        EXPECT_EQ(buffer, c.bytes) << c.lo << ".." << c.hi << " step " << c.step;
        // Written back inverted: only the named bytes change, alpha never.
        std::vector<uint32_t> copy = pixels;
        for (uint8_t& b : buffer)
            b = uint8_t(~b);
        e.WritePlanes(buffer.data(), copy.data(), PIRect{0, 0, 1, cols}, c.lo, c.hi, c.step,
                      int(buffer.size()), buffer.size());
        std::vector<uint8_t> back(c.bytes.size(), 0);
        e.ReadPlanes(back.data(), copy.data(), PIRect{0, 0, 1, cols}, c.lo, c.hi, c.step,
                     int(back.size()), back.size());
        EXPECT_EQ(back, buffer);
        for (size_t i = 0; i < copy.size(); ++i)
            EXPECT_EQ(copy[i] >> 24, 0xA0u);
        EXPECT_EQ(copy[3], pixels[3]) << "a pixel outside the rectangle changed";
        EXPECT_EQ(copy[7], pixels[7]);
    }
}

TEST(PluginProtocol, ReadsStopAtTheEndOfWhatCame)
{
    pluginhost::MessageWriter out(pluginhost::Msg::Loaded);
    out.Put(uint32_t(7)).PutString("category");
    const std::vector<uint8_t> bytes = out.Bytes();
    const uint8_t* body = bytes.data() + sizeof(pluginhost::MessageHeader);
    const size_t size = bytes.size() - sizeof(pluginhost::MessageHeader);
    pluginhost::MessageReader whole(body, size);
    EXPECT_EQ(whole.Get<uint32_t>(), 7u);
    EXPECT_EQ(whole.GetString(), "category");
    EXPECT_FALSE(whole.Failed());
    EXPECT_EQ(whole.Get<uint8_t>(), 0);
    EXPECT_TRUE(whole.Failed());
    // Cut inside the string: its length promises more than there is.
    pluginhost::MessageReader cut(body, size - 3);
    EXPECT_EQ(cut.Get<uint32_t>(), 7u);
    EXPECT_EQ(cut.GetString(), "");
    EXPECT_TRUE(cut.Failed());
}
