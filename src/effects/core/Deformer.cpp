/*
 * Maps points, outlines and bitmaps through a 3x3 projective matrix, built from a rectangle and
 * its target quad or set directly. Points are row vectors, so in a product the leftmost matrix
 * acts first. The adjugate is kept as the inverse, with which bitmaps are drawn from destination
 * back to source. Queued jobs carry their own copy of both matrices. Run passes over them twice,
 * first to add up the work for the progress display and then to do it, and the progress callback
 * can stop the second pass.
 */
#include "effects/core/Deformer.h"

#include "effects/core/ReSampler.h"
#include "platform/common/TCFF.h"
#include "platform/framework/Archive.h"
#include "raster/RasterSurface.h"
#include "tamsk2d/T2DOutline.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

IMPLEMENT_SERIAL(CDeformer, CObject, VERSIONABLE_SCHEMA | CDeformer::nSchema)

namespace {

constexpr double kIdentityTolerance = 1e-6;

// Wait cursor for the length of a run, when a GUI application is running.
class CWaitCursorScope {
public:
    // The cast gives null both without an application object and with a plain QCoreApplication,
    // where cursors cannot be used.
    CWaitCursorScope() : m_bActive(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_bActive)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    // Override cursors form a stack, so each one set must be restored exactly once; the flag
    // remembers whether one was set, and copying is barred for the same reason.
    ~CWaitCursorScope()
    {
        if (m_bActive)
            QGuiApplication::restoreOverrideCursor();
    }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    bool m_bActive;
};

// Nearest integer, ties to even, held within the int range (NaN gives 0).
int RoundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    // The limits are tested as doubles before the cast, since converting an out-of-range double to
    // int is undefined. 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(v);
    if (r <= double(INT_MIN))
        return INT_MIN;
    if (r >= double(INT_MAX))
        return INT_MAX;
    return int(r);
}

bool AllFinite(const CMatrix& m)
{
    const double* d = m.GetData();
    if (!d)
        return false;
    for (int i = 0; i < m.GetColumns() * m.GetRows(); ++i)
        if (!std::isfinite(d[i]))
            return false;
    return true;
}

bool Is3x3(const CMatrix& m)
{
    return m.GetColumns() == 3 && m.GetRows() == 3;
}

// Written byte by byte, so the order in memory does not depend on the machine: 0xFF102030 is
// stored as 0x30, 0x20, 0x10, 0xFF.
void StorePixel(uint8_t* p, int bytesPerPixel, DWORD value)
{
    if (bytesPerPixel == 1) {
        *p = BYTE(value);
        return;
    }
    // Resampled words are 0xAARRGGBB; pixels are bytes B, G, R, A.
    p[0] = BYTE(value);
    p[1] = BYTE(value >> 8);
    p[2] = BYTE(value >> 16);
    p[3] = BYTE(value >> 24);
}

} // namespace

CDeformerInfo::~CDeformerInfo() = default;

// A new deformer maps every point to itself.
CDeformer::CDeformer()
{
    m_forward.SetIdentity();
    m_inverse.SetIdentity();
}

// Copies the transform only; queued jobs stay with the original.
CDeformer::CDeformer(const CDeformer& other) : CObject(other), m_forward(other.m_forward), m_inverse(other.m_inverse)
{
}

CDeformer& CDeformer::operator=(const CDeformer& other)
{
    // Without this test, assigning an object to itself would drop its jobs.
    if (this == &other)
        return *this;
    ClearJobs();
    m_forward.Assign(other.m_forward);
    m_inverse.Assign(other.m_inverse);
    return *this;
}

CDeformer::~CDeformer()
{
    ClearJobs();
}

