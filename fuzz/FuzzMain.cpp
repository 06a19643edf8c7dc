// lumarbo_fuzz TARGET [SECONDS [SEED]]   mutate the target's samples for a while
// lumarbo_fuzz TARGET --run FILE...      run the reader over the given inputs
// lumarbo_fuzz --list                    name the targets
//
// A fault (sanitizer report, stray exception, hang) leaves the input that
// caused it in crash-TARGET-SEED-N.bin in the current folder. Each input is
// also written to last-TARGET.bin before it runs, for the faults that end the
// process without a callback (undefined behaviour); a clean run removes it.
#include "Fuzzer.h"

#include "platform/framework/Exception.h"

#include <QApplication>

// Without the sanitizers (a quick check that every target builds and reads
// its samples) only stray exceptions, aborts and hangs are seen.
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#define LUMARBO_FUZZ_SANITIZED 1
#else
#define LUMARBO_FUZZ_SANITIZED 0
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <unistd.h>

#if LUMARBO_FUZZ_SANITIZED
// No single allocation may exceed this: a reader must check a size against
// what the file holds before it allocates.
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=256:allocator_may_return_null=0:detect_leaks=1:"
           "handle_abort=1:print_summary=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// Caches the system libraries keep for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libQt6Gui\n";
}
#endif

namespace fuzz {
namespace {

std::map<std::string, Target>& Targets()
{
    static std::map<std::string, Target> targets;
    return targets;
}

// The input being run, kept where the death callback can write it out.
std::string g_crashName;
const Bytes* g_current = nullptr;

void SaveCurrent()
{
    if (!g_current || g_crashName.empty())
        return;
    int fd = open(g_crashName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        ssize_t n = write(fd, g_current->data(), g_current->size());
        (void)n;
        close(fd);
        const char msg[] = "\nlumarbo_fuzz: input saved as ";
        ssize_t m = write(2, msg, sizeof msg - 1);
        m = write(2, g_crashName.c_str(), g_crashName.size());
        m = write(2, "\n", 1);
        (void)m;
    }
}

void OnDeath() { SaveCurrent(); }

void OnAlarm(int)
{
    const char msg[] = "\nlumarbo_fuzz: the reader hangs, here:\n";
    ssize_t m = write(2, msg, sizeof msg - 1);
    (void)m;
#if LUMARBO_FUZZ_SANITIZED
    __sanitizer_print_stack_trace();
#endif
    SaveCurrent();
    _exit(77);
}

void Fault(const char* what)
{
    std::fprintf(stderr, "\nlumarbo_fuzz: %s\n", what);
    SaveCurrent();
    std::abort();
}

int g_hangSeconds = 30;

std::string g_lastName;

void RunOne(const Target& target, const Bytes& input)
{
    g_current = &input;
    if (!g_lastName.empty())
        WriteFile(g_lastName, input);
    alarm(unsigned(g_hangSeconds));
    try {
        target.run(input);
    } catch (const CException& e) {
        // The clean refusal. An internal consistency check is not one.
        if (std::strcmp(e.GetRuntimeClass()->m_lpszClassName, "CKAssertException") == 0)
            Fault(("consistency check failed: " + std::string(e.GetErrorMessage().GetString())).c_str());
        if (std::strcmp(e.GetRuntimeClass()->m_lpszClassName, "CMemoryException") == 0)
            Fault("memory exception (allocation refused)");
    } catch (const std::exception& e) {
        Fault((std::string("stray exception: ") + e.what()).c_str());
    } catch (...) {
        Fault("stray exception of unknown type");
    }
    alarm(0);
    g_current = nullptr;
}

// --- mutations

struct Mutator {
    std::mt19937_64 rng;
    explicit Mutator(uint64_t seed) : rng(seed) {}

    size_t Below(size_t n) { return n ? size_t(rng() % n) : 0; }
    uint32_t Word() { return uint32_t(rng()); }

    uint32_t InterestingValue()
    {
        static const uint32_t values[] = {0,          1,          0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                          0xFFFFu,    0x7FFFu,    0x8000u,     0x10000u,    0x01000000u,
                                          0x40000000u, 0x3FFFFFFFu, 0xFFFFFFFEu, 2,         0xFFu};
        if (Below(4) == 0)
            return Word();
        return values[Below(std::size(values))];
    }

    void Mutate(Bytes& b)
    {
        const int rounds = 1 + int(Below(Below(4) == 0 ? 16 : 4));
        for (int i = 0; i < rounds; ++i)
            MutateOnce(b);
    }

