/*
 * Runs a filter on a locked bitmap by way of a 32-bit picture: the surface is copied out, the
 * plug-in or distort filter works on the copy, and only a successful result is committed back. The
 * plug-in manager runs an entry, while a filter without one is looked up by name through the
 * process-wide binding, which must be set before that. The parameter objects keep host handles
 * while in memory and turn them into byte blocks for an archive. Loading restores the names first
 * and then asks the manager for the matching entry.
 */
#include "effects/core/PluginFilter.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "Libraries/Collections/SerializeHelpers.h"
#include "effects/core/PluginManager.h"
#include "platform/framework/Archive.h"
#include "platform/framework/Exception.h"
#include "platform/framework/File.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_SERIAL(CPluginParams, CObject, VERSIONABLE_SCHEMA | CPluginParams::nSchema)
IMPLEMENT_SERIAL(CPluginFilter, CObject, VERSIONABLE_SCHEMA | CPluginFilter::nSchema)

namespace {

// One binding for the whole process, made at the first call, so the setter, the lookup and the run
// all see the same three functions.
DistortFilterBinding& Binding()
{
    static DistortFilterBinding binding;
    return binding;
}

// The bytes a host handle holds; none for a handle the host did not make.
std::vector<uint8_t> HandleBytes(Handle h)
{
    // The size is checked before the handle is dereferenced; zero or less gives an empty block.
    const int size = GetHostHandleSize(h);
    if (size <= 0)
        return {};
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + size);
}

// The reverse of HandleBytes. An empty block gives a null handle, and so does a failed allocation,
// so null does not tell the two apart.
Handle HandleFromBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return nullptr;
    Handle h = NewHostHandle(int(bytes.size()));
    if (h)
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Writes or reads one block as an int count followed by that many raw bytes: a block of 5 bytes
// takes 4 + 5 = 9, an empty one just the count.
void SerializeBlock(CArchive& ar, std::vector<uint8_t>& bytes)
{
    if (ar.IsStoring()) {
        ar << int(bytes.size());
        if (!bytes.empty())
            ar.Write(bytes.data(), UINT(bytes.size()));
        return;
    }
    int count = 0;
    ar >> count;
    // A count beyond what the file holds is damage, not a size to allocate.
    CFile* file = ar.GetFile();
    if (count < 0 || (file && ULONGLONG(count) > file->GetLength()))
        AfxThrowArchiveException(CArchiveException::badIndex);
    bytes.assign(size_t(count), 0);
    if (count > 0 && ar.Read(bytes.data(), UINT(count)) != UINT(count))
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

} // namespace

void SetDistortFilterBinding(const DistortFilterBinding& binding)
{
    Binding() = binding;
}

const DistortFilterBinding& GetDistortFilterBinding()
{
    return Binding();
}

// ---------------------------------------------------------------------------

CPluginParams::CPluginParams()
{
    std::memset(m_record, 0, sizeof m_record);
}

// The copy's own handles and byte blocks start out empty, so the two destructors never dispose the
// same handle.
CPluginParams::CPluginParams(const CPluginParams& other) : CObject()
{
    std::memcpy(m_record, other.m_record, sizeof m_record);
    m_dataHandle = other.m_dataHandle;
}

// The object owns both handles, including one given through SetParametersHandle.
CPluginParams::~CPluginParams()
{
    DisposeHostHandle(m_parameters);
    DisposeHostHandle(m_data);
}

// The byte vectors are refreshed from the live handles just before storing. Both directions must
// keep the same order: version, record, data value, parameter block, data block.
void CPluginParams::Serialize(CArchive& ar)
{
    int version = nVersion;
    SerializeVersionByte(ar, &version);
    if (ar.IsStoring()) {
        m_parameterBytes = HandleBytes(m_parameters);
        m_dataBytes = HandleBytes(m_data);
        ar.Write(m_record, sizeof m_record);
        ar << m_dataHandle;
        SerializeBlock(ar, m_parameterBytes);
        SerializeBlock(ar, m_dataBytes);
        return;
    }
    if (ar.Read(m_record, sizeof m_record) != sizeof m_record)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    ar >> m_dataHandle;
    SerializeBlock(ar, m_parameterBytes);
    SerializeBlock(ar, m_dataBytes);
    // The old handles go only after both blocks have been read, so a damaged archive that throws
    // above leaves them in place.
    DisposeHostHandle(m_parameters);
    DisposeHostHandle(m_data);
    m_parameters = HandleFromBytes(m_parameterBytes);
    m_data = HandleFromBytes(m_dataBytes);
}

// ---------------------------------------------------------------------------

