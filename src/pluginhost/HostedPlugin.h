// One filter of a loaded module inside the plug-in host program: its record
// and plug-in data, kept between runs, and the selector sequence that runs
// it over the picture the editor shares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/framework/WinTypes.h"
#include "pluginhost/PluginInterface.h"

// Result codes the host itself produces.
constexpr int kHostBadMode = -30101;
constexpr int kHostCannotProcess = -30100;
constexpr int kHostOutOfMemory = -108;

// What the host program offers the callbacks that reach the editor.
struct HostedServices {
    std::function<void(int32_t done, int32_t total)> progress;
    // In: the initial colour; true with the chosen colour on OK.
    std::function<bool(COLORREF&)> pickColour;
    // Set by the editor when the user cancels; may be null.
    const volatile uint32_t* abortFlag = nullptr;
};
void SetHostedServices(HostedServices services);
void SetHostedAbortFlag(const volatile uint32_t* flag);

// The picture of one run, in memory the editor shares: a packed top-down
// 32-bit DIB and, optionally, one mask byte per pixel (0 filters).
struct HostedImage {
    BITMAPINFOHEADER* dib = nullptr;
    const uint8_t* mask = nullptr;
    int rect[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int16_t imageMode = 3;
    COLORREF background = 0xFFFFFF;
    uintptr_t platformData = 0;
    bool progress = false;
};

class HostedPlugin {
public:
    HostedPlugin(int64_t id, std::shared_ptr<void> module, const std::string& path);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    int64_t GetId() const { return m_id; }
    const std::string& GetPath() const { return m_path; }
    const std::string& GetCategory() const { return m_category; }
    const std::string& GetName() const { return m_name; }
    bool SupportsGreyscale() const { return m_grey; }
    bool SupportsRGB() const { return m_rgb; }
    bool OwnsModule() const { return m_owns; }
    void* GetModule() const { return m_module.get(); }

    void SetCategory(const std::string& s) { m_category = s; }
    void SetName(const std::string& s) { m_name = s; }
    void SetModes(bool grey, bool rgb)
    {
        m_grey = grey;
        m_rgb = rgb;
    }
    void SetEntryPoint(PluginEntryProc entry) { m_entry = entry; }
    void SetOwnsModule(bool owns) { m_owns = owns; }

    // Readies the plane buffers of a run on a picture of that size ahead of
    // it: reserved, and their pages touched, so the run meets none fresh.
    static void ReadyPlanes(int width, int height, int16_t imageMode);

    int RunWithDialog(const HostedImage& image);
    int Run(const HostedImage& image);

    FilterRecord& GetRecord() { return m_record; }
    intptr_t GetPluginData() const { return m_pluginData; }

    // The steps, public for the callbacks and the tests.
    void InitRecordCallbacks();
    int Prepare();
    int Start();
    int Continue();
    int Finish(int error);
    int AdvanceState();
    // Planes of a rectangle between a plane buffer and 32-bit pixels; the
    // rectangle is clipped to the sampled picture and the planes to the mode,
    // and nothing moves that would not fit in bufferSize.
    void ReadPlanes(uint8_t* buffer, const uint32_t* pixels, const PIRect& rect, int lo, int hi, int step,
                    int rowBytes, size_t bufferSize) const;
    void WritePlanes(const uint8_t* buffer, uint32_t* pixels, const PIRect& rect, int lo, int hi, int step,
                     int rowBytes, size_t bufferSize) const;
    void CopyMask(const PIRect& rect, int step, int rowBytes);
    // Sets the picture size the transfers clip to (a run sets it too).
    void SetImageSize(int width, int height, int16_t mode);

private:
    int Call(int16_t selector);
    int Planes() const { return m_image.imageMode == 1 ? 1 : 3; }
    bool ClipTransfer(PIRect& rect, int& lo, int& hi, int step) const;
    void WriteBackLastArea();
    // Input and output reads that repeat the last one of their buffer are
    // skipped: the buffer already holds those bytes.
    void ReadInput(const PIRect& rect, int lo, int hi, int step, int rowBytes);
    void ReadOutput(const PIRect& rect, int lo, int hi, int step, int rowBytes);
    void WriteOutput(const PIRect& rect, int lo, int hi, int step, int rowBytes);
    // The rectangle clipped and checked against the buffer; false: nothing
    // to move.
    bool PrepareTransfer(PIRect& rect, int& lo, int& hi, int step, int rowBytes, size_t bufferSize) const;
    // The working copy's row y (the source's while it was never written).
    const uint32_t* WorkingRow(int y) const;
    void ApplyPending();
    void CommitToPicture();

    int64_t m_id;
    std::shared_ptr<void> m_module;
    std::string m_path;
    std::string m_category;
    std::string m_name;
    PluginEntryProc m_entry = nullptr;
    bool m_grey = false;
    bool m_rgb = false;
    bool m_owns = false;
    FilterRecord m_record{};
    intptr_t m_pluginData = 0;

    HostedImage m_image;
    uint32_t* m_source = nullptr;
    int m_width = 0;
    int m_height = 0;
};