// The quad holds four x values, then four y values. The rectangle's top left pixel goes to P3, top
// right to P2, bottom right to P1 and bottom left to P0. On false the former matrices stay in
// force.
bool CDeformer::SetQuad(const RECT& rect, const double quad[8])
{
    // The scale below divides by width - 1 and height - 1, so one pixel is too few. The wide type
    // keeps the subtraction from overflowing.
    if (LONGLONG(rect.right) - rect.left < 2 || LONGLONG(rect.bottom) - rect.top < 2)
        return false;
    for (int i = 0; i < 8; ++i)
        if (!std::isfinite(quad[i]))
            return false;
    const double x0 = quad[0], x1 = quad[1], x2 = quad[2], x3 = quad[3];
    const double y0 = quad[4], y1 = quad[5], y2 = quad[6], y3 = quad[7];

    // Unit square onto the quad: (0, 0) -> P3, (1, 0) -> P2, (1, 1) -> P1,
    // (0, 1) -> P0.
    CMatrix3x3 unit;
    const double sx = x1 + x3 - x2 - x0;
    const double sy = y1 + y3 - y2 - y0;
    // Both are zero when P1 + P3 equals P0 + P2, that is for a parallelogram, and then no
    // perspective is needed. P0 (0, 0), P1 (10, 0), P2 (10, 10), P3 (0, 10) gives rows (10, 0, 0),
    // (0, -10, 0), (0, 10, 1).
    if (sx == 0.0 && sy == 0.0) {
        const double m[9] = {x2 - x3, y2 - y3, 0.0, x1 - x2, y1 - y2, 0.0, x3, y3, 1.0};
        std::copy(m, m + 9, unit.GetData());
    } else {
        const double d = (x2 - x1) * (y0 - y1) - (y2 - y1) * (x0 - x1);
        // Zero when P0, P1 and P2 lie on one line; g and h could not be solved.
        if (d == 0.0)
            return false;
        // With P0 (0, 2), P1 (2, 2), P2 (4, 0), P3 (0, 0): sx is -2, sy 0 and d -4, so g is 0 and
        // h is 1. Corner (1, 1) then gives (4, 4) with W 2, which is P1.
        const double g = (sx * (y0 - y1) - (x0 - x1) * sy) / d;
        const double h = ((x2 - x1) * sy - sx * (y2 - y1)) / d;
        const double m[9] = {x2 * g + x2 - x3, y2 * g + y2 - y3, g, x0 * h + x0 - x3, y0 * h + y0 - y3, h,
                             x3, y3, 1.0};
        std::copy(m, m + 9, unit.GetData());
    }

    CMatrix3x3 forward;
    // The last pixel, not the edge after it, lands on the corner: for a width of 100, x = 99
    // becomes 1. The products build shift, scale, unit in that order; the result is also an
    // operand, which CMatrix::Multiply has to allow.
    forward.SetScale(1.0 / (double(rect.right) - rect.left - 1), 1.0 / (double(rect.bottom) - rect.top - 1));
    CMatrix::Multiply(forward, forward, unit);
    CMatrix3x3 shift;
    shift.SetTranslation(-double(rect.left), -double(rect.top));
    CMatrix::Multiply(forward, shift, forward);
    // A quad whose corners fall on one line gives a matrix that maps the
    // whole rectangle onto it: nothing can be drawn through its inverse.
    if (!AllFinite(forward) || forward.Determinant() == 0.0)
        return false;
    SetForwardMatrix(forward);
    return true;
}

// Ignores a matrix of another size. The adjugate is the inverse times the determinant, a factor
// that cancels in the division by W: for a scale by 2 it is diag(2, 2, 4), and (10, 10) gives (20,
// 20) with W 4, which is (5, 5). It also exists for a singular matrix, so IsUsable has to be asked
// before drawing.
void CDeformer::SetForwardMatrix(const CMatrix& matrix)
{
    if (!Is3x3(matrix))
        return;
    m_forward.Assign(matrix);
    m_forward.Adjugate(m_inverse);
}

bool CDeformer::IsUsable() const
{
    return Is3x3(m_forward) && Is3x3(m_inverse) && AllFinite(m_forward) && AllFinite(m_inverse) &&
           m_forward.Determinant() != 0.0;
}

void CDeformer::MapPointD(double& x, double& y) const
{
    const double* m = m_forward.GetData();
    if (!m || !Is3x3(m_forward))
        return;
    // Elements 6 and 7 hold the shift, 2 and 5 the perspective; for an affine matrix W is
    // constant.
    const double X = x * m[0] + y * m[3] + m[6];
    const double Y = x * m[1] + y * m[4] + m[7];
    const double W = x * m[2] + y * m[5] + m[8];
    // Only the direction is left; MapPoint turns the infinities into INT_MIN or INT_MAX.
    if (W == 0.0) {
        // A point on the line that goes to infinity.
        x = X < 0 ? -HUGE_VAL : X > 0 ? HUGE_VAL : 0.0;
        y = Y < 0 ? -HUGE_VAL : Y > 0 ? HUGE_VAL : 0.0;
        return;
    }
    x = X / W;
    y = Y / W;
}