CPluginFilter::CPluginFilter(CAdobePlugin* entry) : m_entry(entry)
{
    if (CPluginManager* manager = GetPluginManager()) {
        m_category = manager->GetPluginCategory(entry);
        m_name = manager->GetPluginName(entry);
    } else if (entry) {
        m_category = entry->GetCategory();
        m_name = entry->GetName();
    }
}

CPluginFilter::~CPluginFilter()
{
    delete m_params;
}

// Takes ownership of the pointer. Passing the one already held changes nothing, where deleting it
// first would leave a dangling pointer.
void CPluginFilter::SetParams(CPluginParams* params)
{
    if (params != m_params)
        delete m_params;
    m_params = params;
}

// The parameters are duplicated because each filter deletes its own. The rectangle and the mask
// pointer are not taken over; the target keeps those it had.
CPluginFilter& CPluginFilter::operator=(const CPluginFilter& other)
{
    if (this == &other)
        return *this;
    m_entry = other.m_entry;
    m_category = other.m_category;
    m_name = other.m_name;
    m_repeat = other.m_repeat;
    SetParams(other.m_params ? new CPluginParams(*other.m_params) : nullptr);
    return *this;
}

bool CPluginFilter::SupportsGreyscale() const
{
    return m_entry && m_entry->SupportsGreyscale();
}

bool CPluginFilter::SupportsRGB() const
{
    return m_entry && m_entry->SupportsRGB();
}

void CPluginFilter::SetImageMode(int mode)
{
    if (m_entry)
        m_entry->SetImageMode(mode);
}

void CPluginFilter::SetBackgroundColour(COLORREF colour)
{
    if (m_entry)
        m_entry->SetBackgroundColour(colour);
}

// Walks the binding's list until an exact name match or an empty name, which marks the end.
// Returns -1 for no match or an unset binding.
int CPluginFilter::FindDistortFilterId() const
{
    const DistortFilterBinding& b = Binding();
    if (!b.getFirst || !b.getNext)
        return -1;
    CString name;
    int id = -1;
    b.getFirst(&name, &id);
    while (!name.IsEmpty()) {
        if (name.GetStdString() == m_name.GetStdString())
            return id;
        b.getNext(&name, &id);
    }
    return -1;
}

namespace {

// A photo-sized 32-bit copy goes to the cores in 1 MiB pieces: the copy and
// the first touch of fresh pages share the work.
void CopyBytes(uint8_t* to, const uint8_t* from, size_t bytes)
{
    constexpr size_t kPiece = size_t(1) << 20;
    // Rounded up so that the tail gets a piece: 4000 x 3000 x 4 = 48,000,000 bytes make 46 pieces,
    // the last of 814,080 bytes. Below 16 pieces, or inside a running parallel region, one thread
    // copies them all.
    const int64_t pieces = int64_t((bytes + kPiece - 1) / kPiece);
#pragma omp parallel for schedule(static) if (pieces >= 16 && !omp_in_parallel())
    for (int64_t i = 0; i < pieces; ++i) {
        const size_t at = size_t(i) * kPiece;
        std::memcpy(to + at, from + at, std::min(kPiece, bytes - at));
    }
}

} // namespace

// Writes the pixels straight after the header, four bytes each and without row padding. The caller
// must have made room for width x height x 4 bytes there.
void CPluginFilter::CopyToDib(const LockedBitmap* surface, BITMAPINFOHEADER* dib)
{
    const RasterSurface& s = surface->surface;
    auto* out = reinterpret_cast<uint8_t*>(dib) + sizeof(BITMAPINFOHEADER);
    const int bytes = s.bitsPerPixel / 8;
    if (bytes == 4 && s.rowPadding == 0) {
        CopyBytes(out, s.pixels, size_t(s.width) * size_t(s.height) * 4);
        return;
    }
    const uint8_t* row = s.pixels;
    // The padding is added to the pixel bytes to reach the next row: 5 pixels of 24 bits with a
    // padding of 1 step 16 bytes.
    for (int y = 0; y < s.height; ++y, row += size_t(s.width) * bytes + size_t(s.rowPadding)) {
        const uint8_t* p = row;
        for (int x = 0; x < s.width; ++x, p += bytes, out += 4) {
            if (bytes == 1) {
                // Grey is repeated in the three colour bytes, so CopyFromDib can take it back from
                // the first alone.
                out[0] = out[1] = out[2] = p[0];
                out[3] = 0;
            } else if (bytes == 3) {
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                out[3] = 0;
            } else {
                std::memcpy(out, p, 4);
            }
        }
    }
}

