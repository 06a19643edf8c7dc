// The editor's side of the plug-in host program: starts lumarbo-plugin-host
// when first needed (and again after it died), shares the picture with it
// through memory both map, and waits for its answers while serving its
// callbacks, so that a module that crashes or hangs costs only that process.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "platform/framework/WinTypes.h"
#include "pluginhost/PluginProtocol.h"

class PluginHostProcess {
public:
    enum class Outcome {
        Ok,
        Crashed,     // the host program died or broke the conversation
        Hung,        // ended after it outlived its time
        Stopped,     // the user stopped the run: the module gave up, or its process was ended
        Unavailable, // the host program could not be started
        OutOfMemory, // the host program died after an allocation met its memory cap
    };

    struct LoadedEntry {
        int64_t id = 0;
        std::string category;
        std::string name;
        bool grey = false;
        bool rgb = false;
        bool owns = false;
    };

    // What the editor does while a run waits. Besides the hook, the wait
    // is a cancel point of the operation the user-interface thread has
    // open (its events are taken there, so Escape and Cancel are seen).
    struct RunHooks {
        // Asked now and then; true once the user cancelled.
        std::function<bool()> cancelled;
        std::function<void(int32_t done, int32_t total)> progress;
        std::function<bool(COLORREF&)> pickColour;
        // After a cancel, how long the module may take to stop before its
        // process is ended.
        std::chrono::milliseconds grace{70};
    };

    struct RunAnswer {
        bool returned = false; // the module returned: the fields below hold its answer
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

    // Readies a run on a picture of that size while the user is still
    // choosing the filter: the host program started, the shared memory made
    // and handed to it, and the program's own planes made ready, so that the
    // run meets no fresh page there. The program does its part while the
    // editor goes on; a run that follows waits for what is left of it.
    // Nothing is readied for a run beyond the memory budget.
    void Prepare(int width, int height, int16_t imageMode);

    // Stopped once the user cancelled, whether the module then returned
    // (the answer holds its record) or had its process ended (no answer).
    Outcome Run(const pluginhost::RunRequest& request, const RunHooks& hooks, RunAnswer& answer);

    // Ends the host program and every process its modules started (it
    // starts again when next needed).
    void Stop();
    // Stop, and the shared picture let go: as a new session starts
    // (benchmarks of a session's first run).
    void Reset();

    // The memory a module may take besides the picture's planes: the host
    // program cannot take more than this, the planes of the run and what
    // the program itself needs.
    void SetMemoryBudget(int64_t bytes) { m_budget = bytes; }
    // The cap for a run on a picture of that many pixels (0: none yet).
    int64_t MemoryCap(int64_t pixels) const;

private:
    PluginHostProcess() = default;
    bool Start();
    // Unmaps and closes the shared planes, so that the next run makes new ones.
    void ReleaseRegion();
    bool Send(const std::vector<uint8_t>& bytes, int fd = -1);
    // Waits for a message of the given type, serving callbacks meanwhile.
    // With hooks, a cancel sets the abort flag and m_cancelled; a module
    // still running a grace later has its process ended (Stopped).
    Outcome Await(pluginhost::Msg type, std::vector<uint8_t>& body, const RunHooks* hooks,
                  std::chrono::milliseconds time);
    bool ShareRegion();
    void ApplyMemoryCap(int64_t pixels);
    // After the host program ended by itself: why, as an outcome.
    Outcome Ended();

    pid_t m_pid = -1;
    int m_pidfd = -1; // readable once the host program has ended
    int64_t m_budget = 0;
    int m_socket = -1;
    uint64_t m_generation = 0;
    std::vector<uint8_t> m_incoming;
    bool m_cancelled = false; // the run being awaited was cancelled

    int m_regionFd = -1;
    uint8_t* m_region = nullptr;
    size_t m_regionSize = 0;
    uint64_t m_sharedWith = 0; // the generation that has the region mapped
    // Faults this side's mapping of a region made by Prepare, beside the
    // user-interface thread; joined before the region goes.
    std::thread m_populating;
    uint64_t m_regionsMade = 0;
    // What the host program was last asked to ready (generation, size, mode).
    struct Readied {
        uint64_t generation = 0;
        int width = 0, height = 0;
        int16_t imageMode = 0;
    } m_readied;
};
