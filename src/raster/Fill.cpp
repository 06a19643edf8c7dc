/*
 * Implements the base behaviour shared by fills, and the kinds without control points: none, solid
 * and a blend of two fills. The base supplies neutral defaults that each kind overrides where it
 * has something to say, and a blend passes questions and changes on to its two parts. Copying runs
 * through Clone, which creates an object of the same run-time class and then calls the virtual
 * Assign. Rendering a none or solid fill checks the target first and paints one colour over it.
 */
#include "raster/Fill.h"

#include "platform/framework/Archive.h"
#include "raster/FillArchive.h"
#include "raster/Gradients.h"
#include "raster/LockedBitmap.h"

// These entries let a kind be created from its run-time class, which Clone depends on as well as
// archive loading.
IMPLEMENT_SERIAL(WinRXFill, CObject, 0)
IMPLEMENT_SERIAL(WinRXFillNone, WinRXFill, 0)
IMPLEMENT_SERIAL(WinRXFillSolid, WinRXFill, 0)
IMPLEMENT_SERIAL(WinRXFillBlend, WinRXFill, 0)

namespace {

// Gives null for a missing target, one without pixels or one that is not 32-bit; callers then
// paint nothing and report no error. The result points into the target, so it must not outlive it.
RasterSurface* ColourSurface(LockedBitmap* target)
{
    if (!target || !target->surface.pixels || target->surface.bitsPerPixel != 32)
        return nullptr;
    return &target->surface;
}

} // namespace

// --- WinRXFill

WinRXFill::WinRXFill() = default;

void WinRXFill::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A fill loaded with another version number is brought to the current one as soon as it is
        // stored.
        version = kFillArchiveVersion;
        ar << version << tint;
    } else {
        // Taking a new mark here is what lets ReadOwnedPart tell a new object from a
        // back-reference: with the counter at 7 before the read, a new part gets 8 or more, while
        // one read earlier still holds 7 or less and is rejected.
        loadMark = fillarchive::NextLoadMark();
        ar >> version >> tint;
    }
}

// A kind that does not override this counts as using every colour; none, solid and blend narrow
// the answer.
bool WinRXFill::UsesColour(const CString&) const { return true; }
bool WinRXFill::UsesBitmap(const CRefBitmap&) const { return false; }
bool WinRXFill::IsBitmapFill() const { return false; }
void WinRXFill::RenameColour(const CString&, const CString&) {}
void WinRXFill::FitToRect(const CRect&) {}
void WinRXFill::ToThousandths(const CRect&) {}
void WinRXFill::ToAbsolute(const CRect&) {}
void WinRXFill::Transform(const Affine2D&) {}
bool WinRXFill::LoadBitmap() { return true; }
void WinRXFill::UnloadBitmap() {}
void WinRXFill::GetPoints(CPoint&, CPoint&, CPoint&) const {}
void WinRXFill::SetPoints(const CPoint&, const CPoint&, const CPoint&) {}
void WinRXFill::UnlinkColours() {}
void WinRXFill::UnlinkColour(const CString&) {}
bool WinRXFill::PrepareBitmap() { return true; }
void WinRXFill::SetTint(int newTint) { tint = newTint; }
void WinRXFill::Render(LockedBitmap*, bool, bool, bool) {}

std::unique_ptr<WinRXFill> WinRXFill::CreateBlend(const WinRXFill& other, int blendAmount) const
{
    auto blend = std::make_unique<WinRXFillBlend>();
    // The blend owns copies, so later changes to either source fill do not reach it.
    blend->SetParts(Clone(), other.Clone());
    blend->amount = blendAmount;
    return blend;
}

void WinRXFill::Assign(const WinRXFill& other)
{
    // version and loadMark are not copied: they belong to an object's own archive history, and a
    // clone keeps its defaults of 11 and 0.
    type = other.type;
    tint = other.tint;
}

bool WinRXFill::IsEqual(const WinRXFill& other) const
{
    return tint == other.tint;
}

