/*
 * Runs one filter plug-in at a time over a 32-bit picture and supplies the callbacks, suites and
 * plane buffers its record points at. Run goes through prepare, start, a loop of continue calls
 * and finish; pixels are unpacked into planes before start and continue, and output planes are
 * packed into a working copy afterwards. The host writes the picture itself only in
 * CommitToPicture, so a run that fails leaves it as it was. Buffers, held layouts and the pending
 * result sit in one unlocked HostState shared by all HostedPlugin objects, and advanceState
 * re-enters it while a plug-in call is still running.
 */
#include "pluginhost/HostedPlugin.h"

#include <QColor>
#include <QPainter>

#include <omp.h>
#include <sys/mman.h>
#include <tmmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "pluginhost/HostHandle.h"

// ---------------------------------------------------------------------------
// Process-wide host state: one plug-in runs at a time.

namespace {

// The output area handed over by the latest advanceState call, remembered so that its results can
// be written back later. An empty rectangle means there is none.
struct LastArea {
    PIRect rect{0, 0, 0, 0};
    int lo = -1;
    int hi = -1;
    int step = -1;
    int rowBytes = -1;
};

// A buffer that only grows: a run's planes fit the one before's memory, so
// repeated runs neither allocate nor touch fresh pages. Its memory comes in
// huge pages where the system offers them, so that the first run of a
// session faults in a few dozen pages rather than tens of thousands.
struct PlaneBuffer {
    uint8_t* data = nullptr;
    // capacity is the length of the mapping, which munmap needs; size is what the current run
    // asked for and is the limit transfers are checked against.
    size_t capacity = 0;
    size_t size = 0;
    bool touched = false; // every page of the mapping faulted in

    PlaneBuffer() = default;
    PlaneBuffer(const PlaneBuffer&) = delete;
    PlaneBuffer& operator=(const PlaneBuffer&) = delete;
    ~PlaneBuffer() { Free(); }

    void Free()
    {
        if (data)
            munmap(data, capacity);
        data = nullptr;
        capacity = 0;
        size = 0;
        touched = false;
    }
    // Sets size to n and maps new memory only when n exceeds capacity. After 18,000,000 bytes, a
    // request for 3,000,000 keeps the mapping and its old bytes; growing loses them, since the old
    // mapping goes before the new one is made. When mmap fails the buffer is left empty.
    bool Reserve(size_t n)
    {
        if (n > capacity) {
            Free();
            if (n == 0)
                return true;
            void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                return false;
            // Only a hint: the result is ignored because the mapping works with ordinary pages
            // too.
            madvise(p, n, MADV_HUGEPAGE);
            data = static_cast<uint8_t*>(p);
            capacity = n;
        }
        size = n;
        return true;
    }
    uint8_t* Get() const { return data; }
    // Faults the whole mapping in, over the cores: fresh pages cost their
    // clearing once, here rather than in a run.
    void Touch()
    {
        // Writing a 0 into each 4096-byte step overwrites what the buffer holds, so this belongs
        // before a run fills it.
        if (touched || !data)
            return;
        constexpr size_t kPiece = size_t(1) << 21;
        // Rounded up: 5 MiB gives 3 pieces of 2 MiB, the last one cut short at capacity. Below 8
        // pieces one thread does the work.
        const int64_t pieces = int64_t((capacity + kPiece - 1) / kPiece);
#pragma omp parallel for schedule(static) if (pieces >= 8 && !omp_in_parallel())
        for (int64_t i = 0; i < pieces; ++i) {
            const size_t end = std::min(capacity, size_t(i + 1) * kPiece);
            for (size_t at = size_t(i) * kPiece; at < end; at += 4096)
                data[at] = 0;
        }
        touched = true;
    }
    // size bytes of the value, over the cores.
    void Fill(uint8_t value)
    {
        constexpr size_t kPiece = size_t(1) << 20;
        const int64_t pieces = int64_t((size + kPiece - 1) / kPiece);
#pragma omp parallel for schedule(static) if (pieces >= 16 && !omp_in_parallel())
        for (int64_t i = 0; i < pieces; ++i) {
            const size_t at = size_t(i) * kPiece;
            std::memset(data + at, value, std::min(kPiece, size - at));
        }
    }
};

// What a plane buffer holds: the last transfer's layout, or nothing.
struct Held {
    // Cleared when the buffer's bytes can no longer be relied on; an invalid record matches no
    // layout, so the next read is a real one.
    bool valid = false;
    PIRect rect{0, 0, 0, 0};
    int lo = 0, hi = 0, step = 0, rowBytes = 0;

