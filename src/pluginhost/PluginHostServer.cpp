#include "pluginhost/PluginHostServer.h"

#include <dirent.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "pluginhost/FilterRecordImage.h"

using namespace pluginhost;

namespace {

// Where the editor learns that an allocation met the memory cap it set on
// this process (the shared control block), or null.
volatile uint32_t* g_outOfMemory = nullptr;

void OnAllocationRefused()
{
    // Said once, before the allocation fails as usual: a module that does
    // not survive it ends this process, and the editor names the cause.
    if (g_outOfMemory)
        *g_outOfMemory = 1;
    std::set_new_handler(nullptr);
}

// This process's children: each thread's list in /proc, else every
// process whose parent this is.
std::vector<pid_t> Children()
{
    std::vector<pid_t> children;
    const auto read = [](const char* path, std::string& text) {
        FILE* f = std::fopen(path, "r");
        if (!f)
            return false;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        std::fclose(f);
        return true;
    };
    const auto numbers = [](const char* name) { return pid_t(std::atol(name)); };
    bool listed = false;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(tasks)) {
            if (numbers(e->d_name) <= 0)
                continue;
            const std::string path = std::string("/proc/self/task/") + e->d_name + "/children";
            std::string text;
            if (!read(path.c_str(), text))
                continue;
            listed = true;
            for (const char* p = text.c_str(); *p;) {
                char* end = nullptr;
                const long pid = std::strtol(p, &end, 10);
                if (end == p)
                    break;
                children.push_back(pid_t(pid));
                p = end;
            }
        }
        closedir(tasks);
    }
    if (listed)
        return children;
    const pid_t self = getpid();
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* e = readdir(proc)) {
            if (numbers(e->d_name) <= 0)
                continue;
            std::string text;
            if (!read((std::string("/proc/") + e->d_name + "/stat").c_str(), text))
                continue;
            // "pid (name) state ppid ...": the name ends at the last parenthesis.
            const size_t close = text.rfind(')');
            int parent = 0;
            char state = 0;
            if (close != std::string::npos && std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
                parent == int(self))
                children.push_back(numbers(e->d_name));
        }
        closedir(proc);
    }
    return children;
}

} // namespace

