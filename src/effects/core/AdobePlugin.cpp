/*
 * Runs filter plug-ins through a separate host process and keeps the list of filters found in each
 * module. Loading a module yields one entry per filter, tied to the host process by an id and that
 * process's generation. A run copies picture and mask into shared memory, makes sure the current
 * host process knows the entry, sends a request and turns the outcome into a result code.
 * Callbacks, progress message, grace time and the running flag are shared by all entries, so only
 * one run can be active at a time.
 */
#include "effects/core/AdobePlugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/Preferences.h"
#include "document/Progress.h"
#include "effects/core/PluginCrashList.h"
#include "effects/core/PluginHostProcess.h"
#include "platform/framework/MessageBox.h"

IMPLEMENT_DYNAMIC(CAdobePlugin, CObject)

namespace {

struct HostState {
    UINT progressMessage = 0;
    uintptr_t platformData = 0;
    PluginHostServices services;
    int graceMs = kPluginCancelGraceMs;
    bool running = false;
};

// A local static is built on first use, so the setters work however early they are called.
HostState& Host()
{
    static HostState state;
    return state;
}

// Read again before each load, preparation and run, so a changed preference applies from the next
// one. Without preferences the budget is 0.
int64_t MemoryBudget()
{
    const CPreferences* prefs = GetPreferences();
    return prefs ? prefs->GetPictureMemoryBudget() : 0;
}

// Splices the path in as text, so a per cent sign in a file name is not taken for a format. The
// text must contain "%s"; its first occurrence is replaced.
void Report(const char* format, const CString& path)
{
    const std::string text = format;
    const size_t at = text.find("%s");
    AfxMessageBox(CString((text.substr(0, at) + path.GetStdString() + text.substr(at + 2)).c_str()),
                  MB_OK | MB_ICONWARNING);
}

} // namespace

void SetPluginHostServices(PluginHostServices services)
{
    // The new set replaces the old one as a whole: a callback left empty is switched off, not
    // kept.
    Host().services = std::move(services);
}

void SetPluginCancelGrace(int milliseconds)
{
    Host().graceMs = std::max(0, milliseconds);
}

// ---------------------------------------------------------------------------

CAdobePlugin::CAdobePlugin(const CString& path, int indexInModule, bool ownsModule)
    : m_path(path), m_indexInModule(indexInModule), m_ownsModule(ownsModule ? 1 : 0)
{
}

// The generation goes with the id, because an id has meaning only in the host process that gave it
// out. An entry that was never loaded passes 0 for both.
CAdobePlugin::~CAdobePlugin()
{
    PluginHostProcess::Instance().Release(m_hostId, m_hostGeneration);
}

void CAdobePlugin::SetFilterRect(int left, int top, int right, int bottom)
{
    m_rect[0] = left;
    m_rect[1] = top;
    m_rect[2] = right;
    m_rect[3] = bottom;
}

// Shared by all entries; 0 turns the progress messages off.
void CAdobePlugin::SetProgressMessage(UINT message)
{
    Host().progressMessage = message;
}

bool CAdobePlugin::IsRunning()
{
    return Host().running;
}

// The caller's buffer must hold kFilterRecordImageSize bytes. Before the first run they are all
// zero.
void CAdobePlugin::GetRecordImage(uint8_t* image) const
{
    std::memcpy(image, m_record, sizeof m_record);
}

void CAdobePlugin::SetHostEntry(int64_t id, uint64_t generation)
{
    m_hostId = id;
    m_hostGeneration = generation;
    m_loaded = 1;
}

BITMAPINFOHEADER* CAdobePlugin::SharedDIB(int width, int height)
{
    return PluginHostProcess::Instance().SharedDib(width, height);
}

void CAdobePlugin::PrepareRun(int width, int height, int imageMode)
{
    // A run in progress is using the host process and its shared memory, so nothing is prepared
    // under it.
    if (Host().running)
        return;
    PluginHostProcess& host = PluginHostProcess::Instance();
    host.SetMemoryBudget(MemoryBudget());
    host.Prepare(width, height, int16_t(imageMode == 1 ? 1 : 3));
}

int CAdobePlugin::EnsureInHost()
{
    PluginHostProcess& host = PluginHostProcess::Instance();
    // Being alive is not enough: the process may be a later one, started for another entry, where
    // this id means nothing.
    if (host.IsAlive() && host.Generation() == m_hostGeneration)
        return 0;
    // The host program that read the module has gone: a new one reads it
    // again and this filter takes its place in the same resource order.
    std::vector<PluginHostProcess::LoadedEntry> entries;
    // Failures go back to the caller as result codes only; unlike LoadModule, this adds nothing to
    // the crash list.
    switch (host.Load(m_path.GetStdString(), entries)) {
    case PluginHostProcess::Outcome::Ok:
        break;
    case PluginHostProcess::Outcome::Unavailable:
        return kPluginHostUnavailable;
    case PluginHostProcess::Outcome::Hung:
        return kPluginModuleHung;
    case PluginHostProcess::Outcome::OutOfMemory:
        return kPluginModuleOutOfMemory;
    default:
        return kPluginModuleCrashed;
    }
    // The file may have changed since it was first read: index 2 needs at least three entries now.
    if (m_indexInModule >= int(entries.size()))
        return kPluginCannotProcess;
    // Load gives an id to every entry of the module, but this object keeps only its own. The other
    // entries still carry the old generation and load the module for themselves when they next
    // run.
    for (int i = 0; i < int(entries.size()); ++i)
        if (i != m_indexInModule)
            host.Release(entries[size_t(i)].id, host.Generation());
    m_hostId = entries[size_t(m_indexInModule)].id;
    m_hostGeneration = host.Generation();
    return 0;
}