    bool Same(const PIRect& r, int l, int h, int s, int rb) const
    {
        return valid && std::memcmp(&rect, &r, sizeof r) == 0 && lo == l && hi == h && step == s &&
               rowBytes == rb;
    }
    void Set(const PIRect& r, int l, int h, int s, int rb)
    {
        valid = true;
        rect = r;
        lo = l;
        hi = h;
        step = s;
        rowBytes = rb;
    }
};

struct HostState {
    HostedPlugin* current = nullptr;
    LastArea last;
    std::vector<std::unique_ptr<char[]>> buffers;
    HostedServices services;
    bool progress = false;
    PlaneBuffer input, output, mask;
    // The working copy: the picture with the plug-in's results. A row is
    // copied from the source only when first written; until then the
    // source row stands for it.
    PlaneBuffer working;
    uint32_t* Working() const { return reinterpret_cast<uint32_t*>(working.Get()); }
    // One byte per row rather than vector<bool>, whose packed bits would make threads that mark
    // neighbouring rows write the same memory.
    std::vector<uint8_t> rowWritten;
    bool anyRowWritten = false;
    Held inputHeld, outputHeld;
    // The last continue call's result, written at finish straight into the
    // picture (the host's last transfer of the run).
    struct {
        bool valid = false;
        PIRect rect{0, 0, 0, 0};
        int lo = 0, hi = 0, rowBytes = 0;
    } pending;
};

HostState& Host()
{
    static HostState state;
    return state;
}

bool IsEmpty(const PIRect& r)
{
    // A rectangle without area counts as empty too, so the continue loop
    // cannot run for ever on a degenerate one.
    return r.right <= r.left || r.bottom <= r.top;
}

int RateStep(Fixed rate)
{
    // The whole part of a 16.16 rate, but at least 1: 0x00020000 gives 2, 0x00018000 gives 1, and
    // so does 0. Callers divide by it, so it must not be 0.
    return std::max(1, int(rate >> 16));
}

// --- callbacks

Boolean AbortTest()
{
    // Volatile makes each test read the flag again, as it can change while the plug-in runs. With
    // no flag set the answer is 0.
    const volatile uint32_t* flag = Host().services.abortFlag;
    return flag && *flag ? 1 : 0;
}

void Progress(int32_t done, int32_t total)
{
    const HostState& h = Host();
    // Both the run's own wish for progress and an installed callback are needed.
    if (h.progress && h.services.progress)
        h.services.progress(done, total);
}

void HostCallback(int16_t, intptr_t*) {}
void ProcessEvent(void*) {}

OSErr DisplayPixels(const PSPixelMap* source, const PIVRect* srcRect, int32_t dstRow, int32_t dstCol,
                    void* platformContext)
{
    auto* painter = static_cast<QPainter*>(platformContext);
    if (!painter || !source || !srcRect || !source->baseAddr)
        return 0;
    const bool rgb = source->colBytes == 3;
    const auto* row = static_cast<const uint8_t*>(source->baseAddr);
    for (int32_t r = 0; r < srcRect->bottom - srcRect->top; ++r, row += source->rowBytes) {
        const uint8_t* p = row;
        for (int32_t c = 0; c < srcRect->right - srcRect->left; ++c) {
            const QColor colour = rgb ? QColor(p[0], p[1], p[2]) : QColor(p[0], p[0], p[0]);
            p += rgb ? 3 : 1;
            painter->setPen(colour);
            painter->drawPoint(dstCol + c, dstRow + r);
        }
    }
    return 0;
}

OSErr AdvanceStateCallback()
{
    // The call does not say which filter it comes from, so the running one is taken from Host();
    // with none running the answer is 0.
    HostedPlugin* current = Host().current;
    return current ? OSErr(current->AdvanceState()) : OSErr(0);
}

OSErr ColourServices(ColorServicesInfo* info)
{
    if (!info || info->selector != 0)
        return 0;
    if (info->resultSpace == -1)
        info->resultSpace = 0;
    COLORREF colour = 0;
    const auto& pick = Host().services.pickColour;
    // When no colour is picked the components keep the values the plug-in put there, and the
    // result is still 0.
    if (pick && pick(colour)) {
        info->colorComponents[0] = int16_t(GetRValue(colour));
        info->colorComponents[1] = int16_t(GetGValue(colour));
        info->colorComponents[2] = int16_t(GetBValue(colour));
    }
    return 0;
}

// --- buffer suite

OSErr AllocateBuffer(int32_t size, BufferID* id)
{
    if (size < 0 || !id)
        return OSErr(kHostOutOfMemory);
    // One byte more than asked, so a request for 0 still gets a byte of its own.
    std::unique_ptr<char[]> block(new (std::nothrow) char[size_t(size) + 1]);
    if (!block)
        return OSErr(kHostOutOfMemory);
    HostState& h = Host();
    // The lowest free slot is used again: with 0, 1 and 2 taken and 1 freed, the next id is 1. Ids
    // are indexes, so freed slots stay in the vector. When it grows only the owning pointers move,
    // and addresses already locked still hold.
    size_t slot = 0;
    while (slot < h.buffers.size() && h.buffers[slot])
        ++slot;
    if (slot == h.buffers.size())
        h.buffers.emplace_back();
    h.buffers[slot] = std::move(block);
    *id = BufferID(slot);
    return 0;
}

Ptr LockBuffer(BufferID id, Boolean)
{
    HostState& h = Host();
    // A freed slot holds a null pointer, so its id gives null just as one out of range does.
    return id >= 0 && size_t(id) < h.buffers.size() ? h.buffers[size_t(id)].get() : nullptr;
}

void UnlockBuffer(BufferID) {}

void FreeBuffer(BufferID id)
{
    HostState& h = Host();
    if (id >= 0 && size_t(id) < h.buffers.size())
        h.buffers[size_t(id)].reset();
}

int32_t BufferSpace() { return 0; }

// --- handle suite

Handle NewHandleCallback(int32_t size) { return NewHostHandle(size); }
void DisposeHandleCallback(Handle h) { DisposeHostHandle(h); }
int32_t GetHandleSizeCallback(Handle h) { return GetHostHandleSize(h); }
OSErr SetHandleSizeCallback(Handle h, int32_t size)
{
    // Answers 0 in every case; on failure the handle keeps its old block.
    SetHostHandleSize(h, size);
    return 0;
}
// The host's handle record begins with the data pointer, so *h is the block; the address holds
// until the handle is resized or disposed of.
Ptr LockHandleCallback(Handle h, Boolean) { return IsHostHandle(h) ? *h : nullptr; }
void UnlockHandleCallback(Handle) {}
void RecoverSpace(int32_t) {}

// --- resource suite: no resources to offer.

int16_t CountResources(ResType) { return 0; }
Handle GetResource(ResType, int16_t) { return nullptr; }
void DeleteResource(ResType, int16_t) {}
OSErr AddResource(ResType, Handle) { return OSErr(kHostOutOfMemory); }

// --- image services

const uint8_t* PlaneByte(const PSImagePlane* p, int v, int h)
{
    // Bounds are half-open: a position on bottom or right is already outside and gives null.
    if (v < p->bounds.top || v >= p->bounds.bottom || h < p->bounds.left || h >= p->bounds.right)
        return nullptr;
    return static_cast<const uint8_t*>(p->data) + ptrdiff_t(h - p->bounds.left) * p->colBytes +
           ptrdiff_t(v - p->bounds.top) * p->rowBytes;
}

// Copies one source byte to each destination position in the area, dropping the fraction of the
// coordinate instead of blending. coords runs row by row from the area's corner: one column per
// position in the 1D form, where the row stays the same, and a row and column pair in the 2D form.
// In an area 10 wide, the position 2 down and 3 across has index 23, and its pair sits at 46 and
// 47.
OSErr Interpolate(PSImagePlane* source, PSImagePlane* destination, PIRect* area, Fixed* coords, bool twoD)
{
    if (!source || !destination || !area || !coords)
        return 0;
    const int width = area->right - area->left;
    for (int i = area->top; i < area->bottom; ++i)
        for (int j = area->left; j < area->right; ++j) {
            const ptrdiff_t index = ptrdiff_t(i - area->top) * width + (j - area->left);
            int v = i;
            int h;
            if (twoD) {
                v = coords[2 * index] >> 16;
                h = coords[2 * index + 1] >> 16;
            } else {
                h = coords[index] >> 16;
            }
            const uint8_t* src = PlaneByte(source, v, h);
            auto* dst = const_cast<uint8_t*>(PlaneByte(destination, i, j));
            // A source position outside its plane leaves the destination byte alone. -0.5 shifts
            // down to -1, so it counts as outside a plane that starts at 0.
            if (src && dst)
                *dst = *src;
        }
    return 0;
}

OSErr Interpolate1D(PSImagePlane* s, PSImagePlane* d, PIRect* a, Fixed* c, int16_t)
{
    return Interpolate(s, d, a, c, false);
}
OSErr Interpolate2D(PSImagePlane* s, PSImagePlane* d, PIRect* a, Fixed* c, int16_t)
{
    return Interpolate(s, d, a, c, true);
}

// --- property suite

constexpr OSType Key(const char (&k)[5])
{
    // The first character lands in the top byte, so Key("mode") is 0x6D6F6465. The uint8_t casts
    // keep a character above 127 from spreading its sign into the other bytes.
    return (OSType(uint8_t(k[0])) << 24) | (OSType(uint8_t(k[1])) << 16) | (OSType(uint8_t(k[2])) << 8) |
           OSType(uint8_t(k[3]));
}

OSErr GetProperty(OSType, OSType key, int32_t, intptr_t* simple, Handle* complex)
{
    static const OSType zeros[] = {Key("bndH"), Key("bndV"), Key("cpyr"), Key("cpyR"), Key("docH"),
                                   Key("docW"), Key("grmj"), Key("grmn"), Key("nuch"), Key("nupa"),
                                   Key("rorH"), Key("rorV"), Key("rulr"), Key("wtch")};
    static const OSType complexKeys[] = {Key("capt"), Key("hgam"), Key("nmch"), Key("nmpa"),
                                         Key("path"), Key("sstr"), Key("titl"), Key("URL ")};
    // Both result pointers are optional. A key found in none of the lists leaves them unwritten
    // and still returns 0.
    auto setSimple = [simple](intptr_t v) {
        if (simple)
            *simple = v;
    };
    if (key == Key("mode"))
        setSimple(3);
    else if (key == Key("intp"))
        setSimple(1);
    else if (key == Key("clpa") || key == Key("tgpa") || key == Key("wkpa"))
        setSimple(-1);
    else if (std::find(std::begin(zeros), std::end(zeros), key) != std::end(zeros))
        setSimple(0);
    else if (std::find(std::begin(complexKeys), std::end(complexKeys), key) != std::end(complexKeys)) {
        if (complex)
            *complex = nullptr;
    }
    return 0;
}

OSErr SetProperty(OSType, OSType, int32_t, intptr_t, Handle) { return 0; }

// The suites are constant tables, filled from the start so that no run
// meets an empty one.
BufferProcs g_bufferProcs{2, 5, AllocateBuffer, LockBuffer, UnlockBuffer, FreeBuffer, BufferSpace};
ResourceProcs g_resourceProcs{3, 4, CountResources, GetResource, DeleteResource, AddResource};
HandleProcs g_handleProcs{1,
                          7,
                          NewHandleCallback,
                          DisposeHandleCallback,
                          GetHandleSizeCallback,
                          SetHandleSizeCallback,
                          LockHandleCallback,
                          UnlockHandleCallback,
                          RecoverSpace};
ImageServicesProcs g_imageServices{1, 2, Interpolate1D, Interpolate2D};
PropertyProcs g_propertyProcs{1, 2, GetProperty, SetProperty};

// Rows of pixels to and from plane bytes; the common whole-pixel layouts
// get loops of their own, with byte shuffles where the processor has them.
__attribute__((target("ssse3"))) int PixelsToRGBShuffled(uint8_t* __restrict out, const uint32_t* __restrict px,
                                                         int count)
{
    // A pixel lies in memory as blue, green, red, alpha, so indexes 2, 1, 0 pick red, green, blue;
    // -1 writes a 0.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int i = 0;
    // Each store writes 16 bytes for 12: the spare 4 lie in the next pixels'
    // place, which the next step writes, and never past the row.
    for (; i + 6 <= count; i += 4) {
        // The bound i + 6 keeps the 16-byte store inside 3 * count. With 10 pixels the steps start
        // at 0 and 4, the second ends at byte 28 of 30, and the caller's plain loop does the last
        // 2 pixels.
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * i), _mm_shuffle_epi8(p, order));
    }
    return i;
}