    void MutateOnce(Bytes& b)
    {
        if (b.empty()) {
            b.push_back(uint8_t(Word()));
            return;
        }
        switch (Below(10)) {
        case 0:  // flip a bit
            b[Below(b.size())] ^= uint8_t(1u << Below(8));
            break;
        case 1:  // a random byte
            b[Below(b.size())] = uint8_t(Word());
            break;
        case 2:  // truncate
            b.resize(Below(b.size()));
            break;
        case 3: {  // insert bytes
            const size_t at = Below(b.size() + 1);
            const size_t n = 1 + Below(Below(2) ? 4 : 64);
            Bytes extra(n);
            for (auto& x : extra)
                x = uint8_t(Word());
            b.insert(b.begin() + long(at), extra.begin(), extra.end());
            break;
        }
        case 4: {  // delete a run
            const size_t at = Below(b.size());
            const size_t n = 1 + Below(std::min<size_t>(b.size() - at, 32));
            b.erase(b.begin() + long(at), b.begin() + long(at + n));
            break;
        }
        case 5:
        case 6: {  // a 32-bit field set to an edge value (aligned or not)
            if (b.size() < 4)
                break;
            size_t at = Below(b.size() - 3);
            if (Below(2))
                at &= ~size_t(3);
            const uint32_t v = InterestingValue();
            std::memcpy(&b[at], &v, 4);
            break;
        }
        case 7: {  // a 16-bit field
            if (b.size() < 2)
                break;
            size_t at = Below(b.size() - 1);
            if (Below(2))
                at &= ~size_t(1);
            const uint16_t v = uint16_t(InterestingValue());
            std::memcpy(&b[at], &v, 2);
            break;
        }
        case 8: {  // a length field made a little off
            if (b.size() < 4)
                break;
            const size_t at = Below(b.size() - 3) & ~size_t(1);
            uint32_t v;
            std::memcpy(&v, &b[at], 4);
            v += uint32_t(int(Below(17)) - 8);
            std::memcpy(&b[at], &v, 4);
            break;
        }
        case 9: {  // copy a run elsewhere
            const size_t from = Below(b.size());
            const size_t n = 1 + Below(std::min<size_t>(b.size() - from, 64));
            const size_t to = Below(b.size() + 1);
            Bytes run(b.begin() + long(from), b.begin() + long(from + n));
            b.insert(b.begin() + long(to), run.begin(), run.end());
            break;
        }
        }
    }
};

void LeakCheck()
{
#if LUMARBO_FUZZ_SANITIZED
    __lsan_do_leak_check();
#endif
}

int Usage()
{
    std::fprintf(stderr, "usage: lumarbo_fuzz TARGET [SECONDS [SEED]] | TARGET --run FILE... | --list\n");
    return 2;
}

}  // namespace

Register::Register(Target target)
{
    std::string name = target.name;
    Targets().emplace(std::move(name), std::move(target));
}

namespace {
const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::string tmpl = "/tmp/lumarbo-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            std::abort();
        return tmpl;
    }();
    return folder;
}
}  // namespace

std::string ScratchPath(const std::string& extension)
{
    return ScratchFolder() + "/input." + extension;
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fuzz

int main(int argc, char** argv)
{
    using namespace fuzz;
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "--list") == 0) {
        for (const auto& [name, target] : Targets())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    auto it = Targets().find(argv[1]);
    if (it == Targets().end()) {
        std::fprintf(stderr, "lumarbo_fuzz: no target %s (try --list)\n", argv[1]);
        return 2;
    }
    const Target& target = it->second;
    // Fonts and pictures need the application object; no display is used.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    // Settings go to a private folder, never the user's.
    setenv("LUMARBO_SETTINGS_ROOT", ScratchPath("settings").c_str(), 1);
#if LUMARBO_FUZZ_SANITIZED
    __sanitizer_set_death_callback(OnDeath);
#else
    // An abort still leaves its input behind.
    std::signal(SIGABRT, [](int) { OnDeath(); });
#endif
    g_lastName = "last-" + target.name + ".bin";
    std::signal(SIGALRM, OnAlarm);
    if (const char* h = std::getenv("LUMARBO_FUZZ_HANG_SECONDS"))
        g_hangSeconds = std::max(1, std::atoi(h));

    if (argc >= 3 && std::strcmp(argv[2], "--run") == 0) {
        g_crashName = "crash-" + target.name + "-replay.bin";
        g_lastName.clear();
        for (int i = 3; i < argc; ++i) {
            Bytes input = ReadFile(argv[i]);
            std::fprintf(stderr, "running %s (%zu bytes)\n", argv[i], input.size());
            RunOne(target, input);
        }
        std::filesystem::remove_all(ScratchFolder());
        LeakCheck();
        return 0;
    }

    const double seconds = argc >= 3 ? std::atof(argv[2]) : 60.0;
    const uint64_t seed = argc >= 4 ? std::strtoull(argv[3], nullptr, 0) : uint64_t(time(nullptr));
    std::fprintf(stderr, "target %s, %.0f s, seed %llu\n", target.name.c_str(), seconds,
                 static_cast<unsigned long long>(seed));

    const std::vector<Bytes> samples = target.samples();
    if (samples.empty()) {
        std::fprintf(stderr, "lumarbo_fuzz: the target made no samples\n");
        return 1;
    }
    // The samples themselves must read.
    g_crashName = "crash-" + target.name + "-sample.bin";
    for (const Bytes& s : samples)
        RunOne(target, s);

    Mutator mutator(seed);
    const auto start = std::chrono::steady_clock::now();
    uint64_t n = 0;
    for (;; ++n) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= seconds)
            break;
        Bytes input = samples[mutator.Below(samples.size())];
        mutator.Mutate(input);
        g_crashName = "crash-" + target.name + "-" + std::to_string(seed) + "-" + std::to_string(n) + ".bin";
        RunOne(target, input);
        if (n % 1000 == 999)
            std::fprintf(stderr, "  %llu inputs, %.0f s\n", static_cast<unsigned long long>(n + 1), elapsed);
    }
    std::fprintf(stderr, "done: %llu inputs, no fault\n", static_cast<unsigned long long>(n));
    g_crashName.clear();
    std::remove(g_lastName.c_str());
    std::filesystem::remove_all(ScratchFolder());
    LeakCheck();
    return 0;
}
