// The conversation between the editor and the plug-in host program: framed
// messages over a stream socket, and the layout of the shared memory that
// carries the picture, the selection mask and the abort flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pluginhost {

enum class Msg : uint32_t {
    // editor -> host
    Load = 1,     // path; answered by Loaded
    Release = 2,  // entry id; no answer
    Share = 3,    // the shared region's descriptor (passed with the message) and size; no answer
    Run = 4,      // RunRequest; answered by Result after any callbacks
    Colour = 5,   // answer to PickColour: ok byte, colour
    Prepare = 6,  // PrepareRequest: a run on a picture of that size may follow; no answer
    // host -> editor
    Loaded = 101,     // ok byte, entry count, entries
    Progress = 102,   // done, total; no answer
    PickColour = 103, // initial colour; the editor answers with Colour
    Result = 104,     // result, record image, plug-in data
};

// Nothing a peer sends is trusted beyond this.
constexpr uint32_t kMaxMessageBytes = 1u << 20;

struct MessageHeader {
    uint32_t type;
    uint32_t length;
};

// Appends values in native order (both ends are the same machine).
class MessageWriter {
public:
    explicit MessageWriter(Msg type) { Put(MessageHeader{uint32_t(type), 0}); }
    template <class T>
    MessageWriter& Put(const T& v)
    {
        Append(&v, sizeof v);
        return *this;
    }
    MessageWriter& PutBytes(const void* data, size_t size)
    {
        Put(uint32_t(size));
        Append(data, size);
        return *this;
    }
    MessageWriter& PutString(const std::string& s) { return PutBytes(s.data(), s.size()); }
    // The framed message, its length filled in.
    const std::vector<uint8_t>& Bytes()
    {
        const uint32_t length = uint32_t(m_bytes.size() - sizeof(MessageHeader));
        std::memcpy(m_bytes.data() + offsetof(MessageHeader, length), &length, sizeof length);
        return m_bytes;
    }

private:
    void Append(const void* data, size_t size)
    {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + size);
        if (size)
            std::memcpy(m_bytes.data() + at, data, size);
    }

    std::vector<uint8_t> m_bytes;
};

// Reads a message body; every read is bounded and a short one sets failed.
class MessageReader {
public:
    MessageReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    T Get()
    {
        T v{};
        if (m_failed || sizeof v > m_size - m_pos) {
            m_failed = true;
            return v;
        }
        std::memcpy(&v, m_data + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }
    std::string GetString()
    {
        const uint32_t n = Get<uint32_t>();
        if (m_failed || n > m_size - m_pos) {
            m_failed = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return s;
    }
    bool Failed() const { return m_failed; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

struct PrepareRequest {
    int32_t width;
    int32_t height;
    int16_t imageMode;
    int16_t unused = 0; // no padding of undefined bytes goes out
};

struct RunRequest {
    int64_t entry;
    uint8_t withDialog;
    uint8_t hasMask;
    int16_t imageMode;
    int32_t rect[4]; // left, top, right, bottom
    uint32_t background;
    uint32_t progressMessage;
    uint64_t platformData;
};

// The record image: the filter record as its 452-byte stored layout.
constexpr size_t kRecordImageSize = 452;

// Shared region: a control block, then the picture as a packed top-down
// 32-bit DIB whose pixels start on a page, then one mask byte per pixel.
struct SharedControl {
    uint32_t abortRequested; // set by the editor when the user cancels
    uint32_t outOfMemory;    // set by the host when an allocation met its memory cap
};
constexpr size_t kSharedPixelsOffset = 4096;
constexpr size_t kSharedDibOffset = kSharedPixelsOffset - 40;
inline size_t SharedMaskOffset(int width, int height)
{
    return kSharedPixelsOffset + size_t(width) * size_t(height) * 4;
}
inline size_t SharedRegionSize(int width, int height)
{
    return SharedMaskOffset(width, height) + size_t(width) * size_t(height);
}

// Blocking helpers for the host side; false when the peer is gone. A
// descriptor passed with a message is returned through fd (-1: none).
bool SendAll(int socket, const std::vector<uint8_t>& bytes, int passFd = -1);
bool ReceiveMessage(int socket, MessageHeader& header, std::vector<uint8_t>& body, int* fd = nullptr);

} // namespace pluginhost