__attribute__((target("ssse3"))) int RGBToPixelsShuffled(uint32_t* __restrict px, const uint8_t* __restrict in,
                                                         int count)
{
    // The -1 entries leave 0 where alpha goes, so the pixel's old alpha can be merged in with an
    // or.
    const __m128i order = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    int i = 0;
    // Each load reads 16 bytes for 12, still inside the row's bytes.
    for (; i + 6 <= count; i += 4) {
        const __m128i planes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * i));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        const __m128i merged = _mm_or_si128(_mm_and_si128(old, alpha), _mm_shuffle_epi8(planes, order));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px + i), merged);
    }
    return i;
}

// Asked once at start-up. The two functions above are compiled for SSSE3 whatever the rest is
// built for, so they may be called only when this is true.
const bool kHaveShuffles = __builtin_cpu_supports("ssse3");

// Calls rowFn(r) for every row of [first, last), over the cores once the
// rows hold enough pixels to pay for waking them; each row touches only its
// own bytes, so the result is the same on any number of threads.
template <typename RowFn>
void ForEachRow(int first, int last, int64_t pixelsPerRow, RowFn rowFn)
{
    // The threshold is 262,144 pixels: 512 rows of 512 go to the cores, 100 rows of 1000 stay on
    // the calling thread. A call from inside a parallel region also stays on its thread.
    const int64_t rows = int64_t(last) - int64_t(first);
    const bool parallel = rows > 1 && rows * std::max<int64_t>(pixelsPerRow, 1) >= (int64_t(1) << 18) &&
                          !omp_in_parallel() && omp_get_max_threads() > 1;
#pragma omp parallel for schedule(static) if (parallel)
    for (int r = first; r < last; ++r)
        rowFn(r);
}

