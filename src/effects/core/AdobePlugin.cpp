#include "effects/core/AdobePlugin.h"

#include <dlfcn.h>

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <set>

#include "document/Progress.h"

IMPLEMENT_DYNAMIC(CAdobePlugin, CObject)

// ---------------------------------------------------------------------------
// The record image: runs of non-pointer members, copied at their offsets in
// the 452-byte layout. Within each run the native layout has the same gaps.

namespace {

struct RecordRun {
    size_t native;
    size_t image;
    size_t size;
};

#define RUN(first, last, imageOffset)                                                                   \
    RecordRun{offsetof(FilterRecord, first), imageOffset,                                              \
              offsetof(FilterRecord, last) + sizeof(FilterRecord::last) - offsetof(FilterRecord, first)}

const RecordRun kRuns[] = {
    RUN(serialNumber, serialNumber, 0),
    RUN(imageSize, bufferSpace, 16),
    RUN(inRect, outHiPlane, 52),
    RUN(inRowBytes, inRowBytes, 80),
    RUN(outRowBytes, maskRect, 88),
    RUN(maskRowBytes, hostSig, 108),
    RUN(imageMode, monitor, 128),
    RUN(supportsDummyChannels, dummyPlaneValue, 212),
    RUN(supportsAbsolute, wantsAbsolute, 228),
    RUN(cannotUndo, maskRate, 236),
    RUN(inLayerPlanes, outPlaneBytes, 260),
    RUN(inTileHeight, maskTileOrigin, 324),
    RUN(depth, depth, 380),
    RUN(iCCprofileSize, reserved, 388),
};
#undef RUN

// Each run must span the same bytes in both layouts.
constexpr size_t kRunEnds[] = {4, 52, 76, 84, 104, 124, 188, 220, 230, 256, 316, 356, 384, 452};

template <size_t N>
bool RunsMatch()
{
    for (size_t i = 0; i < N; ++i)
        if (kRuns[i].image + kRuns[i].size != kRunEnds[i])
            return false;
    return true;
}
const bool kRunsChecked = [] {
    if (!RunsMatch<sizeof kRuns / sizeof kRuns[0]>())
        std::abort();
    return true;
}();

} // namespace

void FilterRecordToImage(const FilterRecord& record, uint8_t* image)
{
    std::memset(image, 0, kFilterRecordImageSize);
    const auto* base = reinterpret_cast<const uint8_t*>(&record);
    for (const RecordRun& r : kRuns)
        std::memcpy(image + r.image, base + r.native, r.size);
}

void FilterRecordFromImage(const uint8_t* image, FilterRecord& record)
{
    auto* base = reinterpret_cast<uint8_t*>(&record);
    for (const RecordRun& r : kRuns)
        std::memcpy(base + r.native, image + r.image, r.size);
}

// ---------------------------------------------------------------------------
// Process-wide host state: one plug-in runs at a time.

