#include "effects/core/PluginHostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/framework/OperationCancel.h"

extern char** environ;

using namespace pluginhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kProgramName = "lumarbo-plugin-host";
// How often a waiting run asks the cancel hook.
constexpr int kTickMs = 20;
// How long a waiting run sleeps between cancel points: well under the
// interval at which they take the user's events.
constexpr int kCancelTickMs = 5;
// What the host program needs of its own (libraries, threads, the callbacks'
// small blocks), besides the budget and the planes.
constexpr int64_t kProgramBytes = int64_t(512) << 20;
// A run's private planes per pixel: input and output (three planes each),
// the working copy (four bytes) and the mask.
constexpr int64_t kPlaneBytesPerPixel = 3 + 3 + 4 + 1;

int OpenPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

PluginHostProcess& PluginHostProcess::Instance()
{
    // Never destroyed: entries of the plug-in manager release themselves
    // through it during process exit. The host program ends with us.
    static PluginHostProcess* process = new PluginHostProcess;
    return *process;
}

PluginHostProcess::~PluginHostProcess()
{
    Reset();
}

std::string PluginHostProcess::ProgramPath()
{
    if (const char* env = std::getenv("LUMARBO_PLUGIN_HOST"); env && *env)
        return env;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return kProgramName;
    for (const fs::path& candidate :
         {self.parent_path() / kProgramName, self.parent_path().parent_path() / "pluginhost" / kProgramName})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    return (self.parent_path() / kProgramName).string();
}