std::unique_ptr<WinRXFill> WinRXFill::Clone() const
{
    std::unique_ptr<CObject> object(GetRuntimeClass()->CreateObject());
    auto* fill = dynamic_cast<WinRXFill*>(object.get());
    if (!fill)
        return nullptr;
    // Ownership moves only after the cast succeeded; on the null return above, the first pointer
    // still frees the object.
    object.release();
    std::unique_ptr<WinRXFill> copy(fill);
    copy->Assign(*this);
    return copy;
}

COLORREF WinRXFill::Tinted(COLORREF colour) const
{
    // The colour rule clamps each channel; within -100..100 that is the
    // plain rule, and a tint from outside that range cannot wrap a byte.
    return ApplyTint(colour, tint);
}

// --- WinRXFillNone

WinRXFillNone::WinRXFillNone()
{
    type = kFillTypeNone;
}

bool WinRXFillNone::UsesColour(const CString&) const { return false; }

void WinRXFillNone::GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const
{
    p0 = p1 = p2 = CPoint(0, 0);
}

void WinRXFillNone::Render(LockedBitmap* target, bool, bool, bool)
{
    if (RasterSurface* s = ColourSurface(target))
        FillBufferSolid(s, 0xFFFFFF);
}

void WinRXFillNone::Assign(const WinRXFill&) {}

// --- WinRXFillSolid

WinRXFillSolid::WinRXFillSolid() : colour(0, CString())
{
    type = kFillTypeSolid;
}

WinRXFillSolid::WinRXFillSolid(const CRefColour& source) : colour(source)
{
    type = kFillTypeSolid;
}

void WinRXFillSolid::Serialize(CArchive& ar)
{
    WinRXFill::Serialize(ar);
    colour.Serialize(ar);
}

bool WinRXFillSolid::UsesColour(const CString& name) const
{
    return colour.RefersTo(name);
}

void WinRXFillSolid::RenameColour(const CString& oldName, const CString& newName)
{
    colour.Rename(oldName, newName);
}

void WinRXFillSolid::GetPoints(CPoint& p0, CPoint& p1, CPoint& p2) const
{
    p0 = p1 = p2 = CPoint(0, 0);
}

void WinRXFillSolid::UnlinkColours()
{
    colour.Unlink();
}

void WinRXFillSolid::UnlinkColour(const CString& name)
{
    if (colour.RefersTo(name))
        colour.Unlink();
}

void WinRXFillSolid::Render(LockedBitmap* target, bool, bool, bool)
{
    if (RasterSurface* s = ColourSurface(target))
        FillBufferSolid(s, GetEffectiveColour());
}

void WinRXFillSolid::Assign(const WinRXFill& other)
{
    WinRXFill::Assign(other);
    if (const auto* solid = dynamic_cast<const WinRXFillSolid*>(&other))
        colour.Assign(solid->colour);
}

COLORREF WinRXFillSolid::GetEffectiveColour() const
{
    return Tinted(colour.GetColour());
}

// --- WinRXFillBlend

WinRXFillBlend::WinRXFillBlend()
{
    type = kFillTypeBlend;
}

bool WinRXFillBlend::UsesColour(const CString& name) const
{
    // A missing part uses nothing, so a blend without parts answers false.
    return (first && first->UsesColour(name)) || (second && second->UsesColour(name));
}

bool WinRXFillBlend::UsesBitmap(const CRefBitmap& refBitmap) const
{
    return (first && first->UsesBitmap(refBitmap)) || (second && second->UsesBitmap(refBitmap));
}

void WinRXFillBlend::RenameColour(const CString& oldName, const CString& newName)
{
    if (first)
        first->RenameColour(oldName, newName);
    if (second)
        second->RenameColour(oldName, newName);
}

bool WinRXFillBlend::PrepareBitmap()
{
    // Both results are computed before they are combined, so a failure in the first part does not
    // keep the second from being prepared. A missing part counts as ready.
    const bool a = !first || first->PrepareBitmap();
    const bool b = !second || second->PrepareBitmap();
    return a && b;
}

void WinRXFillBlend::SetTint(int newTint)
{
    // The tint goes to the parts alone; the blend's own tint field is not changed here.
    if (first)
        first->SetTint(newTint);
    if (second)
        second->SetTint(newTint);
}

