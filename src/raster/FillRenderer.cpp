/*
 * Renders a fill into a 32-bit buffer and a transparency into an 8-bit one. Each buffer's
 * constructor makes its surface and hands it to a switch on the object's type code, which checks
 * the class, maps the control points through the matrix and calls the matching rasteriser. Blends
 * call back into the same switch for their two parts, using the target surface as the workspace,
 * and then mix the two copies. Types that draw nothing leave the surface as they found it, so it
 * has to be zero before a part is rendered.
 */
#include "raster/FillRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/FillBitmap.h"
#include "raster/FillFractal.h"
#include "raster/FillGradient.h"
#include "raster/Gradients.h"
#include "raster/LevelGradients.h"
#include "raster/LockedBitmap.h"
#include "raster/MaskKernels.h"
#include "raster/Plasma.h"
#include "raster/TransBitmap.h"
#include "raster/TransGradient.h"
#include "raster/Textures.h"

using fillpoints::Mapped;

namespace {

// A surface freed when it goes out of scope.
struct ScopedSurface {
    RasterSurface s{};
    ScopedSurface() = default;
    ~ScopedSurface() { FreeSurface(&s); }
    // Copying is barred because two owners would free the same pixels.
    ScopedSurface(const ScopedSurface&) = delete;
    ScopedSurface& operator=(const ScopedSurface&) = delete;
};

void ClearSurface(RasterSurface* s)
{
    // The size covers the full stride, row padding included, and is multiplied as size_t so that
    // large surfaces do not overflow an int.
    if (s->pixels)
        std::memset(s->pixels, 0, size_t(GetSurfaceStride(s)) * size_t(s->height));
}

// The blend's mixing level: amount percent of 255, amount cut to 0..100.
int32_t BlendLevel(int32_t amount)
{
    // The division truncates: 50 gives 127, 100 gives 255, and -5 counts as 0.
    return std::clamp(amount, 0, 100) * 255 / 100;
}

// The tinted stop colours and positions of a gradient fill.
struct FillStops {
    // Both vectors get their full length in the constructor before the getters write through the
    // raw pointers.
    std::vector<uint32_t> colours;
    std::vector<int32_t> positions;
    explicit FillStops(const WinRXFillGradient& g)
        : colours(size_t(g.GetStopCount())), positions(size_t(g.GetStopCount()))
    {
        g.GetColours(colours.data());
        g.GetPositions(positions.data());
    }
    // The view borrows the vectors' storage. A temporary FillStops inside a call's arguments lives
    // until that call has returned, but a view kept longer would dangle.
    GradientStops View() const { return GradientStops{colours.data(), positions.data(), int32_t(colours.size())}; }
};

template <class T>
const T* As(const CObject* object)
{
    // Gives null when the object's class does not fit its type code. The callers then draw nothing
    // instead of reading fields the object does not have.
    return dynamic_cast<const T*>(object);
}

// Declared ahead because RenderFillBlend and RenderFill call each other.
void RenderFill(RasterSurface* s, const WinRXFill* fill, const Affine2D& m);

void RenderFillBlend(RasterSurface* s, const WinRXFillBlend& blend, const Affine2D& m)
{
    // Each part is rendered alone into the cleared buffer; a missing part
    // stays clear, as the none fill leaves it.
    ScopedSurface first, second, level;
    // The level plane is made first, so that a failure here returns before s has been touched. A
    // failed copy further down leaves the part just rendered in s.
    if (!CreateSurface(&level.s, 8, 1, s->width, s->height) || !level.s.pixels)
        return;
    ClearSurface(s);
    RenderFill(s, blend.first, m);
    if (!CopySurface(&first.s, s))
        return;
    // Cleared again because s still holds the first part, which would show through wherever the
    // second part writes nothing.
    ClearSurface(s);
    RenderFill(s, blend.second, m);
    if (!CopySurface(&second.s, s))
        return;
    // The plane holds one level throughout, so the mix is uniform: an amount of 50 fills it with
    // 127.
    FillPlane8(&level.s, BlendLevel(blend.amount));
    MixThroughMask32(s, &first.s, &second.s, &level.s);
}

void RenderFill(RasterSurface* s, const WinRXFill* fill, const Affine2D& m)
{
    if (!fill)
        return;
    switch (fill->type) {
    case kFillTypeSolid:
        if (const auto* f = As<WinRXFillSolid>(fill))
            FillBufferSolid(s, f->GetEffectiveColour());
        break;
    case kFillTypeLinear:
        if (const auto* f = As<WinRXFillLinear>(fill))
            RasterizeLinear(s, Mapped(m, f->points[0]), Mapped(m, f->points[1]), FillStops(*f).View());
        break;
    case kFillTypeRadial:
        if (const auto* f = As<WinRXFillRadial>(fill))
            RasterizeRadial(s, Mapped(m, f->points[0]), Mapped(m, f->points[1]), FillStops(*f).View());
        break;
    case kFillTypeEllipse:
        if (const auto* f = As<WinRXFillEllipse>(fill))
            RasterizeEllipse(s, Mapped(m, f->points[0]), Mapped(m, f->points[1]), Mapped(m, f->points[2]),
                             FillStops(*f).View());
        break;
    case kFillTypeConical:
        if (const auto* f = As<WinRXFillConical>(fill))
            RasterizeConical(s, Mapped(m, f->points[0]), Mapped(m, f->points[1]), FillStops(*f).View());
        break;
    case kFillTypeBitmap:
        if (const auto* f = As<WinRXFillBitmap>(fill)) {
            const LockedBitmap* texture = f->GetBitmap();
            if (!texture || !texture->surface.pixels)
                break;  // no image: nothing to sample
            SampleTexture(s, &texture->surface, Mapped(m, f->points[0]), Mapped(m, f->points[1]),
                          Mapped(m, f->points[2]), f->smooth);
            // Recolouring takes precedence: a colourised bitmap ignores its tint. Both steps work
            // on the sampled pixels, so they must follow SampleTexture.
            if (f->colourise)
                RecolourThroughRamp(s, FillStops(*f).View());
            else if (f->tint != 0)
                AdjustBrightness(s, f->tint);
        }
        break;
    case kFillTypeFractal:
        if (const auto* f = As<WinRXFillFractal>(fill))
            RasterizeFractal(s, f->seed, f->roughness, Mapped(m, f->points[0]), Mapped(m, f->points[1]),
                             Mapped(m, f->points[2]), FillStops(*f).View(), f->smooth, f->tileSize);
        break;
    case kFillTypeSquare:
        if (const auto* f = As<WinRXFillSquare>(fill))
            RasterizeSquare(s, Mapped(m, f->points[0]), Mapped(m, f->points[1]), Mapped(m, f->points[2]),
                            FillStops(*f).View());
        break;
    case kFillTypeFourColour:
        if (const auto* f = As<WinRXFillFourColour>(fill)) {
            // Origin P0, first axis to P3, other axis to P1.
            const FillStops stops(*f);
            RasterizeFourColour(s, Mapped(m, f->points[0]), Mapped(m, f->points[3]), Mapped(m, f->points[1]),
                                stops.colours.data(), int32_t(stops.colours.size()), f->mode);
        }
        break;
    case kFillTypeThreeColour:
        if (const auto* f = As<WinRXFillThreeColour>(fill)) {
            const FillStops stops(*f);
            RasterizeThreeColour(s, Mapped(m, f->points[0]), Mapped(m, f->points[1]), Mapped(m, f->points[2]),
                                 stops.colours.data(), int32_t(stops.colours.size()), f->mode);
        }
        break;
    case kFillTypeBlend:
        if (const auto* f = As<WinRXFillBlend>(fill))
            RenderFillBlend(s, *f, m);
        break;
    default:  // none, and codes outside the family: the buffer stays as it is
        break;
    }
}

void RenderTrans(RasterSurface* s, const WinRXTrans* trans, const Affine2D& m);

// Works like RenderFillBlend on 8-bit levels. A missing part differs, though: RenderTrans fills it
// with 255, whereas a missing fill part stays zero.
void RenderTransBlend(RasterSurface* s, const WinRXTransBlend& blend, const Affine2D& m)
{
    ScopedSurface first, second, level;
    if (!CreateSurface(&level.s, 8, 1, s->width, s->height) || !level.s.pixels)
        return;
    ClearSurface(s);
    RenderTrans(s, blend.first, m);
    if (!CopySurface(&first.s, s))
        return;
    // The first part's levels are still in s, and a part with an unknown type code or a missing
    // image would otherwise leave them there for the second copy.
    ClearSurface(s);
    RenderTrans(s, blend.second, m);
    if (!CopySurface(&second.s, s))
        return;
    FillPlane8(&level.s, BlendLevel(blend.amount));
    MixThroughMask8(s, &first.s, &second.s, &level.s);
}

void RenderTrans(RasterSurface* s, const WinRXTrans* trans, const Affine2D& m)
{
    // A missing transparency (a blend's absent part) counts as none.
    if (!trans) {
        FillPlane8(s, 255);
        return;
    }
    const auto* g = As<WinRXTransGradient>(trans);
    // The levels are cut to 0..255. An object whose class does not derive from WinRXTransGradient
    // gets 0 for both.
    const int32_t l0 = g ? g->startLevel & 0xFF : 0;
    const int32_t l1 = g ? g->endLevel & 0xFF : 0;
    switch (trans->type) {
    case kFillTypeNone:
        FillPlane8(s, 255);
        break;
    case kFillTypeSolid:
        if (const auto* t = As<WinRXTransSolid>(trans))
            FillPlane8(s, t->GetLevel());
        break;
    case kFillTypeLinear:
        if (const auto* t = As<WinRXTransLinear>(trans))
            RasterizeLinear8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), l0, l1);
        break;
    case kFillTypeRadial:
        if (const auto* t = As<WinRXTransRadial>(trans))
            RasterizeRadial8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), l0, l1);
        break;
    case kFillTypeConical:
        if (const auto* t = As<WinRXTransConical>(trans))
            RasterizeConical8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), l0, l1);
        break;
    case kFillTypeEllipse:
        if (const auto* t = As<WinRXTransEllipse>(trans))
            RasterizeEllipse8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), Mapped(m, t->points[2]), l0, l1);
        break;
    case kFillTypeSquare:
        if (const auto* t = As<WinRXTransSquare>(trans))
            RasterizeSquare8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), Mapped(m, t->points[2]), l0, l1);
        break;
    case kFillTypeBitmap:
        if (const auto* t = As<WinRXTransBitmap>(trans)) {
            const LockedBitmap* texture = t->GetBitmap();
            if (!texture || !texture->surface.pixels)
                break;  // no image: nothing to sample
            // The flag is set on the caller's surface before rasterising and is not put back, so
            // the buffer keeps the image's row order after this call.
            s->bottomUp = texture->surface.bottomUp;
            RasterizeBitmap8(s, &texture->surface, Mapped(m, t->points[0]), Mapped(m, t->points[1]),
                             Mapped(m, t->points[2]), l0, l1, t->smooth);
        }
        break;
    case kFillTypeFractal:
        if (const auto* t = As<WinRXTransFractal>(trans))
            RasterizeFractal8(s, t->seed, t->roughness, Mapped(m, t->points[0]), Mapped(m, t->points[1]),
                              Mapped(m, t->points[2]), l0, l1, t->smooth, t->tileSize);
        break;
    case kFillTypeFourColour:
        if (const auto* t = As<WinRXTransFourColour>(trans)) {
            uint8_t levels[4];
            // GetLevels fills the array through references, one element each, and the rasteriser
            // receives the levels in that same order.
            t->GetLevels(levels[0], levels[1], levels[2], levels[3]);
            // The axes go in as P0, P1, P2 here, while the four-colour fill passes P0, P3, P1.
            RasterizeFourLevel8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), Mapped(m, t->points[2]), levels);
        }
        break;
    case kFillTypeThreeColour:
        if (const auto* t = As<WinRXTransThreeColour>(trans)) {
            uint8_t levels[3];
            t->GetLevels(levels[0], levels[1], levels[2]);
            RasterizeThreeLevel8(s, Mapped(m, t->points[0]), Mapped(m, t->points[1]), Mapped(m, t->points[2]),
                                 levels);
        }
        break;
    case kFillTypeBlend:
        if (const auto* t = As<WinRXTransBlend>(trans))
            RenderTransBlend(s, *t, m);
        break;
    default:  // codes outside the family: fully transparent
        break;
    }
}