namespace {

struct HostHandleRecord {
    char* data;
    char signature[4];
    int32_t size;
};

std::set<Handle>& HostHandles()
{
    static std::set<Handle> handles;
    return handles;
}

struct LastArea {
    PIRect rect{0, 0, 0, 0};
    int lo = -1;
    int hi = -1;
    int step = -1;
    int rowBytes = -1;
};

struct HostState {
    CAdobePlugin* current = nullptr;
    UINT progressMessage = 0;
    LastArea last;
    std::vector<std::unique_ptr<char[]>> buffers;
    std::vector<int32_t> bufferSizes;
    uintptr_t platformData = 0;
    PluginHostServices services;
    bool running = false;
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
    return std::max(1, int(rate >> 16));
}

// --- callbacks

Boolean AbortTest()
{
    const auto& abort = Host().services.abortTest;
    return abort && abort() ? 1 : 0;
}

void Progress(int32_t done, int32_t total)
{
    if (Host().progressMessage != 0)
        SendProgressMessage(WPARAM(done), LPARAM(total));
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
    CAdobePlugin* current = Host().current;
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
        return OSErr(kPluginOutOfMemory);
    std::unique_ptr<char[]> block(new (std::nothrow) char[size_t(size) + 1]);
    if (!block)
        return OSErr(kPluginOutOfMemory);
    HostState& h = Host();
    size_t slot = 0;
    while (slot < h.buffers.size() && h.buffers[slot])
        ++slot;
    if (slot == h.buffers.size()) {
        h.buffers.emplace_back();
        h.bufferSizes.push_back(0);
    }
    h.buffers[slot] = std::move(block);
    h.bufferSizes[slot] = size;
    *id = BufferID(slot);
    return 0;
}

Ptr LockBuffer(BufferID id, Boolean)
{
    HostState& h = Host();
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
    if (!IsHostHandle(h) || size < 0)
        return OSErr(kPluginOutOfMemory);
    auto* rec = reinterpret_cast<HostHandleRecord*>(h);
    char* data = new (std::nothrow) char[size_t(size) + 1]();
    if (!data)
        return OSErr(kPluginOutOfMemory);
    std::memcpy(data, rec->data, size_t(std::min(size, rec->size)));
    delete[] rec->data;
    rec->data = data;
    rec->size = size;
    return 0;
}

Ptr LockHandleCallback(Handle h, Boolean) { return IsHostHandle(h) ? *h : nullptr; }
void UnlockHandleCallback(Handle) {}
void RecoverSpace(int32_t) {}

// --- resource suite: no resources to offer.

int16_t CountResources(ResType) { return 0; }
Handle GetResource(ResType, int16_t) { return nullptr; }
void DeleteResource(ResType, int16_t) {}
OSErr AddResource(ResType, Handle) { return OSErr(kPluginOutOfMemory); }

// --- image services

const uint8_t* PlaneByte(const PSImagePlane* p, int v, int h)
{
    if (v < p->bounds.top || v >= p->bounds.bottom || h < p->bounds.left || h >= p->bounds.right)
        return nullptr;
    return static_cast<const uint8_t*>(p->data) + ptrdiff_t(h - p->bounds.left) * p->colBytes +
           ptrdiff_t(v - p->bounds.top) * p->rowBytes;
}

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

struct BufferTableCleanup {
    ~BufferTableCleanup() { Host().buffers.clear(); }
} g_cleanup;

} // namespace

Handle NewHostHandle(int size)
{
    if (size < 0)
        return nullptr;
    auto* rec = new (std::nothrow) HostHandleRecord{};
    if (!rec)
        return nullptr;
    rec->data = new (std::nothrow) char[size_t(size) + 1]();
    if (!rec->data) {
        delete rec;
        return nullptr;
    }
    std::memcpy(rec->signature, "OTOF", 4);
    rec->size = size;
    Handle h = reinterpret_cast<Handle>(rec);
    HostHandles().insert(h);
    return h;
}

void DisposeHostHandle(Handle h)
{
    if (!IsHostHandle(h))
        return;
    HostHandles().erase(h);
    auto* rec = reinterpret_cast<HostHandleRecord*>(h);
    delete[] rec->data;
    delete rec;
}

bool IsHostHandle(Handle h)
{
    return h && HostHandles().count(h) != 0;
}

int GetHostHandleSize(Handle h)
{
    return IsHostHandle(h) ? reinterpret_cast<HostHandleRecord*>(h)->size : 0;
}

void SetPluginHostServices(PluginHostServices services)
{
    Host().services = std::move(services);
}

// ---------------------------------------------------------------------------

CAdobePlugin::CAdobePlugin(void* module, const CString& path, bool ownsModule)
    : m_module(module), m_path(path), m_ownsModule(ownsModule ? 1 : 0)
{
}

CAdobePlugin::~CAdobePlugin()
{
    if (Host().current == this)
        Host().current = nullptr;
    // The parameters handle a plug-in makes with the host's handle suite is
    // the host's to free; it lives with the entry so repeats reuse it.
    DisposeHostHandle(m_record.parameters);
    m_record.parameters = nullptr;
    if (m_ownsModule && m_loaded && m_module)
        dlclose(m_module);
    m_module = nullptr;
    m_entry = nullptr;
    m_loaded = 0;
}

void CAdobePlugin::SetFilterRect(int left, int top, int right, int bottom)
{
    m_rect[0] = left;
    m_rect[1] = top;
    m_rect[2] = right;
    m_rect[3] = bottom;
}

void CAdobePlugin::SetProgressMessage(UINT message)
{
    Host().progressMessage = message;
}

bool CAdobePlugin::IsRunning()
{
    return Host().running;
}

int CAdobePlugin::Call(int16_t selector)
{
    int16_t result = 0;
    if (m_entry)
        m_entry(selector, &m_record, &m_pluginData, &result);
    return result;
}