// Keeps the first 1, 3 or 4 bytes of each result pixel, by the surface's depth. For 8 bits the
// other channels are dropped, not averaged.
void CPluginFilter::CopyFromDib(LockedBitmap* surface, const BITMAPINFOHEADER* dib)
{
    RasterSurface& s = surface->surface;
    const auto* in = reinterpret_cast<const uint8_t*>(dib) + sizeof(BITMAPINFOHEADER);
    const int bytes = s.bitsPerPixel / 8;
    if (bytes == 4 && s.rowPadding == 0) {
        CopyBytes(s.pixels, in, size_t(s.width) * size_t(s.height) * 4);
        return;
    }
    uint8_t* row = s.pixels;
    for (int y = 0; y < s.height; ++y, row += size_t(s.width) * bytes + size_t(s.rowPadding)) {
        uint8_t* p = row;
        for (int x = 0; x < s.width; ++x, p += bytes, in += 4)
            std::memcpy(p, in, size_t(bytes));
    }
}

int CPluginFilter::Apply(LockedBitmap* surface)
{
    return Apply(surface, [](LockedBitmap* target, const BITMAPINFOHEADER* result) { CopyFromDib(target, result); });
}

int CPluginFilter::Apply(LockedBitmap* surface, const Commit& commit)
{
    int id = -1;
    if (!m_entry) {
        // Without an entry the name must belong to a distort filter; this is settled before any
        // memory is taken.
        id = FindDistortFilterId();
        if (id < 0)
            return 1;
    }
    if (!surface || !surface->surface.pixels)
        return 1;
    const int bpp = surface->surface.bitsPerPixel;
    // The copies work in whole bytes per pixel and handle just these three depths.
    if (bpp != 8 && bpp != 24 && bpp != 32)
        return 1;
    const int W = surface->GetWidth();
    const int H = surface->GetHeight();
    if (W <= 0 || H <= 0)
        return 1;
    // A plug-in's picture is made straight in the memory its host program
    // shares, so the run moves no pixels between the processes.
    BITMAPINFOHEADER* dib = m_entry ? CAdobePlugin::SharedDIB(W, H) : nullptr;
    std::unique_ptr<uint8_t[]> block;
    if (!dib) {
        // Counted in 64 bits: 30000 x 20000 x 4 is 2,400,000,000, more than an int holds.
        const uint64_t size = sizeof(BITMAPINFOHEADER) + uint64_t(W) * uint64_t(H) * 4u;
        block.reset(new (std::nothrow) uint8_t[size_t(size)]);
        if (!block)
            return m_entry ? kPluginOutOfMemory : 1;
        dib = reinterpret_cast<BITMAPINFOHEADER*>(block.get());
        std::memset(dib, 0, sizeof *dib);
        dib->biSize = sizeof(BITMAPINFOHEADER);
        dib->biWidth = W;
        // A negative height means the top row comes first, the order in which the copies walk the
        // surface.
        dib->biHeight = -H;
        dib->biPlanes = 1;
        dib->biBitCount = 32;
        dib->biCompression = 0;
    }
    CopyToDib(surface, dib);

    if (m_entry) {
        CPluginManager* manager = GetPluginManager();
        const RECT rect{m_rect.left, m_rect.top, m_rect.right, m_rect.bottom};
        int result;
        // The rectangle counts only together with a mask; without one, RunPlugin is given neither.
        if (manager)
            result = m_mask ? manager->RunPluginInRect(m_entry, dib, m_repeat != 0, rect, m_mask)
                            : manager->RunPlugin(m_entry, dib, m_repeat != 0);
        else
            result = 1;
        if (result != 0)
            return result;
    } else {
        const DistortFilterBinding& b = Binding();
        // The distort filter reports failure as 0, the reverse of a plug-in's result, where 0 is
        // success.
        if (!b.go || b.go(dib, id) == 0)
            return 1;
    }
    // Every failure has returned by now, so the surface changes only for a completed run.
    commit(surface, dib);
    return 0;
}

// The rectangle, the mask and the entry pointer are not stored; the category and name stand for
// the entry.
void CPluginFilter::Serialize(CArchive& ar)
{
    int version = nVersion;
    SerializeVersionByte(ar, &version);
    if (ar.IsStoring()) {
        ar << m_category << m_name << m_repeat;
        ar << static_cast<const CObject*>(m_params);
        return;
    }
    ar >> m_category >> m_name >> m_repeat;
    // Clears the old parameters first, so if reading the new ones throws, the member is null and
    // not a deleted object.
    SetParams(nullptr);
    CPluginParams* params = nullptr;
    ar >> params;
    m_params = params;
    CPluginManager* manager = GetPluginManager();
    // The entry stays null without a manager or a match, and Apply then tries the name as a
    // distort filter.
    m_entry = manager ? manager->FindPlugin(m_category, m_name) : nullptr;
}
