/*
 * Turns raw resource bytes into the category, name, entry point and image modes of one filter. A
 * PiPL row carries all of these as a list of keyed properties; a PIMI row has only the category,
 * so its name comes from a second row and its entry point is built from the id. ResourceReader
 * supplies the bounds checks and string reads that both use.
 */
#include "pluginhost/PluginResources.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// A bounded reader over one resource.
struct ResourceReader {
    const unsigned char* bytes;
    size_t size;

    // Subtracts instead of adding, so a huge count can't wrap round. With size 20, offset 16 and
    // count 16, the test is 16 <= 4, which fails.
    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    // Checks nothing itself: callers must have passed Has for these 4 bytes. The memcpy is needed
    // because properties may start at unaligned offsets.
    uint32_t U32(size_t offset) const
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    }
    // A zero-terminated string at offset, cut at the resource's end.
    std::string CStr(size_t offset) const
    {
        if (offset >= size)
            return std::string();
        const auto* start = reinterpret_cast<const char*>(bytes + offset);
        return std::string(start, strnlen(start, size - offset));
    }
};

} // namespace

bool ReadPiPLResource(const PluginResourceRow& resource, PluginResourceEntry& entry)
{
    if (!resource.bytes)
        return false;
    const ResourceReader res{resource.bytes, resource.size};
    if (!res.Has(6, 4))
        return false;
    const uint32_t count = res.U32(6);
    size_t pos = 10;
    for (uint32_t i = 0; i < count; ++i) {
        // Also bounds the loop when count is far too high. Properties read before the cut remain
        // in the entry.
        if (!res.Has(pos, 16))
            break;
        // A property has a 16-byte head, then its data. The first starts at 10, so its key is at
        // 14, its length at 22 and its data at 26.
        const uint32_t key = res.U32(pos + 4);
        const uint32_t length = res.U32(pos + 12);
        const size_t data = pos + 16;
        if (!res.Has(data, length))
            break;
        const unsigned char* d = resource.bytes + data;
        auto pascal = [&]() {
            // The length byte is limited to what the property holds: with length 5 and a first
            // byte of 9, 4 characters are taken.
            const size_t n = length > 0 ? std::min<size_t>(d[0], length - 1) : 0;
            return std::string(reinterpret_cast<const char*>(d) + 1, n);
        };
        if (key == 0x63617467) { // "catg"
            entry.category = pascal();
        } else if (key == 0x6E616D65) { // "name"
            entry.name = pascal();
        } else if (key == 0x6D6F6465) { // "mode"
            if (length > 0) {
                entry.grey = (d[0] & 0x40) != 0;
                entry.rgb = (d[0] & 0x10) != 0;
            }
        } else if (key == 0x77783836) { // "wx86"
            const size_t n = strnlen(reinterpret_cast<const char*>(d), std::min<size_t>(length, 255));
            entry.entryPoint = std::string(reinterpret_cast<const char*>(d), n);
        }
        // Unknown keys are stepped over by their length too.
        pos = data + length;
    }
    return (entry.grey || entry.rgb) && !entry.entryPoint.empty();
}

bool ReadPIMIResource(const PluginResourceRow& resource, const PluginResourceRow* rows, PluginResourceEntry& entry)
{
    if (!resource.bytes)
        return false;
    // The text starts after two leading bytes; a resource of two bytes or fewer gives an empty
    // string.
    entry.category = ResourceReader{resource.bytes, resource.size}.CStr(2);
    const PluginResourceRow* names = nullptr;
    for (const PluginResourceRow* r = rows; r && r->type; ++r)
        if (std::strcmp(r->type, "_8BFM") == 0 && r->id == resource.id) {
            names = r;
            break;
        }
    if (!names || !names->bytes)
        return false;
    entry.name = ResourceReader{names->bytes, names->size}.CStr(2);
    entry.entryPoint = "ENTRYPOINT";
    // Adds a single character, so id 1 gives ENTRYPOINT1.
    entry.entryPoint += char('0' + resource.id);
    // No mode flags are read from this kind of row, so both modes are offered.
    entry.grey = entry.rgb = true;
    return true;
}