void CAdobePlugin::InitRecordCallbacks()
{
    const HostState& h = Host();
    m_record.abortProc = AbortTest;
    m_record.progressProc = Progress;
    m_record.hostSig = 0x3842494D;
    m_record.hostProc = HostCallback;
    m_record.platformData = reinterpret_cast<void*>(h.platformData);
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

int CAdobePlugin::RunWithDialog()
{
    if ((m_imageMode == 1 && !m_supportsGrey) || (m_imageMode == 3 && !m_supportsRGB))
        return kPluginBadMode;
    if (Host().running)
        return kPluginCancelled;
    InitRecordCallbacks();
    Host().running = true;
    const int result = Call(filterSelectorParameters);
    Host().running = false;
    if (result != 0)
        return result;
    return Run();
}

int CAdobePlugin::Run()
{
    if ((m_imageMode == 1 && !m_supportsGrey) || (m_imageMode == 3 && !m_supportsRGB))
        return kPluginBadMode;
    HostState& h = Host();
    if (h.running)
        return kPluginCancelled;
    InitRecordCallbacks();
    h.running = true;
    h.current = this;
    if (h.services.filtering)
        h.services.filtering(true);
    int result = Prepare();
    if (result == 0)
        result = Start();
    if (result == 0)
        result = Finish(Continue());
    if (h.services.filtering)
        h.services.filtering(false);
    h.current = nullptr;
    h.running = false;
    return result;
}

void CAdobePlugin::FreeBuffers()
{
    for (auto* v : {&m_input, &m_output, &m_maskBuffer}) {
        v->clear();
        v->shrink_to_fit();
    }
    m_working.clear();
    m_working.shrink_to_fit();
    m_record.inData = m_record.outData = m_record.maskData = nullptr;
}

int CAdobePlugin::Prepare()
{
    if (!m_dib)
        return kPluginCannotProcess;
    m_width = int(m_dib->biWidth);
    m_height = m_dib->biHeight < 0 ? int(-int64_t(m_dib->biHeight)) : int(m_dib->biHeight);
    // The record's sizes are 16-bit fields.
    if (m_width <= 0 || m_height <= 0 || m_width > 30000 || m_height > 30000)
        return kPluginCannotProcess;
    const int planes = Planes();
    const uint64_t pixels = uint64_t(m_width) * uint64_t(m_height);
    m_source = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(m_dib) + sizeof(BITMAPINFOHEADER));
    try {
        m_working.assign(m_source, m_source + pixels);
        m_input.assign(size_t(pixels * uint64_t(planes)), 0);
        m_output.assign(size_t(pixels * uint64_t(planes)), 0xFF);
        m_maskBuffer.assign(size_t(pixels), 0);
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return kPluginOutOfMemory;
    }

    FilterRecord& r = m_record;
    r.imageSize.v = int16_t(m_height);
    r.imageSize.h = int16_t(m_width);
    r.planes = int16_t(planes);
    r.filterRect.top = int16_t(m_rect[1]);
    r.filterRect.left = int16_t(m_rect[0]);
    r.filterRect.bottom = int16_t(m_rect[3]);
    r.filterRect.right = int16_t(m_rect[2]);
    const uint16_t red = GetRValue(m_background), green = GetGValue(m_background), blue = GetBValue(m_background);
    r.background.red = uint16_t(red * 257);
    r.background.green = uint16_t(green * 257);
    r.background.blue = uint16_t(blue * 257);
    r.maxSpace = 83643196;
    r.inRowBytes = m_width * planes;
    r.outRowBytes = m_width * planes;
    if (m_mask) {
        r.haveMask = 1;
        r.maskData = m_maskBuffer.data();
        r.maskRowBytes = m_width;
    }
    r.backColor[0] = uint8_t(red);
    r.backColor[1] = uint8_t(green);
    r.backColor[2] = uint8_t(blue);
    r.imageMode = m_imageMode;
    r.imageHRes = 0x00600000;
    r.imageVRes = 0x00600000;
    r.wholeSize.v = int16_t(m_height);
    r.wholeSize.h = int16_t(m_width);
    const bool whole = m_rect[0] == 0 && m_rect[1] == 0 && m_rect[2] == m_width && m_rect[3] == m_height;
    r.filterCase = int16_t(m_mask || !whole ? 2 : 1);
    r.inLayerPlanes = r.outLayerPlanes = int16_t(planes);
    r.inColumnBytes = r.outColumnBytes = planes;
    r.inPlaneBytes = r.outPlaneBytes = 1;

    const int result = Call(filterSelectorPrepare);
    if (result != 0)
        FreeBuffers();
    return result;
}