int CAdobePlugin::RunWithDialog()
{
    return RunInHost(true);
}

int CAdobePlugin::Run()
{
    return RunInHost(false);
}

// Checks and copying come first and may return early; once the running flag is set, the control
// flow goes through to the end, where the flag is cleared.
int CAdobePlugin::RunInHost(bool withDialog)
{
    if ((m_imageMode == 1 && !m_supportsGrey) || (m_imageMode == 3 && !m_supportsRGB))
        return kPluginBadMode;
    HostState& h = Host();
    // A callback or a message handled during a run can lead back here. The code differs from the
    // one for a user's cancel.
    if (h.running)
        return kPluginCancelled;
    if (!m_dib || m_dib->biWidth <= 0 || m_dib->biHeight == 0)
        return kPluginCannotProcess;
    const int width = int(m_dib->biWidth);
    // A negative height marks a top-down bitmap: -480 means 480 rows.
    const int height = m_dib->biHeight < 0 ? int(-int64_t(m_dib->biHeight)) : int(m_dib->biHeight);
    // The record's sizes are 16-bit fields.
    if (width > 30000 || height > 30000)
        return kPluginCannotProcess;

    PluginHostProcess& host = PluginHostProcess::Instance();
    host.SetMemoryBudget(MemoryBudget());
    // A picture the caller made elsewhere goes into the shared memory and
    // its result comes back; one made there stays where it is.
    const bool inPlace = host.IsShared(m_dib);
    // Four bytes per pixel in either image mode, directly after the header: 100 x 50 pixels take
    // 20000 bytes.
    const size_t pixelBytes = size_t(width) * size_t(height) * 4;
    BITMAPINFOHEADER* shared = inPlace ? m_dib : host.SharedDib(width, height);
    if (!shared)
        return kPluginOutOfMemory;
    if (!inPlace)
        std::memcpy(reinterpret_cast<uint8_t*>(shared) + sizeof(BITMAPINFOHEADER),
                    reinterpret_cast<const uint8_t*>(m_dib) + sizeof(BITMAPINFOHEADER), pixelBytes);
    // One byte per pixel without row padding, copied for each run because the caller's mask is not
    // in shared memory.
    if (m_mask) {
        uint8_t* mask = host.SharedMask(width, height);
        if (!mask)
            return kPluginOutOfMemory;
        std::memcpy(mask, m_mask, size_t(width) * size_t(height));
    }

    // No return may be added between here and the reset below: a flag left set would refuse all
    // later runs, and the shell would not be told that filtering ended.
    h.running = true;
    if (h.services.filtering)
        h.services.filtering(true);
    int result;
    // Comes after the flag is set, so a reload of the module counts as part of the run.
    result = EnsureInHost();
    if (result == 0) {
        pluginhost::RunRequest request{};
        request.entry = m_hostId;
        request.withDialog = withDialog ? 1 : 0;
        request.hasMask = m_mask ? 1 : 0;
        request.imageMode = m_imageMode;
        std::copy(std::begin(m_rect), std::end(m_rect), request.rect);
        request.background = m_background;
        request.progressMessage = h.progressMessage;
        request.platformData = h.platformData;
        PluginHostProcess::RunHooks hooks;
        hooks.cancelled = h.services.abortTest;
        hooks.pickColour = h.services.pickColour;
        // Looks the message up at each call, so a change during the run takes effect at once.
        hooks.progress = [](int32_t done, int32_t total) {
            if (Host().progressMessage != 0)
                SendProgressMessage(WPARAM(done), LPARAM(total));
        };
        hooks.grace = std::chrono::milliseconds(h.graceMs);
        PluginHostProcess::RunAnswer answer;
        switch (host.Run(request, hooks, answer)) {
        case PluginHostProcess::Outcome::Ok:
            // This is the module's own code and may be an error; the record and the data value are
            // kept either way.
            result = answer.result;
            std::memcpy(m_record, answer.record, sizeof m_record);
            m_pluginData = answer.pluginData;
            break;
        case PluginHostProcess::Outcome::Stopped:
            // The user's stop: whatever the module answered, nothing
            // changes and nothing is reported. A module whose process was
            // ended runs again in a new one next time.
            result = kPluginUserCancelled;
            // A module that was ended sent no record, so the one from the previous run stays.
            if (answer.returned) {
                std::memcpy(m_record, answer.record, sizeof m_record);
                m_pluginData = answer.pluginData;
            }
            break;
        case PluginHostProcess::Outcome::Hung:
            result = kPluginModuleHung;
            break;
        case PluginHostProcess::Outcome::Unavailable:
            result = kPluginHostUnavailable;
            break;
        case PluginHostProcess::Outcome::OutOfMemory:
            result = kPluginModuleOutOfMemory;
            break;
        default:
            result = kPluginModuleCrashed;
            break;
        }
    }
    if (h.services.filtering)
        h.services.filtering(false);
    h.running = false;

    // Copied back on success only, so after a failure or a cancel the caller's own picture is
    // unchanged.
    if (result == 0 && !inPlace)
        std::memcpy(reinterpret_cast<uint8_t*>(m_dib) + sizeof(BITMAPINFOHEADER),
                    reinterpret_cast<const uint8_t*>(shared) + sizeof(BITMAPINFOHEADER), pixelBytes);
    return result;
}

