// CRecordingDC: a device context that draws nothing and records every call
// with its arguments, for tests of drawing code. The DC state is kept by
// CInterceptingDC, so code that queries the DC while drawing behaves as on
// a real device.
#pragma once

#include "platform/gdi/InterceptingDC.h"

#include <cstdint>
#include <string>
#include <vector>

struct GdiRecord {
    std::string name;
    std::vector<long long> args;  // numbers, points flattened x, y
    std::string text;             // strings and object descriptions
    std::vector<uint8_t> data;    // DIB header and bits

    // "Name(1,2,3)" or "Name(1,2,\"text\")"; the data is summarised by size.
    std::string ToString() const;
    bool operator==(const GdiRecord&) const = default;
};

class CRecordingDC : public CInterceptingDC {
public:
    // size: the device pixels reported by GetDeviceCaps and GetClipBox.
    explicit CRecordingDC(const CSize& size = CSize(0, 0), int nLogPixels = 96);

    const std::vector<GdiRecord>& GetRecords() const { return m_records; }
    std::vector<std::string> GetLog() const;
    void ClearLog() { m_records.clear(); }

protected:
    GdiResult Intercept(const GdiCall& call) override;

private:
    void Log(const char* name, std::vector<long long> args, std::string text = std::string());
    std::vector<GdiRecord> m_records;
};