bool MakeBuffer(RasterSurface* s, int bitsPerPixel, int channelOrder, int width, int height)
{
    // The sizes are tested first, so an empty area never reaches CreateSurface. The pixels are not
    // cleared here: the zeroed start that the callers count on has to come from CreateSurface.
    if (width <= 0 || height <= 0 || !CreateSurface(s, bitsPerPixel, channelOrder, width, height) || !s->pixels) {
        // After a failure the surface is reset to its empty state, which gives callers the null
        // pixels they test for and leaves the destructor no stale pointer.
        FreeSurface(s);
        *s = RasterSurface{};
        return false;
    }
    return true;
}

} // namespace

// When the surface cannot be made the fill is not rendered and pixels stays null, so users of the
// buffer must test it.
FillBuffer::FillBuffer(const WinRXFill* fill, int width, int height, const Affine2D& matrix, int channelOrder)
{
    if (MakeBuffer(&surface, 32, channelOrder, width, height))
        RenderFill(&surface, fill, matrix);
}

FillBuffer::~FillBuffer()
{
    FreeSurface(&surface);
}

// The null test belongs here and cannot be left to RenderTrans, which treats a null transparency
// as a blend's missing part and would fill the buffer with 255.
TransBuffer::TransBuffer(const WinRXTrans* trans, int width, int height, const Affine2D& matrix)
{
    // No transparency at all draws nothing: the buffer stays zero.
    if (MakeBuffer(&surface, 8, 1, width, height) && trans)
        RenderTrans(&surface, trans, matrix);
}

TransBuffer::~TransBuffer()
{
    FreeSurface(&surface);
}