bool CAdobePlugin::ClipTransfer(PIRect& rect, int& lo, int& hi, int step) const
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

void CAdobePlugin::ReadPlanes(uint8_t* buffer, const uint32_t* pixels, const PIRect& rectIn, int lo, int hi,
                              int step, int rowBytes, size_t bufferSize) const
{
    PIRect rect = rectIn;
    if (!buffer || !pixels || !ClipTransfer(rect, lo, hi, step) || rowBytes < 0)
        return;
    const int cols = rect.right - rect.left;
    const int rows = rect.bottom - rect.top;
    const uint64_t need = uint64_t(rows - 1) * uint64_t(rowBytes) + uint64_t(cols) * uint64_t(hi - lo + 1);
    if (need > bufferSize)
        return;
    for (int r = rect.top; r < rect.bottom; ++r) {
        uint8_t* out = buffer + size_t(r - rect.top) * size_t(rowBytes);
        for (int c = rect.left; c < rect.right; ++c) {
            const uint32_t px = pixels[size_t(step) * (size_t(c) + size_t(r) * size_t(m_width))];
            for (int p = lo; p <= hi; ++p)
                *out++ = uint8_t(px >> (8 * (2 - p))); // 0 red, 1 green, 2 blue
        }
    }
}

void CAdobePlugin::WritePlanes(const uint8_t* buffer, uint32_t* pixels, const PIRect& rectIn, int lo, int hi,
                               int step, int rowBytes, size_t bufferSize) const
{
    PIRect rect = rectIn;
    if (!buffer || !pixels || !ClipTransfer(rect, lo, hi, step) || rowBytes < 0)
        return;
    const int cols = rect.right - rect.left;
    const int rows = rect.bottom - rect.top;
    const uint64_t need = uint64_t(rows - 1) * uint64_t(rowBytes) + uint64_t(cols) * uint64_t(hi - lo + 1);
    if (need > bufferSize)
        return;
    for (int r = rect.top; r < rect.bottom; ++r) {
        const uint8_t* in = buffer + size_t(r - rect.top) * size_t(rowBytes);
        for (int c = rect.left; c < rect.right; ++c) {
            uint32_t& px = pixels[size_t(step) * (size_t(c) + size_t(r) * size_t(m_width))];
            for (int p = lo; p <= hi; ++p) {
                const int shift = 8 * (2 - p);
                px = (px & ~(0xFFu << shift)) | (uint32_t(*in++) << shift);
            }
        }
    }
}

void CAdobePlugin::CopyMask(const PIRect& rectIn, int step, int rowBytes)
{
    if (!m_mask || m_maskBuffer.empty() || rowBytes < 0)
        return;
    PIRect rect = rectIn;
    int lo = 0, hi = 0;
    if (!ClipTransfer(rect, lo, hi, step))
        return;
    const int cols = rect.right - rect.left;
    const int rows = rect.bottom - rect.top;
    if (uint64_t(rows - 1) * uint64_t(rowBytes) + uint64_t(cols) > m_maskBuffer.size())
        return;
    // The host marks pixels to filter with 0; plug-ins read the published
    // polarity, 255 for a pixel to filter.
    for (int r = rect.top; r < rect.bottom; ++r) {
        uint8_t* out = m_maskBuffer.data() + size_t(r - rect.top) * size_t(rowBytes);
        for (int c = rect.left; c < rect.right; ++c)
            out[c - rect.left] = uint8_t(255 - m_mask[size_t(step) * (size_t(c) + size_t(r) * size_t(m_width))]);
    }
}

void CAdobePlugin::WriteBackLastArea()
{
    const LastArea& a = Host().last;
    if (IsEmpty(a.rect))
        return;
    WritePlanes(m_output.data(), m_working.data(), a.rect, a.lo, a.hi, a.step, a.rowBytes, m_output.size());
}