bool PluginHostProcess::Start()
{
    if (m_pid > 0)
        return true;
    const std::string program = ProgramPath();
    if (access(program.c_str(), X_OK) != 0)
        return false;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
        return false;
    // The child's end becomes its descriptor 3; a duplicate keeps dup2 from
    // meeting the same number (which would leave close-on-exec set).
    int child = sv[1];
    if (child == 3) {
        child = fcntl(sv[1], F_DUPFD_CLOEXEC, 10);
        close(sv[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, child, 3);
    // A process group of its own, which whatever its modules start joins:
    // ending the group ends them all.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const std::string parent = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    // Its cores wait asleep between the plane transfers: spinning there
    // would take the time the module's own work needs (unless the user
    // chose otherwise).
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    static char passive[] = "OMP_WAIT_POLICY=PASSIVE";
    if (!std::getenv("OMP_WAIT_POLICY"))
        env.push_back(passive);
    env.push_back(nullptr);
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(child);
    if (rc != 0) {
        close(sv[0]);
        return false;
    }
    m_pid = pid;
    // Its end is seen here, not from the socket: a process the module
    // started may hold the socket open.
    m_pidfd = OpenPidFd(pid);
    if (m_pidfd >= 0)
        fcntl(m_pidfd, F_SETFD, FD_CLOEXEC);
    m_socket = sv[0];
    fcntl(m_socket, F_SETFL, fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    m_incoming.clear();
    ++m_generation;
    ApplyMemoryCap(0);
    return true;
}

int64_t PluginHostProcess::MemoryCap(int64_t pixels) const
{
    if (m_budget <= 0)
        return 0;
    return kProgramBytes + m_budget + pixels * kPlaneBytesPerPixel;
}

void PluginHostProcess::ApplyMemoryCap(int64_t pixels)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves terabytes of shadow memory, which the
    // data limit counts: a capped helper could not even start.
    (void)pixels;
    return;
#endif
    const int64_t cap = MemoryCap(pixels);
    if (m_pid <= 0 || cap <= 0)
        return;
    // The private memory it may map (the shared picture is not counted): a
    // module that allocates without end fails there, not on the machine.
    // Only the soft limit moves, so that a larger picture can raise it.
    rlimit limit{};
    if (prlimit(m_pid, RLIMIT_DATA, nullptr, &limit) != 0)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? rlim_t(cap) : std::min(rlim_t(cap), limit.rlim_max);
    prlimit(m_pid, RLIMIT_DATA, &limit, nullptr);
}

PluginHostProcess::Outcome PluginHostProcess::Ended()
{
    const bool outOfMemory = m_region && reinterpret_cast<volatile SharedControl*>(m_region)->outOfMemory != 0;
    Stop();
    return outOfMemory ? Outcome::OutOfMemory : Outcome::Crashed;
}

void PluginHostProcess::Stop()
{
    if (m_socket >= 0)
        close(m_socket);
    m_socket = -1;
    if (m_pid > 0) {
        // The group first, while the program's own id still names it: the
        // processes its modules started end with it.
        kill(-m_pid, SIGKILL);
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (m_pidfd >= 0)
        close(m_pidfd);
    m_pidfd = -1;
    m_pid = -1;
    m_incoming.clear();
}

void PluginHostProcess::Reset()
{
    Stop();
    ReleaseRegion();
}

void PluginHostProcess::ReleaseRegion()
{
    if (m_populating.joinable())
        m_populating.join();
    if (m_region)
        munmap(m_region, m_regionSize);
    if (m_regionFd >= 0)
        close(m_regionFd);
    m_region = nullptr;
    m_regionSize = 0;
    m_regionFd = -1;
    m_sharedWith = 0;
}

bool PluginHostProcess::Send(const std::vector<uint8_t>& bytes, int fd)
{
    if (m_socket < 0 || !SendAll(m_socket, bytes, fd)) {
        Stop();
        return false;
    }
    return true;
}

PluginHostProcess::Outcome PluginHostProcess::Load(const std::string& path, std::vector<LoadedEntry>& entries,
                                                   std::chrono::milliseconds time)
{
    entries.clear();
    if (!Start())
        return Outcome::Unavailable;
    MessageWriter out(Msg::Load);
    out.PutString(path);
    if (!Send(out.Bytes()))
        return Outcome::Crashed;
    std::vector<uint8_t> body;
    const Outcome outcome = Await(Msg::Loaded, body, nullptr, time);
    if (outcome != Outcome::Ok)
        return outcome;
    MessageReader in(body.data(), body.size());
    const uint32_t count = in.Get<uint32_t>();
    for (uint32_t i = 0; i < count && !in.Failed(); ++i) {
        LoadedEntry e;
        e.id = in.Get<int64_t>();
        e.category = in.GetString();
        e.name = in.GetString();
        e.grey = in.Get<uint8_t>() != 0;
        e.rgb = in.Get<uint8_t>() != 0;
        e.owns = in.Get<uint8_t>() != 0;
        if (!in.Failed())
            entries.push_back(std::move(e));
    }
    return Outcome::Ok;
}

void PluginHostProcess::Release(int64_t id, uint64_t generation)
{
    if (m_pid <= 0 || generation != m_generation)
        return;
    MessageWriter out(Msg::Release);
    out.Put(id);
    Send(out.Bytes());
}

BITMAPINFOHEADER* PluginHostProcess::SharedDib(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    const size_t size = SharedRegionSize(width, height);
    if (size > m_regionSize) {
        ReleaseRegion();
        m_regionFd = memfd_create("lumarbo-plugin-planes", MFD_CLOEXEC);
        if (m_regionFd < 0)
            return nullptr;
        void* p = MAP_FAILED;
        if (ftruncate(m_regionFd, off_t(size)) == 0)
            p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_regionFd, 0);
        if (p == MAP_FAILED) {
            close(m_regionFd);
            m_regionFd = -1;
            return nullptr;
        }
        m_region = static_cast<uint8_t*>(p);
        m_regionSize = size;
        ++m_regionsMade;
    }
    auto* dib = reinterpret_cast<BITMAPINFOHEADER*>(m_region + kSharedDibOffset);
    std::memset(dib, 0, sizeof *dib);
    dib->biSize = sizeof(BITMAPINFOHEADER);
    dib->biWidth = width;
    dib->biHeight = -height;
    dib->biPlanes = 1;
    dib->biBitCount = 32;
    return dib;
}

uint8_t* PluginHostProcess::SharedMask(int width, int height)
{
    if (!m_region || SharedRegionSize(width, height) > m_regionSize)
        return nullptr;
    return m_region + SharedMaskOffset(width, height);
}

bool PluginHostProcess::IsShared(const void* dib) const
{
    // Only the shared picture's own place: the host program reads its
    // header there.
    return m_region && dib == m_region + kSharedDibOffset;
}

bool PluginHostProcess::ShareRegion()
{
    if (m_sharedWith == m_generation)
        return true;
    MessageWriter out(Msg::Share);
    out.Put(uint64_t(m_regionSize));
    if (!Send(out.Bytes(), m_regionFd))
        return false;
    m_sharedWith = m_generation;
    return true;
}

void PluginHostProcess::Prepare(int width, int height, int16_t imageMode)
{
    if (width <= 0 || height <= 0)
        return;
    // Only a run that fits the picture memory limit is readied ahead (the
    // region's five bytes a pixel and the program's planes): a larger one
    // takes its memory when the user starts it, not when a menu shows.
    if (m_budget > 0 && int64_t(width) * int64_t(height) * (kPlaneBytesPerPixel + 5) > m_budget)
        return;
    if (m_pid > 0 && m_readied.generation == m_generation && m_readied.width == width &&
        m_readied.height == height && m_readied.imageMode == imageMode && m_sharedWith == m_generation &&
        SharedRegionSize(width, height) <= m_regionSize)
        return;
    const uint64_t made = m_regionsMade;
    if (!Start() || !SharedDib(width, height))
        return;
#ifdef MADV_POPULATE_WRITE
    // A new region's pages are made while the user chooses, not by the
    // run's first copy. Populating changes no byte, so a run that starts
    // meanwhile may write beside it.
    if (m_regionsMade != made && !m_populating.joinable())
        m_populating = std::thread([region = m_region, size = m_regionSize] {
            madvise(region, size, MADV_POPULATE_WRITE);
        });
#endif
    ApplyMemoryCap(int64_t(width) * int64_t(height));
    if (!ShareRegion())
        return;
    MessageWriter out(Msg::Prepare);
    out.Put(PrepareRequest{int32_t(width), int32_t(height), imageMode});
    if (!Send(out.Bytes()))
        return;
    m_readied = Readied{m_generation, width, height, imageMode};
}

PluginHostProcess::Outcome PluginHostProcess::Run(const RunRequest& request, const RunHooks& hooks,
                                                  RunAnswer& answer)
{
    if (!m_region)
        return Outcome::Crashed;
    if (!Start())
        return Outcome::Unavailable;
    auto* control = reinterpret_cast<SharedControl*>(m_region);
    control->abortRequested = 0;
    control->outOfMemory = 0;
    // The region holds five bytes a pixel (the picture and the mask).
    ApplyMemoryCap(int64_t(m_regionSize - kSharedPixelsOffset) / 5);
    if (!ShareRegion())
        return Outcome::Crashed;
    MessageWriter out(Msg::Run);
    out.Put(request);
    if (!Send(out.Bytes()))
        return Outcome::Crashed;
    std::vector<uint8_t> body;
    m_cancelled = false;
    const Outcome outcome = Await(Msg::Result, body, &hooks, std::chrono::milliseconds::max());
    if (outcome != Outcome::Ok)
        return outcome;
    MessageReader in(body.data(), body.size());
    answer.result = in.Get<int32_t>();
    const std::string record = in.GetString();
    answer.pluginData = in.Get<int64_t>();
    if (in.Failed() || record.size() != sizeof answer.record) {
        Stop();
        return Outcome::Crashed;
    }
    std::memcpy(answer.record, record.data(), sizeof answer.record);
    answer.returned = true;
    // A module that finished although the user stopped it changes nothing
    // either: the stop wins.
    return m_cancelled ? Outcome::Stopped : Outcome::Ok;
}

PluginHostProcess::Outcome PluginHostProcess::Await(Msg type, std::vector<uint8_t>& body, const RunHooks* hooks,
                                                    std::chrono::milliseconds time)
{
    const Clock::time_point start = Clock::now();
    Clock::time_point lastTick = start;
    Clock::time_point cancelledAt{};
    for (;;) {
        // Every complete message in what has arrived.
        size_t pos = 0;
        bool found = false;
        Outcome failed = Outcome::Ok;
        while (m_incoming.size() - pos >= sizeof(MessageHeader)) {
            MessageHeader header;
            std::memcpy(&header, m_incoming.data() + pos, sizeof header);
            if (header.length > kMaxMessageBytes) {
                failed = Outcome::Crashed;
                break;
            }
            if (m_incoming.size() - pos < sizeof header + header.length)
                break;
            const uint8_t* data = m_incoming.data() + pos + sizeof header;
            pos += sizeof header + header.length;
            MessageReader in(data, header.length);
            if (Msg(header.type) == type) {
                body.assign(data, data + header.length);
                found = true;
                break;
            }
            if (Msg(header.type) == Msg::Progress && hooks) {
                const int32_t done = in.Get<int32_t>();
                const int32_t total = in.Get<int32_t>();
                if (!in.Failed() && hooks->progress)
                    hooks->progress(done, total);
            } else if (Msg(header.type) == Msg::PickColour) {
                COLORREF colour = in.Get<uint32_t>();
                const bool ok = hooks && hooks->pickColour && hooks->pickColour(colour);
                MessageWriter answer(Msg::Colour);
                answer.Put(uint8_t(ok)).Put(uint32_t(colour));
                if (!SendAll(m_socket, answer.Bytes())) {
                    failed = Outcome::Crashed;
                    break;
                }
            }
        }
        if (failed != Outcome::Ok) {
            Stop();
            return failed;
        }
        m_incoming.erase(m_incoming.begin(), m_incoming.begin() + ptrdiff_t(pos));
        if (found)
            return Outcome::Ok;

        const Clock::time_point now = Clock::now();
        int waitMs = kTickMs;
        if (hooks) {
            if (!m_cancelled) {
                // The cancel point takes the user's events now and then; the
                // hook is asked less often (it may take events itself).
                bool cancel = OperationCancelPoint();
                if (!cancel && now - lastTick >= std::chrono::milliseconds(kTickMs)) {
                    lastTick = now;
                    cancel = hooks->cancelled && hooks->cancelled();
                }
                if (cancel) {
                    m_cancelled = true;
                    cancelledAt = Clock::now();
                    if (m_region)
                        reinterpret_cast<volatile SharedControl*>(m_region)->abortRequested = 1;
                }
            }
            if (m_cancelled) {
                const auto left = hooks->grace - (Clock::now() - cancelledAt);
                if (left <= Clock::duration::zero()) {
                    // A stop, not a crash: the process is ended and started
                    // again for the next run.
                    Stop();
                    return Outcome::Stopped;
                }
                waitMs = int(std::min<int64_t>(
                    waitMs, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
            } else {
                // Back in time for the next look at the events.
                waitMs = std::min(waitMs, kCancelTickMs);
            }
        } else if (time != std::chrono::milliseconds::max() && now - start > time) {
            Stop();
            return Outcome::Hung;
        }

        pollfd p[2] = {{m_socket, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
        const int ready = poll(p, m_pidfd >= 0 ? 2 : 1, waitMs);
        if (ready < 0 && errno != EINTR) {
            Stop();
            return Outcome::Crashed;
        }
        if (ready <= 0)
            continue;
        uint8_t chunk[65536];
        const ssize_t n = recv(m_socket, chunk, sizeof chunk, 0);
        if (n > 0) {
            m_incoming.insert(m_incoming.end(), chunk, chunk + n);
            continue;
        }
        const bool nothingYet = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
        // What it sent is read first; then its end counts, seen from the
        // process itself.
        if (nothingYet && !(m_pidfd >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))))
            continue;
        return Ended();
    }
}