// Unpacks count samples of one row into interleaved plane bytes, planes lo to hi. Pixel 0xFF102030
// gives 0x10, 0x20, 0x30 for planes 0 to 2, and 0x20 alone for lo = hi = 1, where the shift is 8.
// Callers must have clipped lo and hi to 0..2, or the shifts go out of range.
void PixelsToPlanes(uint8_t* __restrict out, const uint32_t* __restrict px, int count, int step, int lo, int hi)
{
    if (step == 1 && lo == 0 && hi == 2) {
        const int done = kHaveShuffles ? PixelsToRGBShuffled(out, px, count) : 0;
        for (int i = done; i < count; ++i) {
            const uint32_t p = px[i];
            out[3 * i] = uint8_t(p >> 16);
            out[3 * i + 1] = uint8_t(p >> 8);
            out[3 * i + 2] = uint8_t(p);
        }
        return;
    }
    if (step == 1 && lo == hi) {
        const int shift = 8 * (2 - lo);
        for (int i = 0; i < count; ++i)
            out[i] = uint8_t(px[i] >> shift);
        return;
    }
    // The general case takes every step-th pixel: 3 samples at step 4 come from pixels 0, 4 and 8.
    for (int i = 0; i < count; ++i) {
        const uint32_t p = px[size_t(i) * size_t(step)];
        for (int plane = lo; plane <= hi; ++plane)
            *out++ = uint8_t(p >> (8 * (2 - plane))); // 0 red, 1 green, 2 blue
    }
}

// The reverse of PixelsToPlanes. Alpha and the planes outside lo to hi keep their bits, so px must
// already hold a valid row.
void PlanesToPixels(uint32_t* __restrict px, const uint8_t* __restrict in, int count, int step, int lo, int hi)
{
    if (step == 1 && lo == 0 && hi == 2) {
        const int done = kHaveShuffles ? RGBToPixelsShuffled(px, in, count) : 0;
        for (int i = done; i < count; ++i)
            px[i] = (px[i] & 0xFF000000u) | (uint32_t(in[3 * i]) << 16) | (uint32_t(in[3 * i + 1]) << 8) |
                    uint32_t(in[3 * i + 2]);
        return;
    }
    if (step == 1 && lo == hi) {
        const int shift = 8 * (2 - lo);
        // For plane 1 the shift is 8 and keep is 0xFFFF00FF: pixel 0xFF102030 with plane byte 0x99
        // becomes 0xFF109930.
        const uint32_t keep = ~(0xFFu << shift);
        for (int i = 0; i < count; ++i)
            px[i] = (px[i] & keep) | (uint32_t(in[i]) << shift);
        return;
    }
    // With step above 1 only the sampled pixels are written; those between them stay as they are.
    for (int i = 0; i < count; ++i) {
        uint32_t& p = px[size_t(i) * size_t(step)];
        for (int plane = lo; plane <= hi; ++plane) {
            const int shift = 8 * (2 - plane);
            p = (p & ~(0xFFu << shift)) | (uint32_t(*in++) << shift);
        }
    }
}

} // namespace

// Replaces the whole set, abort flag included, so a flag set through SetHostedAbortFlag has to be
// set again after this.
void SetHostedServices(HostedServices services)
{
    Host().services = std::move(services);
}

// The pointer is kept, not the value: the flag must outlive the runs that test it, or be replaced
// with null first.
void SetHostedAbortFlag(const volatile uint32_t* flag)
{
    Host().services.abortFlag = flag;
}

// ---------------------------------------------------------------------------

HostedPlugin::HostedPlugin(int64_t id, std::shared_ptr<void> module, const std::string& path)
    : m_id(id), m_module(std::move(module)), m_path(path)
{
}

HostedPlugin::~HostedPlugin()
{
    // Otherwise a later advanceState callback would reach a destroyed object.
    if (Host().current == this)
        Host().current = nullptr;
    // The parameters handle a plug-in makes with the host's handle suite is
    // the host's to free; it lives with the entry so repeats reuse it.
    DisposeHostHandle(m_record.parameters);
    m_record.parameters = nullptr;
}

// Maps and touches the buffers ahead of a run, so that the run itself need not wait for fresh
// pages. Failure is silent because Prepare reserves the same sizes again and reports it. It must
// not be called during a run, as growing a buffer moves it.
void HostedPlugin::ReadyPlanes(int width, int height, int16_t imageMode)
{
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000)
        return;
    const size_t pixels = size_t(width) * size_t(height);
    const size_t planes = imageMode == 1 ? 1 : 3;
    HostState& h = Host();
    // The working copy is only touched by rows a module writes.
    if (!h.working.Reserve(pixels * 4) || !h.input.Reserve(pixels * planes) || !h.output.Reserve(pixels * planes))
        return;
    h.input.Touch();
    h.output.Touch();
}

void HostedPlugin::SetImageSize(int width, int height, int16_t mode)
{
    m_width = width;
    m_height = height;
    m_image.imageMode = mode;
}

// The record and m_pluginData are members, so what the plug-in stores in them at one selector is
// there at the next. Without an entry point the result is 0, the same as success.
int HostedPlugin::Call(int16_t selector)
{
    int16_t result = 0;
    if (m_entry)
        m_entry(selector, &m_record, &m_pluginData, &result);
    return result;
}

// m_image must be set first, since platformData is taken from it. The suite pointers lead to
// process-wide tables, so they stay good between runs.
void HostedPlugin::InitRecordCallbacks()
{
    m_record.abortProc = AbortTest;
    m_record.progressProc = Progress;
    m_record.hostSig = 0x3842494D;
    m_record.hostProc = HostCallback;
    m_record.platformData = reinterpret_cast<void*>(m_image.platformData);
    m_record.bufferProcs = &g_bufferProcs;
    m_record.resourceProcs = &g_resourceProcs;
    m_record.processEvent = ProcessEvent;
    m_record.displayPixels = DisplayPixels;
    m_record.handleProcs = &g_handleProcs;
    m_record.advanceState = AdvanceStateCallback;
    m_record.getPropertyObsolete = GetProperty;
    m_record.samplingSupport = 1;
    m_record.colorServices = ColourServices;
    m_record.imageServicesProcs = &g_imageServices;
    m_record.propertyProcs = &g_propertyProcs;
}

