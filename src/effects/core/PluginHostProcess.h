// The editor's side of the plug-in host program: starts lumarbo-plugin-host
// when first needed (and again after it died), shares the picture with it
// through memory both map, and waits for its answers while serving its
// callbacks, so that a module that crashes or hangs costs only that process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/framework/WinTypes.h"
#include "pluginhost/PluginProtocol.h"

class PluginHostProcess {
public:
    enum class Outcome {
        Ok,
        Crashed,     // the host program died or broke the conversation
        Hung,        // stopped after it outlived the user's cancel or its time
        Unavailable, // the host program could not be started
    };

    struct LoadedEntry {
        int64_t id = 0;
        std::string category;
        std::string name;
        bool grey = false;
        bool rgb = false;
        bool owns = false;
    };

    // What the editor does while a run waits.
    struct RunHooks {
        // Asked now and then; true once the user cancelled.
        std::function<bool()> cancelled;
        std::function<void(int32_t done, int32_t total)> progress;
        std::function<bool(COLORREF&)> pickColour;
        // After a cancel, how long the module may take to stop.
        std::chrono::milliseconds grace{2000};
    };

    struct RunAnswer {
        int result = 0;
        uint8_t record[pluginhost::kRecordImageSize] = {};
        int64_t pluginData = 0;
    };

    static PluginHostProcess& Instance();
    ~PluginHostProcess();
    PluginHostProcess(const PluginHostProcess&) = delete;
    PluginHostProcess& operator=(const PluginHostProcess&) = delete;

    // The program: $LUMARBO_PLUGIN_HOST, else lumarbo-plugin-host beside
    // this program (or in the build tree's pluginhost folder).
    static std::string ProgramPath();

    // Loads a module in the host program; a module that neither answers nor
    // dies within the time is stopped and counts as hung.
    Outcome Load(const std::string& path, std::vector<LoadedEntry>& entries,
                 std::chrono::milliseconds time = std::chrono::seconds(20));
    // Forgets an entry of the current host program (none after a restart).
    void Release(int64_t id, uint64_t generation);
    // Counts host programs started; an entry's id belongs to one of them.
    uint64_t Generation() const { return m_generation; }
    bool IsAlive() const { return m_pid > 0; }

    // The shared picture, sized for width x height (the memory only grows,
    // so repeated runs reuse it); its header is written. Null when memory
    // cannot be had.
    BITMAPINFOHEADER* SharedDib(int width, int height);
    uint8_t* SharedMask(int width, int height);
    // True for the picture SharedDib gave.
    bool IsShared(const void* dib) const;

    Outcome Run(const pluginhost::RunRequest& request, const RunHooks& hooks, RunAnswer& answer);

    // Ends the host program (it starts again when next needed).
    void Stop();

private:
    PluginHostProcess() = default;
    bool Start();
    bool Send(const std::vector<uint8_t>& bytes, int fd = -1);
    // Waits for a message of the given type, serving callbacks meanwhile.
    Outcome Await(pluginhost::Msg type, std::vector<uint8_t>& body, const RunHooks* hooks,
                  std::chrono::milliseconds time);
    bool ShareRegion();

    pid_t m_pid = -1;
    int m_socket = -1;
    uint64_t m_generation = 0;
    std::vector<uint8_t> m_incoming;

    int m_regionFd = -1;
    uint8_t* m_region = nullptr;
    size_t m_regionSize = 0;
    uint64_t m_sharedWith = 0; // the generation that has the region mapped
};