// ---------------------------------------------------------------------------

PluginModuleList::~PluginModuleList()
{
    // Entries that share a module go first; the owner goes last.
    std::stable_partition(m_entries.begin(), m_entries.end(),
                          [](const std::unique_ptr<CAdobePlugin>& e) { return !e->OwnsModule(); });
    m_entries.clear();
}

// Returns 1 only if at least one entry was added. The crash list is asked first, because loading
// is the step that can crash.
int PluginModuleList::LoadModule(const CString& path)
{
    const std::string file = path.GetStdString();
    if (CPluginCrashList::IsListed(file)) {
        Report("The plug-in module %s was skipped: it crashed when the plug-ins were last loaded. It is loaded "
               "again once the file changes.",
               path);
        return 0;
    }
    PluginHostProcess& host = PluginHostProcess::Instance();
    host.SetMemoryBudget(MemoryBudget());
    std::vector<PluginHostProcess::LoadedEntry> entries;
    switch (host.Load(file, entries)) {
    case PluginHostProcess::Outcome::Ok:
        break;
    // The host program did not start, which says nothing about the module, so it is not put on the
    // crash list.
    case PluginHostProcess::Outcome::Unavailable:
        std::fprintf(stderr, "lumarbo: the plug-in host program %s could not be started\n",
                     PluginHostProcess::ProgramPath().c_str());
        return 0;
    // A hang or too much memory while loading is treated like a crash: the module is listed and
    // skipped next time.
    default:
        CPluginCrashList::Add(file);
        Report("The plug-in module %s crashed while it was being loaded and was skipped.", path);
        return 0;
    }
    if (entries.empty())
        return 0;
    // The position is stored as the entry's index, by which EnsureInHost finds the filter again
    // after a reload; the order from Load must be kept.
    for (size_t i = 0; i < entries.size(); ++i) {
        const PluginHostProcess::LoadedEntry& e = entries[i];
        auto entry = std::make_unique<CAdobePlugin>(path, int(i), e.owns);
        entry->SetCategory(CString(e.category.c_str()));
        entry->SetName(CString(e.name.c_str()));
        entry->SetModes(e.grey, e.rgb);
        entry->SetHostEntry(e.id, host.Generation());
        m_entries.push_back(std::move(entry));
    }
    return 1;
}

// Adds a row only if it was readable and its entry point is exported; an empty test counts as not
// found. Such entries have no path and no host id: they describe the module and are numbered 0, 1,
// 2 in the order added.
int PluginModuleList::AddEntry(const PluginResourceEntry& read, bool usable, const ExportedTest& exported)
{
    if (!usable || !exported || !exported(read.entryPoint))
        return 0;
    // Rows read here belong to one module; only its first entry owns it.
    auto entry = std::make_unique<CAdobePlugin>(CString(), GetSize(), m_entries.empty());
    entry->SetCategory(CString(read.category.c_str()));
    entry->SetName(CString(read.name.c_str()));
    entry->SetModes(read.grey, read.rgb);
    m_entries.push_back(std::move(entry));
    return 1;
}

int PluginModuleList::AddPiPLEntry(const PluginResourceRow& resource, const ExportedTest& exported)
{
    PluginResourceEntry read;
    const bool usable = ReadPiPLResource(resource, read);
    return AddEntry(read, usable, exported);
}

int PluginModuleList::AddPIMIEntry(const PluginResourceRow& resource, const PluginResourceRow* rows,
                                   const ExportedTest& exported)
{
    PluginResourceEntry read;
    const bool usable = ReadPIMIResource(resource, rows, read);
    return AddEntry(read, usable, exported);
}

// Only stores the value; each run copies it into its request, so it applies from the next run.
void PluginModuleList::InstallHostSuites(uintptr_t window)
{
    Host().platformData = window;
}