// Asks the plug-in for its parameters and then runs it with them. A result other than 0 from that
// call ends here, before any buffer is prepared.
int HostedPlugin::RunWithDialog(const HostedImage& image)
{
    m_image = image;
    if ((m_image.imageMode == 1 && !m_grey) || (m_image.imageMode == 3 && !m_rgb))
        return kHostBadMode;
    InitRecordCallbacks();
    const int result = Call(filterSelectorParameters);
    if (result != 0)
        return result;
    return Run(image);
}

// Runs the filter with the parameters its record already holds. The mode check comes before any
// plug-in call, so a filter without support for the mode is refused with nothing changed in the
// picture.
int HostedPlugin::Run(const HostedImage& image)
{
    m_image = image;
    if ((m_image.imageMode == 1 && !m_grey) || (m_image.imageMode == 3 && !m_rgb))
        return kHostBadMode;
    HostState& h = Host();
    InitRecordCallbacks();
    // Set before the first selector of the run, because advanceState finds the filter through it.
    h.current = this;
    h.progress = image.progress;
    int result = Prepare();
    if (result == 0)
        result = Start();
    // Finish is called once Start has succeeded, even when Continue fails, so the plug-in can end
    // its work; after a failed Prepare or Start it is not called.
    if (result == 0)
        result = Finish(Continue());
    h.current = nullptr;
    // The record outlives the run, while a later Reserve may unmap the buffers these point into.
    m_record.inData = m_record.outData = m_record.maskData = nullptr;
    return result;
}

int HostedPlugin::Prepare()
{
    BITMAPINFOHEADER* dib = m_image.dib;
    if (!dib)
        return kHostCannotProcess;
    m_width = int(dib->biWidth);
    // A negative height counts as its size, -480 as 480. Negating in 64 bits avoids overflow for
    // the lowest int, which the range check below then refuses.
    m_height = dib->biHeight < 0 ? int(-int64_t(dib->biHeight)) : int(dib->biHeight);
    // The record's sizes are 16-bit fields.
    if (m_width <= 0 || m_height <= 0 || m_width > 30000 || m_height > 30000)
        return kHostCannotProcess;
    const int planes = Planes();
    const size_t pixels = size_t(m_width) * size_t(m_height);
    // The pixels are expected straight after the header, 4 bytes each, with no colour table
    // between. Rows are taken in memory order whatever the sign of the height.
    m_source = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(dib) + sizeof(BITMAPINFOHEADER));
    HostState& h = Host();
    // The buffers may still hold planes of another picture in the very same layout, so the old
    // records must not match.
    h.inputHeld.valid = h.outputHeld.valid = false;
    if (!h.working.Reserve(pixels * 4) || !h.input.Reserve(pixels * size_t(planes)) ||
        !h.output.Reserve(pixels * size_t(planes)) ||
        (m_image.mask && !h.mask.Reserve(pixels)))
        return kHostOutOfMemory;
    // Marks all rows as unwritten, so the working copy needs no clearing: its old contents are not
    // read until a row has been copied in.
    h.rowWritten.assign(size_t(m_height), 0);
    h.anyRowWritten = false;
    h.pending.valid = false;

    FilterRecord& r = m_record;
    const bool whole = m_image.rect[0] == 0 && m_image.rect[1] == 0 && m_image.rect[2] == m_width &&
                       m_image.rect[3] == m_height;
    r.imageSize.v = int16_t(m_height);
    r.imageSize.h = int16_t(m_width);
    r.planes = int16_t(planes);
    r.filterRect.top = int16_t(m_image.rect[1]);
    r.filterRect.left = int16_t(m_image.rect[0]);
    r.filterRect.bottom = int16_t(m_image.rect[3]);
    r.filterRect.right = int16_t(m_image.rect[2]);
    const uint16_t red = GetRValue(m_image.background), green = GetGValue(m_image.background),
                   blue = GetBValue(m_image.background);
    // Times 257 spreads 8 bits over 16 exactly: 0 stays 0, 128 becomes 32896 and 255 becomes
    // 65535.
    r.background.red = uint16_t(red * 257);
    r.background.green = uint16_t(green * 257);
    r.background.blue = uint16_t(blue * 257);
    r.maxSpace = 83643196;
    // Packed rows to begin with: 300 bytes for 100 pixels of 3 planes. The transfers read these
    // fields afresh, so a plug-in may set other values.
    r.inRowBytes = m_width * planes;
    r.outRowBytes = m_width * planes;
    // The record is kept between runs: a run without a mask must not show
    // the last run's flag with no mask behind it.
    r.haveMask = m_image.mask ? 1 : 0;
    if (m_image.mask) {
        r.maskData = h.mask.Get();
        r.maskRowBytes = m_width;
    }
    r.backColor[0] = uint8_t(red);
    r.backColor[1] = uint8_t(green);
    r.backColor[2] = uint8_t(blue);
    r.imageMode = m_image.imageMode;
    r.imageHRes = 0x00600000;
    r.imageVRes = 0x00600000;
    r.wholeSize.v = int16_t(m_height);
    r.wholeSize.h = int16_t(m_width);
    // 2 when a mask or a partial rectangle limits the filter, 1 when the whole picture is free.
    r.filterCase = int16_t(m_image.mask || !whole ? 2 : 1);
    r.inLayerPlanes = r.outLayerPlanes = int16_t(planes);
    r.inColumnBytes = r.outColumnBytes = planes;
    r.inPlaneBytes = r.outPlaneBytes = 1;

    return Call(filterSelectorPrepare);
}

