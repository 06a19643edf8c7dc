/*
 * Implements transparency fills that can be archived, cloned and rendered into a 32-bit buffer as
 * grey levels. The base class supplies do-nothing defaults, so a subclass overrides only what
 * applies to it. Rendering first passes through ColourTarget, which filters out unusable targets.
 */
#include "raster/Trans.h"

#include "platform/framework/Archive.h"
#include "raster/FillArchive.h"
#include "raster/Gradients.h"
#include "raster/LockedBitmap.h"

IMPLEMENT_SERIAL(WinRXTrans, CObject, 0)
IMPLEMENT_SERIAL(WinRXTransNone, WinRXTrans, 0)
IMPLEMENT_SERIAL(WinRXTransSolid, WinRXTrans, 0)
IMPLEMENT_SERIAL(WinRXTransBlend, WinRXTrans, 0)

// --- WinRXTrans

WinRXTrans::WinRXTrans() = default;

void WinRXTrans::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        version = kFillArchiveVersion;
        ar << version;
    } else {
        // The mark is drawn on loading only; storing instead resets version to the current one
        // before writing it.
        loadMark = fillarchive::NextLoadMark();
        ar >> version;
    }
}

bool WinRXTrans::UsesBitmap(const CRefBitmap&) const { return false; }
bool WinRXTrans::IsBitmapTrans() const { return false; }
void WinRXTrans::FitToRect(const CRect&) {}
void WinRXTrans::ToAbsolute(const CRect&) {}
void WinRXTrans::ToThousandths(const CRect&) {}
void WinRXTrans::GetPoints(CPoint&, CPoint&, CPoint&) const {}
void WinRXTrans::SetPoints(const CPoint&, const CPoint&, const CPoint&) {}
void WinRXTrans::Transform(const Affine2D&) {}
void WinRXTrans::Assign(const WinRXTrans&) {}
void WinRXTrans::Render(LockedBitmap*, bool, bool, bool) {}

// Creates an object of the most derived class and lets its Assign fill in the state, so a subclass
// with data must override Assign. The first pointer keeps ownership until the cast succeeds, so a
// failed cast deletes the object.
std::unique_ptr<WinRXTrans> WinRXTrans::Clone() const
{
    std::unique_ptr<CObject> object(GetRuntimeClass()->CreateObject());
    auto* trans = dynamic_cast<WinRXTrans*>(object.get());
    if (!trans)
        return nullptr;
    object.release();
    std::unique_ptr<WinRXTrans> copy(trans);
    copy->Assign(*this);
    return copy;
}

// The returned surface still belongs to the target; null tells the caller to draw nothing.
RasterSurface* WinRXTrans::ColourTarget(LockedBitmap* target)
{
    if (!target || !target->surface.pixels || target->surface.bitsPerPixel != 32)
        return nullptr;
    return &target->surface;
}

// --- WinRXTransNone

WinRXTransNone::WinRXTransNone()
{
    type = kFillTypeNone;
}

void WinRXTransNone::GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const
{
    p0 = p1 = p2 = CPoint(0, 0);
}

void WinRXTransNone::Assign(const WinRXTrans&) {}

void WinRXTransNone::Render(LockedBitmap* target, bool, bool, bool)
{
    if (RasterSurface* s = ColourTarget(target))
        FillBufferSolid(s, 0);
}

// --- WinRXTransSolid

WinRXTransSolid::WinRXTransSolid()
{
    type = kFillTypeSolid;
}

void WinRXTransSolid::Serialize(CArchive& ar)
{
    // The base part comes first in the archive, so version precedes level in both directions.
    WinRXTrans::Serialize(ar);
    if (ar.IsStoring())
        ar << level;
    else
        ar >> level;
}

void WinRXTransSolid::GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const
{
    p0 = p1 = p2 = CPoint(0, 0);
}

void WinRXTransSolid::Assign(const WinRXTrans& other)
{
    // Another kind of transparency has no level to copy, so the present one stays.
    if (const auto* solid = dynamic_cast<const WinRXTransSolid*>(&other))
        level = solid->level;
}

void WinRXTransSolid::Render(LockedBitmap* target, bool, bool, bool)
{
    if (RasterSurface* s = ColourTarget(target)) {
        // The level is inverted and repeated in the three low bytes: 55 gives 200 and the word
        // 0x00C8C8C8, while 255 gives 0, the value WinRXTransNone fills with.
        const uint32_t v = uint32_t(255 - GetLevel());
        FillBufferSolid(s, v | v << 8 | v << 16);
    }
}

// --- WinRXTransBlend

WinRXTransBlend::WinRXTransBlend()
{
    type = kFillTypeBlend;
}

