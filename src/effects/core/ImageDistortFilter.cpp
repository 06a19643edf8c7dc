#include "effects/core/ImageDistortFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <omp.h>

#include "platform/framework/OperationCancel.h"
#include "platform/gdi/DC.h"
#include "raster/LockedLTB.h"

IMPLEMENT_DYNAMIC(ImageDistortFilter, ImageFilter)

namespace {

// Thousandths of a degree to radians, as the tables are indexed.
constexpr float kMilliDegreesToRadians = 1.745328e-05f;

struct TrigTables {
    std::vector<float> sine;
    std::vector<float> cosine;
};

// Built on first use and kept for the process's life.
TrigTables& Tables()
{
    static TrigTables tables;
    static std::once_flag built;
    std::call_once(built, [] {
        tables.sine.resize(ImageDistortFilter::kTableSize);
        tables.cosine.resize(ImageDistortFilter::kTableSize);
        for (int i = 0; i < ImageDistortFilter::kTableSize; ++i) {
            const float angle = float(i) * kMilliDegreesToRadians;
            tables.sine[size_t(i)] = std::sin(angle);
            tables.cosine[size_t(i)] = std::cos(angle);
        }
    });
    return tables;
}

size_t ReducedIndex(int64_t index)
{
    int64_t r = index % ImageDistortFilter::kTableSize;
    if (r < 0)
        r += ImageDistortFilter::kTableSize;
    return size_t(r);
}

// Largest source coordinate that 16.16 fixed point can hold.
constexpr float kMaxMappedCoordinate = 32767.0f;

bool UsableMapping(float x, float y)
{
    return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= kMaxMappedCoordinate &&
           std::fabs(y) <= kMaxMappedCoordinate;
}

float SaneZoom(float zoom) { return (std::isfinite(zoom) && zoom > 0.0f) ? zoom : 1.0f; }

}  // namespace

ImageDistortFilter::ImageDistortFilter() { BuildTables(); }
ImageDistortFilter::~ImageDistortFilter() = default;

void ImageDistortFilter::BuildTables() { Tables(); }

float ImageDistortFilter::SinMilliDegrees(int64_t index) { return Tables().sine[ReducedIndex(index)]; }

float ImageDistortFilter::CosMilliDegrees(int64_t index) { return Tables().cosine[ReducedIndex(index)]; }

int64_t ImageDistortFilter::MilliDegreesIndex(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // Reduced in degrees first, so that any finite angle converts safely.
    const double reduced = std::fmod(degrees, 360.0);
    return int64_t(reduced * 1000.0);
}

void ImageDistortFilter::SetCentre(int x, int y)
{
    m_nCentreX = x;
    m_nCentreY = y;
    m_bCentreUnset = false;
}

void ImageDistortFilter::Setup() {}

void ImageDistortFilter::MapPoint(float&, float&) {}

void ImageDistortFilter::Process(int left, int top, int right, int bottom, LockedBitmap* bitmap)
{
    if (!bitmap || !bitmap->pixels)
        return;
    const int width = bitmap->GetWidth();
    const int height = bitmap->GetHeight();
    if (m_bCentreUnset)
        SetCentre(width / 2, height / 2);
    // The mesh is texture-mapped in colour: an 8-bit mask is left alone.
    if (bitmap->surface.bitsPerPixel != 32)
        return;
    CRect rect(left, top, right, bottom);
    if (!rect.IntersectRect(rect, CRect(0, 0, width, height)))
        return;
    left = rect.left;
    top = rect.top;
    right = rect.right;
    bottom = rect.bottom;

    // The quads tile the rectangle and each writes every pixel of its own,
    // so the mapped picture needs nothing copied in; only the rectangle
    // goes back.
    if (!m_pScratch || m_pScratch->GetWidth() != width || m_pScratch->GetHeight() != height ||
        !m_pScratch->pixels) {
        m_pScratch.reset();
        auto scratch = std::make_unique<LockedLTB>(1, 2);
        if (!scratch->Create(width, height, 32, false) || !scratch->pixels)
            return;
        m_pScratch = std::move(scratch);
    }
    LockedLTB& dest = *m_pScratch;
    Setup();
    dest.PrepareQuadMapping();

    const int s = std::max(m_nGridStep, 1);
    const int rows = (bottom - top) / s + 3;
    const int cols = (right - left) / s + 3;
    const size_t points = size_t(rows) * size_t(cols);
    if (m_gridX.size() < points) {
        m_gridX.resize(points);
        m_gridY.resize(points);
    }
    float* const gx = m_gridX.data();
    float* const gy = m_gridY.data();
    // Mapping a point changes nothing in the filter, so the grid's rows go to
    // the cores too.
    const bool split = int64_t(bottom - top) * int64_t(right - left) >= (int64_t(1) << 18);
#pragma omp parallel for if (split) schedule(static)
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const float px = float(std::min<int64_t>(int64_t(left) + int64_t(c) * s, right));
            const float py = float(std::min<int64_t>(int64_t(top) + int64_t(r) * s, bottom));
            float mx = px;
            float my = py;
            MapPoint(mx, my);
            // A mapping the fixed-point sampler cannot hold leaves the point
            // where it was.
            if (!UsableMapping(mx, my)) {
                mx = px;
                my = py;
            }
            gx[size_t(r) * size_t(cols) + size_t(c)] = mx;
            gy[size_t(r) * size_t(cols) + size_t(c)] = my;
        }
    }

    ShowProgress(bottom - top);
    auto fixed = [](float v) { return int32_t(v * 65536.0f); };
    // Rows of quads write rows of their own, so they go to the cores in
    // chunks dealt out in turn; this thread reports the rows it has reached,
    // the same values whatever the timing. A chunk spans at least 64 pixel
    // rows: the mapping keeps an edge record per row, eight to a cache
    // line, and threads writing records of the same line slow each other
    // down. Small pictures (the previews) stay on this thread, where
    // starting the others costs more.
    const int quadRows = (bottom - top + s - 1) / s;
    const int chunk = (64 + s - 1) / s;
