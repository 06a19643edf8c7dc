// The editor's side of the published filter plug-in interface: the filters
// of the modules found on disk and their runs. Modules are loaded, read and
// run by the plug-in host program (lumarbo-plugin-host), never in this
// process: a module that crashes or hangs ends that program, and the run
// reports it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/Object.h"
#include "platform/framework/String.h"
#include "platform/framework/WinTypes.h"
#include "pluginhost/FilterRecordImage.h"
#include "pluginhost/HostHandle.h"
#include "pluginhost/PluginInterface.h"
#include "pluginhost/PluginResources.h"

// Result codes the host itself produces.
constexpr int kPluginBadMode = -30101;
constexpr int kPluginCannotProcess = -30100;
constexpr int kPluginOutOfMemory = -108;
constexpr int kPluginUserCancelled = -128;
constexpr int kPluginCancelled = -30900;
// Outside the 16-bit range of a plug-in's own codes: the module's process
// died, outlived its time, or could not be started. A run the user stopped
// gives kPluginUserCancelled, whatever the module did.
constexpr int kPluginModuleCrashed = -70001;
constexpr int kPluginModuleHung = -70002;
constexpr int kPluginHostUnavailable = -70003;
// The module's process ended after it asked for more memory than the cap
// (the "Picture memory limit" and the planes of the picture).
constexpr int kPluginModuleOutOfMemory = -70004;

// What the shell supplies to the callbacks (none: no abort, no colour).
struct PluginHostServices {
    // Asked now and then while a module runs; true once the user cancelled
    // (besides the cancel point of the operation the caller has open).
    std::function<bool()> abortTest;
    // In: the initial colour; true with the chosen colour on OK.
    std::function<bool(COLORREF&)> pickColour;
    // Told when a run (its parameters call and filtering) begins and ends.
    std::function<void(bool running)> filtering;
};
void SetPluginHostServices(PluginHostServices services);
// How long a module may take to stop after the user's cancel before its
// process is ended. With the events taken every 30 ms during a run, a
// module that never asks its abort test is gone within a tenth of a second
// of the user's Escape.
constexpr int kPluginCancelGraceMs = 70;
void SetPluginCancelGrace(int milliseconds);

class CAdobePlugin : public CObject {
    DECLARE_DYNAMIC(CAdobePlugin)
public:
    CAdobePlugin(const CString& path, int indexInModule, bool ownsModule);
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

    // The record as the last run left it, and the plug-in's data value.
    void GetRecordImage(uint8_t* image) const;
    int64_t GetPluginData() const { return m_pluginData; }

    // Set from what the host program read in the module's resources.
    void SetCategory(const CString& s) { m_category = s; }
    void SetName(const CString& s) { m_name = s; }
    void SetModes(bool grey, bool rgb)
    {
        m_supportsGrey = grey;
        m_supportsRGB = rgb;
    }
    void SetHostEntry(int64_t id, uint64_t generation);

    // A picture in memory the host program shares, for callers that fill it
    // themselves: a run on it moves no pixels between the processes.
    static BITMAPINFOHEADER* SharedDIB(int width, int height);
    // Readies the host program for a run on a picture of that size (image
    // mode 1 or 3) while the user is still choosing: called as the plug-in
    // menus show, so the run's first touch of its memory is not waited for.
    static void PrepareRun(int width, int height, int imageMode);

private:
    int RunInHost(bool withDialog);
    // Loads the module again in a host program started after the one that
    // read it; 0, or the result code of the failure.
    int EnsureInHost();

    CString m_path;
    int m_indexInModule = 0;
    CString m_category;
    CString m_name;
    int m_supportsGrey = 0;
    int m_supportsRGB = 0;
    int16_t m_imageMode = 3;
    int m_loaded = 0;
    int m_ownsModule = 0;
    BITMAPINFOHEADER* m_dib = nullptr;
    uint8_t m_record[kFilterRecordImageSize] = {};
    int64_t m_pluginData = 0;
    int m_rect[4] = {0, 0, 0, 0};
    const BYTE* m_mask = nullptr;
    COLORREF m_background = 0xFFFFFF;
    int64_t m_hostId = 0;
    uint64_t m_hostGeneration = 0;
};

class PluginModuleList {
public:
    PluginModuleList() = default;
    ~PluginModuleList();
    PluginModuleList(const PluginModuleList&) = delete;
    PluginModuleList& operator=(const PluginModuleList&) = delete;

    // 1 when the module was kept (it has at least one usable entry). A
    // module that crashed the host program while it was read is listed in
    // the settings and skipped, with a message, until its file changes.
    int LoadModule(const CString& path);
    static void InstallHostSuites(uintptr_t window);

    // The resource readers the host program runs on each row of a module it
    // loads (LoadModule has them run there): one entry from one row of one
    // module, added (1) when the row names a usable filter whose entry point
    // `exported` finds in the module.
    using ExportedTest = std::function<bool(const std::string& symbol)>;
    int AddPiPLEntry(const PluginResourceRow& resource, const ExportedTest& exported = {});
    int AddPIMIEntry(const PluginResourceRow& resource, const PluginResourceRow* rows,
                     const ExportedTest& exported = {});

    int GetSize() const { return int(m_entries.size()); }
    CAdobePlugin* GetAt(int i) const { return i >= 0 && i < GetSize() ? m_entries[size_t(i)].get() : nullptr; }

private:
    int AddEntry(const PluginResourceEntry& read, bool usable, const ExportedTest& exported);

    std::vector<std::unique_ptr<CAdobePlugin>> m_entries;
};