bool HostedPlugin::ClipTransfer(PIRect& rect, int& lo, int& hi, int step) const
{
    // Rectangles are in sampled units; planes beyond the mode have no bytes.
    const int sampledW = (m_width + step - 1) / step;
    const int sampledH = (m_height + step - 1) / step;
    rect.left = int16_t(std::max<int>(rect.left, 0));
    rect.top = int16_t(std::max<int>(rect.top, 0));
    rect.right = int16_t(std::min<int>(rect.right, sampledW));
    rect.bottom = int16_t(std::min<int>(rect.bottom, sampledH));
    lo = std::max(lo, 0);
    hi = std::min(hi, Planes() - 1);
    return !IsEmpty(rect) && lo <= hi;
}

// Clips the request in place and checks that the buffer can hold it; on false nothing may be
// transferred.
bool HostedPlugin::PrepareTransfer(PIRect& rect, int& lo, int& hi, int step, int rowBytes, size_t bufferSize) const
{
    if (!ClipTransfer(rect, lo, hi, step) || rowBytes < 0)
        return false;
    const int cols = rect.right - rect.left;
    const int rows = rect.bottom - rect.top;
    // The last row needs only its own bytes, not a full stride: 50 rows of 100 pixels, 3 planes
    // and a stride of 320 need 49 * 320 + 300 = 15,980. Clipping has left at least one row, so
    // rows - 1 cannot wrap, and 64 bits hold the product.
    const uint64_t need = uint64_t(rows - 1) * uint64_t(rowBytes) + uint64_t(cols) * uint64_t(hi - lo + 1);
    return need <= bufferSize;
}

void HostedPlugin::ReadPlanes(uint8_t* buffer, const uint32_t* pixels, const PIRect& rectIn, int lo, int hi,
                              int step, int rowBytes, size_t bufferSize) const
{
    PIRect rect = rectIn;
    if (!buffer || !pixels || !PrepareTransfer(rect, lo, hi, step, rowBytes, bufferSize))
        return;
    ForEachRow(rect.top, rect.bottom, rect.right - rect.left, [&](int r) {
        // Sampled row r is picture row step * r. With width 100, step 2 and left 5, row 3 starts
        // at pixel 2 * (5 + 300) = 610, which is row 6, column 10.
        PixelsToPlanes(buffer + size_t(r - rect.top) * size_t(rowBytes),
                       pixels + size_t(step) * (size_t(rect.left) + size_t(r) * size_t(m_width)),
                       rect.right - rect.left, step, lo, hi);
    });
}

void HostedPlugin::WritePlanes(const uint8_t* buffer, uint32_t* pixels, const PIRect& rectIn, int lo, int hi,
                               int step, int rowBytes, size_t bufferSize) const
{
    PIRect rect = rectIn;
    if (!buffer || !pixels || !PrepareTransfer(rect, lo, hi, step, rowBytes, bufferSize))
        return;
    ForEachRow(rect.top, rect.bottom, rect.right - rect.left, [&](int r) {
        PlanesToPixels(pixels + size_t(step) * (size_t(rect.left) + size_t(r) * size_t(m_width)),
                       buffer + size_t(r - rect.top) * size_t(rowBytes), rect.right - rect.left, step, lo, hi);
    });
}

void HostedPlugin::CopyMask(const PIRect& rectIn, int step, int rowBytes)
{
    const PlaneBuffer& buffer = Host().mask;
    if (!m_image.mask || !buffer.Get() || rowBytes < 0)
        return;
    PIRect rect = rectIn;
    // The mask has a single plane, and lo = hi = 0 passes the plane clipping in either mode.
    int lo = 0, hi = 0;
    if (!ClipTransfer(rect, lo, hi, step))
        return;
    const int cols = rect.right - rect.left;
    const int rows = rect.bottom - rect.top;
    if (uint64_t(rows - 1) * uint64_t(rowBytes) + uint64_t(cols) > buffer.size)
        return;
    // The host marks pixels to filter with 0; plug-ins read the published
    // polarity, 255 for a pixel to filter.
    ForEachRow(rect.top, rect.bottom, cols, [&](int r) {
        uint8_t* out = buffer.Get() + size_t(r - rect.top) * size_t(rowBytes);
        const uint8_t* in = m_image.mask + size_t(step) * (size_t(rect.left) + size_t(r) * size_t(m_width));
        for (int c = 0; c < cols; ++c)
            out[c] = uint8_t(255 - in[size_t(c) * size_t(step)]);
    });
}

// The source does not change before the commit, so an equal layout means equal bytes and the
// unpacking can be skipped.
void HostedPlugin::ReadInput(const PIRect& rect, int lo, int hi, int step, int rowBytes)
{
    HostState& h = Host();
    if (h.inputHeld.Same(rect, lo, hi, step, rowBytes))
        return;
    ReadPlanes(h.input.Get(), m_source, rect, lo, hi, step, rowBytes, h.input.size);
    h.inputHeld.Set(rect, lo, hi, step, rowBytes);
}

// The row as the run has left it so far. y must be a picture row, not a sampled one.
const uint32_t* HostedPlugin::WorkingRow(int y) const
{
    const HostState& h = Host();
    const size_t at = size_t(y) * size_t(m_width);
    return h.rowWritten[size_t(y)] ? h.Working() + at : m_source + at;
}

// Fills the output buffer with the picture as it now stands, earlier results included, so that
// bytes the plug-in leaves alone go back unchanged. Layouts are compared and kept as asked for,
// before clipping, since the next request also arrives unclipped.
void HostedPlugin::ReadOutput(const PIRect& rectIn, int loIn, int hiIn, int step, int rowBytes)
{
    HostState& h = Host();
    if (h.outputHeld.Same(rectIn, loIn, hiIn, step, rowBytes))
        return;
    h.outputHeld.Set(rectIn, loIn, hiIn, step, rowBytes);
    PIRect rect = rectIn;
    int lo = loIn, hi = hiIn;
    if (!PrepareTransfer(rect, lo, hi, step, rowBytes, h.output.size))
        return;
    const int rows = rect.bottom - rect.top;
    // Nothing written yet, and the input holds the same layout: the output
    // starts as the same bytes.
    if (!h.anyRowWritten && h.inputHeld.Same(rectIn, loIn, hiIn, step, rowBytes)) {
        // In 1 MiB pieces over the cores: on a session's first run this is
        // also the first touch of the output's pages.
        const size_t bytes =
            size_t(rows - 1) * size_t(rowBytes) + size_t(rect.right - rect.left) * size_t(hi - lo + 1);
        constexpr size_t kPiece = size_t(1) << 20;
        const int64_t pieces = int64_t((bytes + kPiece - 1) / kPiece);
#pragma omp parallel for schedule(static) if (pieces >= 16 && !omp_in_parallel())
        for (int64_t i = 0; i < pieces; ++i) {
            const size_t at = size_t(i) * kPiece;
            std::memcpy(h.output.Get() + at, h.input.Get() + at, std::min(kPiece, bytes - at));
        }
        return;
    }
    ForEachRow(rect.top, rect.bottom, rect.right - rect.left, [&](int r) {
        // Reads through WorkingRow because some rows may hold earlier results while others still
        // exist only in the source.
        PixelsToPlanes(h.output.Get() + size_t(r - rect.top) * size_t(rowBytes),
                       WorkingRow(step * r) + size_t(step) * size_t(rect.left), rect.right - rect.left, step, lo,
                       hi);
    });
}