CPoint CDeformer::MapPoint(int x, int y) const
{
    double dx = x;
    double dy = y;
    MapPointD(dx, dy);
    return CPoint(RoundToInt(dx), RoundToInt(dy));
}

CRect CDeformer::MapRectBounds(const RECT& rect) const
{
    // Right and bottom are exclusive, so the last pixels are mapped and 1 is added again at the
    // end: under identity, 0 to 10 maps corners 0 and 9 and returns 0 to 10. Four corners are
    // enough as long as W keeps one sign over the rectangle.
    const CPoint corners[4] = {MapPoint(rect.left, rect.top), MapPoint(rect.right - 1, rect.top),
                               MapPoint(rect.left, rect.bottom - 1), MapPoint(rect.right - 1, rect.bottom - 1)};
    int minX = corners[0].x, minY = corners[0].y, maxX = corners[0].x, maxY = corners[0].y;
    for (const CPoint& p : corners) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // INT_MAX is left as it is, because adding 1 would overflow.
    return CRect(minX, minY, maxX == INT_MAX ? INT_MAX : maxX + 1, maxY == INT_MAX ? INT_MAX : maxY + 1);
}

void CDeformer::MapQuad(double quad[8]) const
{
    for (int i = 0; i < 4; ++i)
        MapPointD(quad[i], quad[i + 4]);
}

// Takes the matrices as they are now, so one deformer can queue jobs with different transforms,
// and a later SetQuad does not affect those already queued.
void CDeformer::AddJob(std::unique_ptr<CDeformerInfo> job)
{
    job->m_forward.Assign(m_forward);
    job->m_inverse.Assign(m_inverse);
    m_jobs.push_back(std::move(job));
}

// Keeps only the pointer: the outline must live until the job has run or been cleared, and its
// points are changed in place.
void CDeformer::AddOutlineJob(T2DOutline* pOutline)
{
    auto job = std::make_unique<CDeformerInfo>();
    job->m_pOutline = pOutline;
    AddJob(std::move(job));
}

// Both surfaces are kept as pointers and must outlive the job; the source rectangle is copied.
void CDeformer::AddBitmapJob(RasterSurface* pDestination, const RasterSurface* pSource, const RECT& rcSource,
                             int quality, bool keepEdges, int background)
{
    auto job = std::make_unique<CDeformerInfo>();
    job->m_pDestination = pDestination;
    job->m_pSource = pSource;
    job->m_rcSource = rcSource;
    job->m_nQuality = quality;
    job->m_bKeepEdges = keepEdges;
    job->m_nBackground = background;
    AddJob(std::move(job));
}

void CDeformer::ClearJobs()
{
    m_jobs.clear();
    m_bStop = false;
    m_nTotal = 0;
}

// The jobs stay queued afterwards. A second Run would map the outlines once more, so call
// ClearJobs between separate batches.
void CDeformer::Run()
{
    CWaitCursorScope wait;
    m_nTotal = 0;
    m_nDone = 0;
    // No percentage equals -1, so the first one is reported even if it is 0.
    m_nLastPercent = -1;
    for (auto& job : m_jobs)
        RunJob(*job, true);
    m_bStop = false;
    for (auto& job : m_jobs) {
        RunJob(*job, false);
        if (m_bStop)
            break;
    }
}

// Overwrites the deformer's own transform; after Run it holds that of the last job handled.
void CDeformer::LoadJobMatrices(const CDeformerInfo& job)
{
    m_forward.Assign(job.m_forward);
    m_inverse.Assign(job.m_inverse);
}

void CDeformer::RunJob(CDeformerInfo& job, bool countOnly)
{
    LoadJobMatrices(job);
    if (job.m_pOutline)
        MapOutline(*job.m_pOutline, countOnly);
    else if (job.m_pDestination && job.m_pSource)
        DeformBitmap(countOnly, job.m_pDestination, job.m_pSource, job.m_rcSource, job.m_nQuality,
                     job.m_bKeepEdges, job.m_nBackground);
}

// Calls the callback only when the whole percentage changes: 50 of 200 reports 25, and 51 reports
// nothing new. A return value of 0 asks for a stop, which the caller learns from the false result.
bool CDeformer::AddDone(long long amount)
{
    m_nDone += amount;
    if (m_progress && m_nTotal > 0) {
        const int percent = int(std::min<long long>(m_nDone * 100 / m_nTotal, 100));
        if (percent != m_nLastPercent) {
            m_nLastPercent = percent;
            if (m_progress(percent) == 0)
                m_bStop = true;
        }
    }
    return !m_bStop;
}