void EndPluginProcesses()
{
    // This process is a child subreaper: whatever a module started and
    // orphaned comes back here, so killing the children until none is
    // left ends every descendant, whatever group or session it moved to.
    for (int round = 0; round < 1000; ++round) {
        const std::vector<pid_t> children = Children();
        if (children.empty())
            break;
        for (pid_t child : children)
            kill(child, SIGKILL);
        for (pid_t child : children)
            while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    // Children that ended by themselves.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

PluginHostServer::PluginHostServer(int socket) : m_socket(socket)
{
    HostedServices services;
    services.progress = [this](int32_t done, int32_t total) {
        MessageWriter out(Msg::Progress);
        out.Put(done).Put(total);
        if (!SendAll(m_socket, out.Bytes()))
            m_alive = false;
    };
    services.pickColour = [this](COLORREF& colour) { return PickColour(colour); };
    SetHostedServices(std::move(services));
}

PluginHostServer::~PluginHostServer()
{
    SetHostedServices({});
    Unmap();
}

void PluginHostServer::Unmap()
{
    SetHostedAbortFlag(nullptr);
    g_outOfMemory = nullptr;
    if (m_region)
        munmap(m_region, m_regionSize);
    m_region = nullptr;
    m_regionSize = 0;
}

int PluginHostServer::Serve()
{
    MessageHeader header{};
    std::vector<uint8_t> body;
    while (m_alive) {
        int fd = -1;
        if (!ReceiveMessage(m_socket, header, body, &fd))
            return 0;
        MessageReader in(body.data(), body.size());
        bool ok = true;
        // Armed again for each request: a module that survived a refused
        // allocation is told of the next one too.
        std::set_new_handler(OnAllocationRefused);
        switch (Msg(header.type)) {
        case Msg::Load:
            ok = OnLoad(in);
            break;
        case Msg::Release:
            m_modules.Release(in.Get<int64_t>());
            break;
        case Msg::Share:
            ok = OnShare(in, fd);
            fd = -1;
            break;
        case Msg::Prepare:
            OnPrepare(in);
            break;
        case Msg::Run:
            ok = OnRun(in);
            break;
        default:
            break;
        }
        if (fd >= 0)
            close(fd);
        if (!ok)
            return 1;
    }
    return 0;
}

bool PluginHostServer::OnLoad(MessageReader& in)
{
    const std::string path = in.GetString();
    std::vector<HostedPlugin*> entries;
    if (!in.Failed())
        entries = m_modules.Load(path);
    EndPluginProcesses();
    MessageWriter out(Msg::Loaded);
    out.Put(uint32_t(entries.size()));
    for (const HostedPlugin* e : entries) {
        out.Put(e->GetId()).PutString(e->GetCategory()).PutString(e->GetName());
        out.Put(uint8_t(e->SupportsGreyscale())).Put(uint8_t(e->SupportsRGB())).Put(uint8_t(e->OwnsModule()));
    }
    return SendAll(m_socket, out.Bytes());
}

bool PluginHostServer::OnShare(MessageReader& in, int fd)
{
    const uint64_t size = in.Get<uint64_t>();
    Unmap();
    if (fd < 0 || in.Failed() || size < kSharedPixelsOffset) {
        if (fd >= 0)
            close(fd);
        return true;
    }
    // Mapped whole at once: the picture's pages are faulted in one call
    // here rather than one by one during the first run.
    void* p = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    close(fd);
    if (p != MAP_FAILED) {
        m_region = static_cast<uint8_t*>(p);
        m_regionSize = size_t(size);
        auto* control = reinterpret_cast<SharedControl*>(m_region);
        SetHostedAbortFlag(&control->abortRequested);
        g_outOfMemory = &control->outOfMemory;
    }
    return true;
}

void PluginHostServer::OnPrepare(MessageReader& in)
{
    const PrepareRequest request = in.Get<PrepareRequest>();
    if (in.Failed())
        return;
    // Done while the user is still choosing the filter; a picture it cannot
    // ready is left to the run, which reports it.
    HostedPlugin::ReadyPlanes(request.width, request.height, request.imageMode);
}

bool PluginHostServer::OnRun(MessageReader& in)
{
    const RunRequest request = in.Get<RunRequest>();
    HostedPlugin* entry = in.Failed() ? nullptr : m_modules.Find(request.entry);
    int result = kHostCannotProcess;
    if (entry && m_region) {
        auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(m_region + kSharedDibOffset);
        const int width = dib->biWidth;
        const int height = dib->biHeight < 0 ? -dib->biHeight : dib->biHeight;
        // The picture the editor describes must lie inside what it shared.
        if (width > 0 && height > 0 && width <= 30000 && height <= 30000 &&
            SharedRegionSize(width, height) <= m_regionSize) {
            HostedImage image;
            image.dib = dib;
            image.mask = request.hasMask ? m_region + SharedMaskOffset(width, height) : nullptr;
            std::memcpy(image.rect, request.rect, sizeof image.rect);
            image.imageMode = request.imageMode;
            image.background = request.background;
            image.platformData = uintptr_t(request.platformData);
            image.progress = request.progressMessage != 0;
            result = request.withDialog ? entry->RunWithDialog(image) : entry->Run(image);
        }
    }
    // Nothing a module started outlives its run.
    EndPluginProcesses();
    MessageWriter out(Msg::Result);
    out.Put(int32_t(result));
    uint8_t record[kFilterRecordImageSize] = {};
    if (entry)
        FilterRecordToImage(entry->GetRecord(), record);
    out.PutBytes(record, sizeof record);
    out.Put(int64_t(entry ? entry->GetPluginData() : 0));
    return m_alive && SendAll(m_socket, out.Bytes());
}

bool PluginHostServer::PickColour(COLORREF& colour)
{
    MessageWriter out(Msg::PickColour);
    out.Put(uint32_t(colour));
    if (!SendAll(m_socket, out.Bytes())) {
        m_alive = false;
        return false;
    }
    MessageHeader header{};
    std::vector<uint8_t> body;
    if (!ReceiveMessage(m_socket, header, body) || Msg(header.type) != Msg::Colour) {
        m_alive = false;
        return false;
    }
    MessageReader in(body.data(), body.size());
    const uint8_t ok = in.Get<uint8_t>();
    const uint32_t chosen = in.Get<uint32_t>();
    if (in.Failed() || !ok)
        return false;
    colour = chosen;
    return true;
}