// Packs the output buffer into the working copy, never into the source. The arguments must be the
// layout the plug-in was given for the call, not what its record says afterwards.
void HostedPlugin::WriteOutput(const PIRect& rectIn, int loIn, int hiIn, int step, int rowBytes)
{
    HostState& h = Host();
    // The working pixels now match the buffer in this layout; in any other
    // the buffer no longer shows them.
    if (!h.outputHeld.Same(rectIn, loIn, hiIn, step, rowBytes))
        h.outputHeld.valid = false;
    PIRect rect = rectIn;
    int lo = loIn, hi = hiIn;
    if (!PrepareTransfer(rect, lo, hi, step, rowBytes, h.output.size))
        return;
    const int cols = rect.right - rect.left;
    // A row first written starts as a copy of the whole source row; each
    // row is its own, so the rows go to the cores.
    ForEachRow(rect.top, rect.bottom, std::max(cols, m_width / 2), [&](int r) {
        const int y = step * r;
        uint32_t* row = h.Working() + size_t(y) * size_t(m_width);
        // The whole row is copied even for a narrow rectangle, because once marked, WorkingRow
        // takes all of it from the working copy.
        if (!h.rowWritten[size_t(y)]) {
            std::memcpy(row, m_source + size_t(y) * size_t(m_width), size_t(m_width) * 4);
            h.rowWritten[size_t(y)] = 1;
        }
        PlanesToPixels(row + size_t(step) * size_t(rect.left), h.output.Get() + size_t(r - rect.top) * size_t(rowBytes),
                       cols, step, lo, hi);
    });
    // Set after the loop, as this one flag would otherwise be shared by the threads.
    if (rect.bottom > rect.top)
        h.anyRowWritten = true;
}

// Moves the result kept for the commit into the working copy, for when the plug-in wants the
// buffers again before the run is over. Step 1 is right because Continue keeps a result back only
// at that step.
void HostedPlugin::ApplyPending()
{
    HostState& h = Host();
    if (!h.pending.valid)
        return;
    // Cleared so that the commit does not apply the same buffer a second time.
    h.pending.valid = false;
    WriteOutput(h.pending.rect, h.pending.lo, h.pending.hi, 1, h.pending.rowBytes);
}

// Saves what the plug-in has put into the output buffer since its last advanceState call. Without
// such a call the area is empty and nothing happens.
void HostedPlugin::WriteBackLastArea()
{
    const LastArea& a = Host().last;
    if (IsEmpty(a.rect))
        return;
    WriteOutput(a.rect, a.lo, a.hi, a.step, a.rowBytes);
}

int HostedPlugin::Start()
{
    HostState& h = Host();
    // An area left from an earlier run would otherwise be written into this one.
    h.last = LastArea{};
    FilterRecord& r = m_record;
    // PIRect is ordered top, left, bottom, right, the picture's rect left, top, right, bottom,
    // hence the crossed indexes.
    const PIRect full{int16_t(m_image.rect[1]), int16_t(m_image.rect[0]), int16_t(m_image.rect[3]),
                      int16_t(m_image.rect[2])};
    // The buffers start blank (input 0, output 0xFF, mask 0) where the reads
    // below leave bytes unwritten; a whole-picture read writes them all.
    const int planes = Planes();
    const bool whole = m_image.rect[0] == 0 && m_image.rect[1] == 0 && m_image.rect[2] == m_width &&
                       m_image.rect[3] == m_height;
    // For 100 pixels of 3 planes this needs the whole picture, planes 0 to 2 and a stride of
    // exactly 300; a wider stride would leave gaps between rows unwritten.
    const auto covers = [&](int lo, int hi, int rowBytes) {
        return whole && lo <= 0 && hi >= planes - 1 && rowBytes == m_width * planes;
    };
    if (!covers(r.inLoPlane, r.inHiPlane, r.inRowBytes))
        h.input.Fill(0);
    if (!covers(r.outLoPlane, r.outHiPlane, r.outRowBytes))
        h.output.Fill(0xFF);
    if (m_image.mask && !(whole && r.maskRowBytes == m_width))
        std::memset(h.mask.Get(), 0, h.mask.size);
    // These reads follow the fills, which would otherwise wipe them out. They offer the whole
    // filter rectangle at full resolution before the plug-in has asked for areas of its own.
    ReadInput(full, r.inLoPlane, r.inHiPlane, 1, r.inRowBytes);
    ReadOutput(full, r.outLoPlane, r.outHiPlane, 1, r.outRowBytes);
    CopyMask(full, 1, r.maskRowBytes);
    r.inData = h.input.Get();
    r.outData = h.output.Get();
    if (m_image.mask)
        r.maskData = h.mask.Get();
    const int result = Call(filterSelectorStart);
    if (result != 0)
        return result;
    // With both rectangles empty the continue loop will not run, so work done through advanceState
    // during the start call is saved here.
    if (IsEmpty(r.inRect) && IsEmpty(r.outRect))
        WriteBackLastArea();
    return 0;
}

