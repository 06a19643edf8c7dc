#include "effects/core/ImageDistortFilter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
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
    TrigTables() : sine(ImageDistortFilter::kTableSize), cosine(ImageDistortFilter::kTableSize)
    {
        for (int i = 0; i < ImageDistortFilter::kTableSize; ++i) {
            const float angle = float(i) * kMilliDegreesToRadians;
            sine[size_t(i)] = std::sin(angle);
            cosine[size_t(i)] = std::cos(angle);
        }
    }
    std::vector<float> sine;
    std::vector<float> cosine;
};

// Built on first use and kept for the process's life. Every grid point
// looks here, on every thread: a local static costs one load once built.
const TrigTables& Tables()
{
    static const TrigTables tables;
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
    // A source without bilinear neighbours maps nothing: the picture stays.
    if (!dest.CanMapQuadsFrom(bitmap))
        return;
    Setup();

    const int s = std::max(m_nGridStep, 1);
    const int quadRows = int((int64_t(bottom) - top + s - 1) / s);
    const int quadCols = int((int64_t(right) - left + s - 1) / s);
    // Cells of one pixel read only their own grid point; larger ones also
    // the next row's and the next column's.
    const size_t points = size_t(quadCols) + (s > 1 ? 1 : 0);
    // Rows of cells go to the cores in bands, each taken by the next free
    // thread: the cells near a twirl's centre cost more than those at its
    // corners, and a loaded machine gives some threads less time. A band
    // maps its own grid rows (the one it shares with the next band twice,
    // to the same values) and keeps only two of them, so no grid of the
    // whole picture is ever held. Small pictures (the previews) stay on
    // this thread, where starting the others costs more.
    const bool split = int64_t(bottom - top) * int64_t(right - left) >= (int64_t(1) << 18);
    const int bandRows = std::max(1, (s == 1 ? 16 : 32) / s);
    const int bands = (quadRows + bandRows - 1) / bandRows;
    std::atomic<int> rowsDone{0};
    bool copyBack = false;
    auto fixed = [](float v) { return int32_t(v * 65536.0f); };

    ShowProgress(bottom - top);
#pragma omp parallel if (split)
    {
        std::vector<int32_t> rows(points * 4);
        int32_t* upperX = rows.data();
        int32_t* upperY = upperX + points;
        int32_t* lowerX = upperY + points;
        int32_t* lowerY = lowerX + points;
        // Grid row r: the points (min(left + c s, right), min(top + r s,
        // bottom)) through the warp, in 16.16.
        auto mapGridRow = [&](int r, int32_t* xs, int32_t* ys) {
            const float py = float(std::min<int64_t>(int64_t(top) + int64_t(r) * s, bottom));
            for (size_t c = 0; c < points; ++c) {
                const float px = float(std::min<int64_t>(int64_t(left) + int64_t(c) * s, right));
                float mx = px;
                float my = py;
                MapPoint(mx, my);
                // A mapping the fixed-point sampler cannot hold leaves the
                // point where it was.
                if (!UsableMapping(mx, my)) {
                    mx = px;
                    my = py;
                }
                xs[c] = fixed(mx);
                ys[c] = fixed(my);
            }
        };
        // The thread that opened the operation reports how many rows are
        // done and lets the user stop.
        const bool reporter = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1)
        for (int band = 0; band < bands; ++band) {
            // A stopped run skips its remaining bands; the caller drops them.
            if (OperationCancelPoint())
                continue;
            const int first = band * bandRows;
            const int last = std::min(quadRows, first + bandRows);
            if (s > 1)
                mapGridRow(first, upperX, upperY);
            for (int r = first; r < last; ++r) {
                const int y = top + r * s;
                if (s == 1)
                    mapGridRow(r, upperX, upperY);
                else
                    mapGridRow(r + 1, lowerX, lowerY);
                dest.MapQuadRow(left, right, y, std::min(bottom, y + s), s, bitmap, upperX, upperY, lowerX, lowerY);
                if (s > 1) {
                    std::swap(upperX, lowerX);
                    std::swap(upperY, lowerY);
                }
            }
            const int bandPixelRows = std::min(bottom, top + last * s) - (top + first * s);
            const int done = rowsDone.fetch_add(bandPixelRows, std::memory_order_relaxed) + bandPixelRows;
            if (reporter)
                SetProgress(done);
        }
#pragma omp master
        {
            EndProgress();
            copyBack = !IsOperationCancelled();
        }
#pragma omp barrier
        if (copyBack) {
            const size_t rowBytes = size_t(right - left) * 4;
            const ptrdiff_t toStride = GetSurfaceStride(&bitmap->surface);
            const ptrdiff_t fromStride = GetSurfaceStride(&dest.surface);
#pragma omp for schedule(dynamic, 32)
            for (int y = top; y < bottom; ++y)
                std::memcpy(bitmap->pixels + y * toStride + ptrdiff_t(left) * 4,
                            dest.pixels + y * fromStride + ptrdiff_t(left) * 4, rowBytes);
        }
    }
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