int CAdobePlugin::Start()
{
    Host().last = LastArea{};
    FilterRecord& r = m_record;
    const PIRect full{int16_t(m_rect[1]), int16_t(m_rect[0]), int16_t(m_rect[3]), int16_t(m_rect[2])};
    ReadPlanes(m_input.data(), m_source, full, r.inLoPlane, r.inHiPlane, 1, r.inRowBytes, m_input.size());
    ReadPlanes(m_output.data(), m_working.data(), full, r.outLoPlane, r.outHiPlane, 1, r.outRowBytes,
               m_output.size());
    CopyMask(full, 1, r.maskRowBytes);
    r.inData = m_input.data();
    r.outData = m_output.data();
    if (m_mask)
        r.maskData = m_maskBuffer.data();
    const int result = Call(filterSelectorStart);
    if (result != 0) {
        FreeBuffers();
        return result;
    }
    if (IsEmpty(r.inRect) && IsEmpty(r.outRect))
        WriteBackLastArea();
    return 0;
}

int CAdobePlugin::Continue()
{
    FilterRecord& r = m_record;
    while (!IsEmpty(r.inRect) || !IsEmpty(r.outRect)) {
        r.inData = m_input.data();
        r.outData = m_output.data();
        const int step = RateStep(r.inputRate);
        const int maskStep = RateStep(r.maskRate);
        ReadPlanes(m_input.data(), m_source, r.inRect, r.inLoPlane, r.inHiPlane, step, r.inRowBytes,
                   m_input.size());
        ReadPlanes(m_output.data(), m_working.data(), r.outRect, r.outLoPlane, r.outHiPlane, step,
                   r.outRowBytes, m_output.size());
        CopyMask(r.outRect, maskStep, r.maskRowBytes);
        const PIRect requested = r.outRect;
        const int requestedLo = r.outLoPlane, requestedHi = r.outHiPlane, rowBytes = r.outRowBytes;
        const int result = Call(filterSelectorContinue);
        if (result != 0)
            return result;
        if (!IsEmpty(requested))
            WritePlanes(m_output.data(), m_working.data(), requested, requestedLo, requestedHi, step, rowBytes,
                        m_output.size());
        else
            WriteBackLastArea();
    }
    return 0;
}

int CAdobePlugin::Finish(int error)
{
    const int result = Call(filterSelectorFinish);
    if (result == 0 && error == 0) {
        const size_t count = size_t(m_width) * size_t(m_height);
        if (m_imageMode == 1)
            for (uint32_t& px : m_working) {
                const uint32_t red = (px >> 16) & 0xFF;
                px = (px & 0xFF000000u) | (red << 16) | (red << 8) | red;
            }
        for (size_t i = 0; i < count; ++i)
            if (!m_mask || m_mask[i] == 0)
                m_source[i] = m_working[i];
    }
    FreeBuffers();
    return error != 0 ? error : result;
}

int CAdobePlugin::AdvanceState()
{
    if (m_input.empty())
        return 0;
    FilterRecord& r = m_record;
    r.inData = m_input.data();
    r.outData = m_output.data();
    WriteBackLastArea();
    LastArea& a = Host().last;
    a.rect = r.outRect;
    a.lo = r.outLoPlane;
    a.hi = r.outHiPlane;
    a.step = RateStep(r.inputRate);
    a.rowBytes = r.outRowBytes;
    const int step = RateStep(r.inputRate);
    ReadPlanes(m_input.data(), m_source, r.inRect, r.inLoPlane, r.inHiPlane, step, r.inRowBytes, m_input.size());
    ReadPlanes(m_output.data(), m_working.data(), r.outRect, r.outLoPlane, r.outHiPlane, step, r.outRowBytes,
               m_output.size());
    CopyMask(r.outRect, RateStep(r.maskRate), r.maskRowBytes);
    return 0;
}

// ---------------------------------------------------------------------------

PluginModuleList::~PluginModuleList()
{
    // Entries that share a module go first; the owner closes it.
    std::stable_partition(m_entries.begin(), m_entries.end(),
                          [](const std::unique_ptr<CAdobePlugin>& e) { return !e->OwnsModule(); });
    m_entries.clear();
}

std::unique_ptr<CAdobePlugin> PluginModuleList::NewEntry()
{
    auto entry = std::make_unique<CAdobePlugin>(m_loadingModule, m_loadingPath, false);
    return entry;
}

namespace {

// A bounded reader over one resource: nothing is read outside it.
struct ResourceReader {
    const unsigned char* bytes;
    size_t size;

    bool Has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint32_t U32(size_t offset) const
    {
        uint32_t v = 0;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    }
    // A zero-terminated string at offset, cut at the resource's end.
    CString CStr(size_t offset) const
    {
        if (offset >= size)
            return CString();
        const auto* start = reinterpret_cast<const char*>(bytes + offset);
        const size_t n = strnlen(start, size - offset);
        return CString(std::string(start, n));
    }
};

bool IsType(const PluginResourceRow& row, const char* type)
{
    return row.type && std::strcmp(row.type, type) == 0;
}

} // namespace

