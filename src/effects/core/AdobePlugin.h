// The host side of the published filter plug-in interface: modules, their
// entries, the filter record, the selector sequence and the callbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "effects/core/PluginInterface.h"
#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"

// Result codes the host itself produces.
constexpr int kPluginBadMode = -30101;
constexpr int kPluginCannotProcess = -30100;
constexpr int kPluginOutOfMemory = -108;
constexpr int kPluginUserCancelled = -128;
constexpr int kPluginCancelled = -30900;

// The record image: the record as its 452-byte 32-bit layout, pointers 0.
constexpr int kFilterRecordImageSize = 452;
void FilterRecordToImage(const FilterRecord& record, uint8_t* image);
// Non-pointer fields from an image; the record's pointers stay.
void FilterRecordFromImage(const uint8_t* image, FilterRecord& record);

// Host handles: a record of the data pointer then "OTOF". The host knows the
// handles it made, so nothing is read behind a plug-in's own pointer.
Handle NewHostHandle(int size);
void DisposeHostHandle(Handle h);
bool IsHostHandle(Handle h);
int GetHostHandleSize(Handle h);

// What the shell supplies to the callbacks (none: no abort, no colour).
struct PluginHostServices {
    std::function<bool()> abortTest;
    // In: the initial colour; true with the chosen colour on OK.
    std::function<bool(COLORREF&)> pickColour;
    // Told when the filtering steps (prepare to finish) begin and end; the
    // parameters call, which shows the plug-in's own dialog, lies outside.
    std::function<void(bool running)> filtering;
};
void SetPluginHostServices(PluginHostServices services);

class CAdobePlugin : public CObject {
    DECLARE_DYNAMIC(CAdobePlugin)
public:
    CAdobePlugin(void* module, const CString& path, bool ownsModule);
    ~CAdobePlugin() override;
    CAdobePlugin(const CAdobePlugin&) = delete;
    CAdobePlugin& operator=(const CAdobePlugin&) = delete;

    const CString& GetPath() const { return m_path; }
    const CString& GetCategory() const { return m_category; }
    const CString& GetName() const { return m_name; }
    bool SupportsGreyscale() const { return m_supportsGrey != 0; }
    bool SupportsRGB() const { return m_supportsRGB != 0; }
    bool IsLoaded() const { return m_loaded != 0; }
    bool OwnsModule() const { return m_ownsModule != 0; }
    void* GetModule() const { return m_module; }

    void SetDIB(BITMAPINFOHEADER* dib) { m_dib = dib; }
    void SetFilterRect(int left, int top, int right, int bottom);
    void SetMask(const BYTE* mask) { m_mask = mask; }
    void SetImageMode(int mode) { m_imageMode = int16_t(mode); }
    void SetBackgroundColour(COLORREF colour) { m_background = colour; }
    static void SetProgressMessage(UINT message);

    int RunWithDialog();
    int Run();
    // True while any entry runs: runs do not nest.
    static bool IsRunning();

    FilterRecord& GetRecord() { return m_record; }
    intptr_t GetPluginData() const { return m_pluginData; }
    void GetRecordImage(uint8_t* image) const { FilterRecordToImage(m_record, image); }

    // Set while the module's resources are read.
    void SetCategory(const CString& s) { m_category = s; }
    void SetName(const CString& s) { m_name = s; }
    void SetModes(bool grey, bool rgb) { m_supportsGrey = grey; m_supportsRGB = rgb; }
    void SetEntryPoint(PluginEntryProc entry) { m_entry = entry; m_loaded = entry != nullptr; }
    void SetOwnsModule(bool owns) { m_ownsModule = owns ? 1 : 0; }

    // Host steps, public for the callbacks.
    void InitRecordCallbacks();
    int Prepare();
    int Start();
    int Continue();
    int Finish(int error);
    int AdvanceState();
    void ReadPlanes(uint8_t* buffer, const uint32_t* pixels, const PIRect& rect, int lo, int hi, int step,
                    int rowBytes, size_t bufferSize) const;
    void WritePlanes(const uint8_t* buffer, uint32_t* pixels, const PIRect& rect, int lo, int hi, int step,
                     int rowBytes, size_t bufferSize) const;
    void CopyMask(const PIRect& rect, int step, int rowBytes);

private:
    int Call(int16_t selector);
    void FreeBuffers();
    int Planes() const { return m_imageMode == 1 ? 1 : 3; }
    // The rectangle clipped to the sampled image and its planes to the mode.
    bool ClipTransfer(PIRect& rect, int& lo, int& hi, int step) const;
    void WriteBackLastArea();

    void* m_module = nullptr;
    CString m_path;
    CString m_category;
    CString m_name;
    PluginEntryProc m_entry = nullptr;
    int m_supportsGrey = 0;
    int m_supportsRGB = 0;
    int16_t m_imageMode = 3;
    int m_loaded = 0;
    int m_ownsModule = 0;
    BITMAPINFOHEADER* m_dib = nullptr;
    FilterRecord m_record{};
    intptr_t m_pluginData = 0;
    int m_rect[4] = {0, 0, 0, 0};
    const BYTE* m_mask = nullptr;
    std::vector<uint8_t> m_input;
    std::vector<uint8_t> m_output;
    std::vector<uint8_t> m_maskBuffer;
    uint32_t* m_source = nullptr;
    std::vector<uint32_t> m_working;
    COLORREF m_background = 0xFFFFFF;
    int m_width = 0;
    int m_height = 0;
};

class PluginModuleList {
public:
    PluginModuleList() = default;
    ~PluginModuleList();
    PluginModuleList(const PluginModuleList&) = delete;
    PluginModuleList& operator=(const PluginModuleList&) = delete;

    // 1 when the module was kept (it has at least one usable entry).
    int LoadModule(const CString& path);
    int AddPiPLEntry(const PluginResourceRow& resource);
    int AddPIMIEntry(const PluginResourceRow& resource, const PluginResourceRow* rows);
    static void InstallHostSuites(uintptr_t window);

    int GetSize() const { return int(m_entries.size()); }
    CAdobePlugin* GetAt(int i) const { return i >= 0 && i < GetSize() ? m_entries[size_t(i)].get() : nullptr; }

private:
    std::unique_ptr<CAdobePlugin> NewEntry();

    std::vector<std::unique_ptr<CAdobePlugin>> m_entries;
    CString m_loadingPath;
    void* m_loadingModule = nullptr;
};