#pragma omp parallel if (split)
    {
        const bool reporter = omp_get_thread_num() == 0;
#pragma omp for schedule(static, chunk)
        for (int r = 0; r < quadRows; ++r) {
            // A stopped run skips its remaining rows; the caller drops them.
            if (OperationCancelPoint())
                continue;
            const int y = top + r * s;
            for (int x = left, c = 0; x < right; x += s, ++c) {
                const size_t tl = size_t(r) * size_t(cols) + size_t(c);
                const size_t bl = tl + size_t(cols);
                const size_t tr = tl + 1;
                const size_t br = bl + 1;
                dest.MapQuad(CRect(x, y, std::min(right, x + s), std::min(bottom, y + s)), bitmap, fixed(gx[tl]),
                             fixed(gy[tl]), fixed(gx[bl]), fixed(gy[bl]), fixed(gx[tr]), fixed(gy[tr]),
                             fixed(gx[br]), fixed(gy[br]));
            }
            if (reporter)
                SetProgress(y - top);
        }
    }
    EndProgress();
    if (IsOperationCancelled())
        return;
    const size_t rowBytes = size_t(right - left) * 4;
    const ptrdiff_t toStride = GetSurfaceStride(&bitmap->surface);
    const ptrdiff_t fromStride = GetSurfaceStride(&dest.surface);
#pragma omp parallel for if (split) schedule(static)
    for (int y = top; y < bottom; ++y)
        std::memcpy(bitmap->pixels + y * toStride + ptrdiff_t(left) * 4, dest.pixels + y * fromStride + ptrdiff_t(left) * 4,
                    rowBytes);
}

void ImageDistortFilter::DrawOverlay(CDC* dc, int originX, int originY, float zoom)
{
    if (!dc)
        return;
    // The 32 x 32 centre marker: a ring with a cross through it.
    const int x = int(zoom * float(m_nCentreX)) + originX - 16;
    const int y = int(zoom * float(m_nCentreY)) + originY - 16;
    dc->Ellipse(x + 8, y + 8, x + 24, y + 24);
    dc->MoveTo(x + 16, y + 2);
    dc->LineTo(x + 16, y + 30);
    dc->MoveTo(x + 2, y + 16);
    dc->LineTo(x + 30, y + 16);
}

int ImageDistortFilter::OnPreviewMouseDown(CImagePreviewWnd* window, int x, int y, int originX, int originY,
                                           float zoom)
{
    const int cx = int(float(m_nCentreX) * zoom);
    const int cy = int(float(m_nCentreY) * zoom);
    const CRect handle(cx - 10, cy - 10, cx + 10, cy + 10);
    if (!handle.PtInRect(CPoint(x - originX, y - originY)))
        return 0;
    if (!m_bDragging) {
        m_bDragging = true;
        if (m_pOwner) {
            m_pOwner->CapturePreviewMouse(window);
            m_pOwner->RedrawPreview();
        }
    }
    return 1;
}

int ImageDistortFilter::OnPreviewMouseMove(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    if (!m_bDragging)
        return 0;
    zoom = SaneZoom(zoom);
    SetCentre(int(float(x - originX) / zoom), int(float(y - originY) / zoom));
    if (m_pOwner)
        m_pOwner->RedrawPreview();
    return 1;
}

int ImageDistortFilter::OnPreviewMouseUp(CImagePreviewWnd*, int x, int y, int originX, int originY, float zoom)
{
    if (!m_bDragging)
        return 0;
    zoom = SaneZoom(zoom);
    if (m_pOwner)
        m_pOwner->ReleasePreviewMouse();
    SetCentre(int(float(x - originX) / zoom), int(float(y - originY) / zoom));
    m_bDragging = false;
    if (m_pOwner)
        m_pOwner->RequestPreview();
    return 1;
}

void ImageDistortFilter::CopyDistortFieldsTo(ImageDistortFilter& other) const
{
    CopyTargetTo(other);
    other.m_strName = m_strName;
    other.m_bLive = m_bLive;
    other.m_nHelpContext = m_nHelpContext;
    other.m_bCentreUnset = m_bCentreUnset;
    other.m_nCentreX = m_nCentreX;
    other.m_nCentreY = m_nCentreY;
    other.m_nGridStep = m_nGridStep;
    other.m_fAngle = m_fAngle;
    other.m_fIntensity = m_fIntensity;
    other.m_fThird = m_fThird;
    other.m_fCentreX = m_fCentreX;
    other.m_fCentreY = m_fCentreY;
    other.m_fRadius = m_fRadius;
    other.m_fDegToRad = m_fDegToRad;
    other.m_fScaleX = m_fScaleX;
    other.m_fScaleY = m_fScaleY;
}