// Each element of the outline counts as one unit of work, however many points it has. Points are
// rounded to whole coordinates. After a stop the elements already mapped keep their new points.
void CDeformer::MapOutline(T2DOutline& outline, bool countOnly)
{
    if (!IsUsable())
        return;
    if (countOnly) {
        AddToTotal(outline.GetSize());
        return;
    }
    for (int i = 0; i < outline.GetSize(); ++i) {
        T2DArrayPoint& points = outline.GetAt(i)->GetPoints();
        for (int k = 0; k < points.GetSize(); ++k)
            points[k] = MapPoint(points[k].x, points[k].y);
        if (!AddDone(1))
            return;
    }
}

// Visits each destination pixel in the mapped bounds and fetches its colour through the inverse,
// so an enlarged picture has no holes. Identity copies pixels, affine steps the source position,
// and the general case divides for each pixel.
void CDeformer::DeformBitmap(bool countOnly, RasterSurface* pDestination, const RasterSurface* pSource,
                             const RECT& rcSource, int quality, bool keepEdges, int background)
{
    if (!pDestination || !pSource || !IsUsable())
        return;
    const CRect bounds = MapRectBounds(rcSource);
    // Clamped coordinates can lie as far apart as INT_MIN and INT_MAX, a difference that does not
    // fit an int.
    const long long boundsWidth = std::max<long long>(0, LONGLONG(bounds.right) - bounds.left);
    const long long boundsHeight = std::max<long long>(0, LONGLONG(bounds.bottom) - bounds.top);
    if (countOnly) {
        AddToTotal(boundsWidth * boundsHeight);
        return;
    }
    if (boundsWidth == 0 || boundsHeight == 0)
        return;

    const int bpp = pDestination->bitsPerPixel;
    if ((bpp != 8 && bpp != 32) || pSource->bitsPerPixel != bpp || !pDestination->pixels || !pSource->pixels)
        return;
    const int bytesPerPixel = bpp / 8;
    const std::ptrdiff_t stride = GetSurfaceStride(pDestination);

    std::unique_ptr<CReSampler> sampler = CreateReSampler(quality, pSource, rcSource);
    if (!sampler)
        return;
    // The colour has red in its low byte and the sampler wants it in the third: 0x00112233 becomes
    // 0xFF332211. With keepEdges no background is set for 32-bit surfaces; 8-bit ones get it in
    // both cases.
    if (bpp == 32 && !keepEdges) {
        const DWORD c = DWORD(background);
        sampler->SetBackground32(0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    } else if (bpp == 8) {
        sampler->SetBackground8(BYTE(background));
    }

    // Only the part of the bounds that lies on the destination is written;
    // progress still counts whole rows so that it meets the counted total.
    const long long writeLeft = std::max<long long>(bounds.left, 0);
    const long long writeRight = std::min<long long>(bounds.right, pDestination->width);
    const bool identity = m_forward.IsIdentity(kIdentityTolerance);
    const bool affine = m_forward.IsAffine(kIdentityTolerance);
    const double* inv = m_inverse.GetData();

    const std::ptrdiff_t sourceStride = GetSurfaceStride(pSource);
    // The source rectangle cut to the surface, so the direct copy of the identity case cannot read
    // outside the pixels.
    CRect copyable(0, 0, pSource->width, pSource->height);
    copyable.IntersectRect(copyable, CRect(rcSource));

    // Affine: source = (x, y, 1) x inverse / inverse[2][2], stepped.
    const double w22 = inv[8];
    // W is the same for every pixel here, so the division is done once: for a scale by 2, 2 / 4
    // gives a step of 0.5. If w22 is 0, the projective branch does the work.
    const double ax = affine && w22 != 0.0 ? inv[0] / w22 : 0.0;
    const double ay = affine && w22 != 0.0 ? inv[1] / w22 : 0.0;
    const double rowAx = affine && w22 != 0.0 ? inv[3] / w22 : 0.0;
    const double rowAy = affine && w22 != 0.0 ? inv[4] / w22 : 0.0;
    double affineRowX = affine && w22 != 0.0 ? (double(bounds.left) * inv[0] + double(bounds.top) * inv[3] + inv[6]) / w22 : 0.0;
    double affineRowY = affine && w22 != 0.0 ? (double(bounds.left) * inv[1] + double(bounds.top) * inv[4] + inv[7]) / w22 : 0.0;
    // Projective: homogeneous X, Y, W stepped, one division per pixel.
    double rowX = double(bounds.left) * inv[0] + double(bounds.top) * inv[3] + inv[6];
    double rowY = double(bounds.left) * inv[1] + double(bounds.top) * inv[4] + inv[7];
    double rowW = double(bounds.left) * inv[2] + double(bounds.top) * inv[5] + inv[8];

    for (long long y = bounds.top; y < bounds.bottom; ++y) {
        const bool rowOnTarget = y >= 0 && y < pDestination->height && writeLeft < writeRight;
        if (rowOnTarget) {
            uint8_t* out = pDestination->pixels + std::ptrdiff_t(y) * stride + std::ptrdiff_t(writeLeft) * bytesPerPixel;
            if (identity) {
                // Pixels with no source counterpart are left as they were; the background is not
                // drawn here.
                for (long long x = writeLeft; x < writeRight; ++x, out += bytesPerPixel) {
                    if (x >= copyable.left && x < copyable.right && y >= copyable.top && y < copyable.bottom)
                        std::memcpy(out, pSource->pixels + std::ptrdiff_t(y) * sourceStride +
                                             std::ptrdiff_t(x) * bytesPerPixel,
                                    size_t(bytesPerPixel));
                }
            } else if (affine && w22 != 0.0) {
                // The row start belongs to bounds.left: if that is -5 and writing begins at 0,
                // five steps are skipped.
                const double skip = double(writeLeft - bounds.left);
                double sx = affineRowX + skip * ax;
                double sy = affineRowY + skip * ay;
                for (long long x = writeLeft; x < writeRight; ++x, out += bytesPerPixel) {
                    StorePixel(out, bytesPerPixel, bpp == 8 ? sampler->Sample8(sx, sy) : sampler->Sample32(sx, sy));
                    sx += ax;
                    sy += ay;
                }
            } else {
                const double skip = double(writeLeft - bounds.left);
                double X = rowX + skip * inv[0];
                double Y = rowY + skip * inv[1];
                double W = rowW + skip * inv[2];
                for (long long x = writeLeft; x < writeRight; ++x, out += bytesPerPixel) {
                    // On the line at infinity there is no source position; NaN is passed instead,
                    // so a sampler must be able to take it.
                    const double sx = W != 0.0 ? X / W : NAN;
                    const double sy = W != 0.0 ? Y / W : NAN;
                    StorePixel(out, bytesPerPixel, bpp == 8 ? sampler->Sample8(sx, sy) : sampler->Sample32(sx, sy));
                    X += inv[0];
                    Y += inv[1];
                    W += inv[2];
                }
            }
        }
        // Stepped for rows off the destination too; otherwise rows after a clipped top would be
        // drawn from the wrong source lines.
        affineRowX += rowAx;
        affineRowY += rowAy;
        rowX += inv[3];
        rowY += inv[4];
        rowW += inv[5];
        if (!AddDone(boundsWidth))
            return;
    }
}

// Only the forward matrix is stored; loading computes the inverse from it. Queued jobs are not
// saved.
void CDeformer::Serialize(CArchive& ar)
{
    int schema = nSchema;
    TCFF::SerializeSchema(ar, schema);
    if (ar.IsStoring()) {
        m_forward.Serialize(ar);
        return;
    }
    // With another schema no matrix is read and the present one is kept.
    if (schema != nSchema)
        return;
    // Read into a local first, so a damaged record does not replace the present transform.
    CMatrix3x3 forward;
    forward.SetIdentity();
    forward.Serialize(ar);
    // A matrix that does not hold finite numbers cannot map anything; a
    // record carrying one is damaged.
    if (!Is3x3(forward) || !AllFinite(forward))
        ar.ThrowException(CArchiveException::badSchema);
    SetForwardMatrix(forward);
}

// A stored null pointer is accepted and handed on; an object of another class raises badClass
// before the caller's pointer is changed.
CArchive& operator>>(CArchive& ar, CDeformer*& pDeformer)
{
    CObject* p = ar.ReadObject(RUNTIME_CLASS(CDeformer));
    CDeformer* typed = dynamic_cast<CDeformer*>(p);
    if (p && !typed)
        AfxThrowArchiveException(CArchiveException::badClass);
    pDeformer = typed;
    return ar;
}