// Serves the areas the plug-in asks for until it leaves both rectangles empty. For 100 rows in two
// strips, the first call's result goes to the working copy because the record already asks for
// rows 50 to 100; the second call empties the rectangles, and its result waits for the commit.
int HostedPlugin::Continue()
{
    HostState& h = Host();
    FilterRecord& r = m_record;
    while (!IsEmpty(r.inRect) || !IsEmpty(r.outRect)) {
        r.inData = h.input.Get();
        r.outData = h.output.Get();
        // The input rate sets the step for output as well; the mask has a rate of its own.
        const int step = RateStep(r.inputRate);
        const int maskStep = RateStep(r.maskRate);
        ReadInput(r.inRect, r.inLoPlane, r.inHiPlane, step, r.inRowBytes);
        ReadOutput(r.outRect, r.outLoPlane, r.outHiPlane, step, r.outRowBytes);
        CopyMask(r.outRect, maskStep, r.maskRowBytes);
        // Copied before the call, since the plug-in overwrites these fields with its next request
        // while the buffer still has the old layout.
        const PIRect requested = r.outRect;
        const int requestedLo = r.outLoPlane, requestedHi = r.outHiPlane, rowBytes = r.outRowBytes;
        const int result = Call(filterSelectorContinue);
        if (result != 0)
            return result;
        if (!IsEmpty(requested)) {
            // The call that ends the loop at full resolution: its result goes
            // into the picture at finish, in one pass.
            if (step == 1 && IsEmpty(r.inRect) && IsEmpty(r.outRect)) {
                // Only the layout is noted; the bytes stay in the output buffer, which must not be
                // refilled before the commit or ApplyPending has used them.
                h.pending.valid = true;
                h.pending.rect = requested;
                h.pending.lo = requestedLo;
                h.pending.hi = requestedHi;
                h.pending.rowBytes = rowBytes;
            } else {
                WriteOutput(requested, requestedLo, requestedHi, step, rowBytes);
            }
        } else {
            // No output was asked for, so any results came through advanceState.
            WriteBackLastArea();
        }
    }
    return 0;
}

// Ends the run and writes the picture only when both the loop and the finish call gave 0. The
// commit comes after the call because the plug-in can still change results through advanceState
// there. An error from the loop is returned ahead of one from finish.
int HostedPlugin::Finish(int error)
{
    HostState& h = Host();
    const int result = Call(filterSelectorFinish);
    if (result == 0 && error == 0)
        CommitToPicture();
    h.pending.valid = false;
    return error != 0 ? error : result;
}

void HostedPlugin::CommitToPicture()
{
    // The picture takes the working copy (greyscale: red into green and
    // blue), where the mask allows; rows never written are the source
    // itself, and the last result goes straight in.
    HostState& h = Host();
    PIRect pend{0, 0, 0, 0};
    int lo = 0, hi = 0;
    const bool pending = h.pending.valid;
    if (pending) {
        pend = h.pending.rect;
        lo = h.pending.lo;
        hi = h.pending.hi;
        // A request that does not fit becomes an empty rectangle, so no row below takes anything
        // from the buffer.
        if (!PrepareTransfer(pend, lo, hi, 1, h.pending.rowBytes, h.output.size))
            pend = PIRect{0, 0, 0, 0};
    }
    const bool grey = m_image.imageMode == 1;
    ForEachRow(0, m_height, m_width, [&](int y) {
        const bool written = h.rowWritten[size_t(y)] != 0;
        const bool inPending = y >= pend.top && y < pend.bottom && pend.right > pend.left;
        // Grey rows go on even when unwritten, because green and blue are still to be set from
        // red.
        if (!written && !inPending && !grey)
            return;
        uint32_t* picture = m_source + size_t(y) * size_t(m_width);
        const uint8_t* planes =
            inPending ? h.output.Get() + size_t(y - pend.top) * size_t(h.pending.rowBytes) : nullptr;
        if (!m_image.mask && !grey) {
            if (written)
                std::memcpy(picture, h.Working() + size_t(y) * size_t(m_width), size_t(m_width) * 4);
            // Laid over the row after the working copy, since the pending result is the newer one.
            if (inPending)
                PlanesToPixels(picture + pend.left, planes, pend.right - pend.left, 1, lo, hi);
            return;
        }
        // One row's worth per thread, kept for the next rows and runs.
        thread_local std::vector<uint32_t> composed;
        const uint32_t* from = WorkingRow(y);
        // Works on a copy, because the row may be the picture itself and masked pixels there must
        // keep their old values.
        composed.assign(from, from + m_width);
        if (inPending)
            PlanesToPixels(composed.data() + pend.left, planes, pend.right - pend.left, 1, lo, hi);
        if (grey)
            for (uint32_t& px : composed) {
                const uint32_t red = (px >> 16) & 0xFF;
                // 0xFF804020 becomes 0xFF808080; alpha stays.
                px = (px & 0xFF000000u) | (red << 16) | (red << 8) | red;
            }
        const uint8_t* mask = m_image.mask ? m_image.mask + size_t(y) * size_t(m_width) : nullptr;
        for (int x = 0; x < m_width; ++x)
            if (!mask || mask[x] == 0)
                picture[x] = composed[size_t(x)];
    });
}

// Lets a plug-in walk through the picture inside a single call: it saves the area handed out last,
// then loads the one the record now asks for. It is reached through the advanceState callback, so
// it works on the same record the plug-in is changing.
int HostedPlugin::AdvanceState()
{
    HostState& h = Host();
    if (!h.input.Get() || !m_source)
        return 0;
    FilterRecord& r = m_record;
    r.inData = h.input.Get();
    r.outData = h.output.Get();
    // Both write-backs must come before the reads below, which refill the output buffer, and
    // before h.last takes the new area. The pending result is the older of the two, so it goes
    // first.
    ApplyPending();
    WriteBackLastArea();
    LastArea& a = h.last;
    // Kept because the plug-in will have changed the record by the time this area is written back.
    a.rect = r.outRect;
    a.lo = r.outLoPlane;
    a.hi = r.outHiPlane;
    a.step = RateStep(r.inputRate);
    a.rowBytes = r.outRowBytes;
    const int step = RateStep(r.inputRate);
    // The plug-in may have used the buffers between calls: read afresh.
    h.inputHeld.valid = h.outputHeld.valid = false;
    ReadInput(r.inRect, r.inLoPlane, r.inHiPlane, step, r.inRowBytes);
    ReadOutput(r.outRect, r.outLoPlane, r.outHiPlane, step, r.outRowBytes);
    CopyMask(r.outRect, RateStep(r.maskRate), r.maskRowBytes);
    return 0;
}