int PluginModuleList::AddPiPLEntry(const PluginResourceRow& resource)
{
    if (!resource.bytes)
        return 0;
    const ResourceReader res{resource.bytes, resource.size};
    auto entry = NewEntry();
    if (!res.Has(6, 4))
        return 0;
    const uint32_t count = res.U32(6);
    size_t pos = 10;
    CString entryName;
    bool grey = false, rgb = false;
    for (uint32_t i = 0; i < count; ++i) {
        if (!res.Has(pos, 16))
            break;
        const uint32_t key = res.U32(pos + 4);
        const uint32_t length = res.U32(pos + 12);
        const size_t data = pos + 16;
        if (!res.Has(data, length))
            break;
        const unsigned char* d = resource.bytes + data;
        auto pascal = [&]() {
            const size_t n = length > 0 ? std::min<size_t>(d[0], length - 1) : 0;
            return CString(std::string(reinterpret_cast<const char*>(d) + 1, n));
        };
        if (key == 0x63617467) { // "catg"
            entry->SetCategory(pascal());
        } else if (key == 0x6E616D65) { // "name"
            entry->SetName(pascal());
        } else if (key == 0x6D6F6465) { // "mode"
            if (length > 0) {
                grey = (d[0] & 0x40) != 0;
                rgb = (d[0] & 0x10) != 0;
            }
        } else if (key == 0x77783836) { // "wx86"
            const size_t n = strnlen(reinterpret_cast<const char*>(d), std::min<size_t>(length, 255));
            entryName = CString(std::string(reinterpret_cast<const char*>(d), n));
        }
        pos = data + length;
    }
    entry->SetModes(grey, rgb);
    if (!(grey || rgb) || entryName.IsEmpty())
        return 0;
    auto proc = reinterpret_cast<PluginEntryProc>(dlsym(m_loadingModule, entryName.GetString()));
    if (!proc)
        return 0;
    entry->SetEntryPoint(proc);
    m_entries.push_back(std::move(entry));
    return 1;
}

int PluginModuleList::AddPIMIEntry(const PluginResourceRow& resource, const PluginResourceRow* rows)
{
    if (!resource.bytes)
        return 0;
    auto entry = NewEntry();
    entry->SetCategory(ResourceReader{resource.bytes, resource.size}.CStr(2));
    const PluginResourceRow* names = nullptr;
    for (const PluginResourceRow* r = rows; r && r->type; ++r)
        if (IsType(*r, "_8BFM") && r->id == resource.id) {
            names = r;
            break;
        }
    if (!names || !names->bytes)
        return 0;
    entry->SetName(ResourceReader{names->bytes, names->size}.CStr(2));
    std::string symbol = "ENTRYPOINT";
    symbol += char('0' + resource.id);
    auto proc = reinterpret_cast<PluginEntryProc>(dlsym(m_loadingModule, symbol.c_str()));
    if (!proc)
        return 0;
    entry->SetModes(true, true);
    entry->SetEntryPoint(proc);
    m_entries.push_back(std::move(entry));
    return 1;
}

int PluginModuleList::LoadModule(const CString& path)
{
    m_loadingPath = path;
    void* module = dlopen(path.GetString(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return 0;
    m_loadingModule = module;
    const auto* rows = static_cast<const PluginResourceRow*>(dlsym(module, "PluginResources"));
    const size_t before = m_entries.size();
    bool anyPiPL = false;
    for (const PluginResourceRow* r = rows; r && r->type; ++r)
        if (IsType(*r, "PiPL")) {
            anyPiPL = true;
            AddPiPLEntry(*r);
        }
    if (!anyPiPL)
        for (const PluginResourceRow* r = rows; r && r->type; ++r)
            if (IsType(*r, "PIMI"))
                AddPIMIEntry(*r, rows);
    m_loadingModule = nullptr;
    // A module with no usable entry is closed; otherwise its first entry
    // owns it and closes it when the list goes.
    if (m_entries.size() == before) {
        dlclose(module);
        return 0;
    }
    m_entries[before]->SetOwnsModule(true);
    return 1;
}

void PluginModuleList::InstallHostSuites(uintptr_t window)
{
    HostState& h = Host();
    h.buffers.clear();
    h.bufferSizes.clear();
    h.platformData = window;
}
