// CDeformer: maps a rectangle of pixels onto a four-corner quadrilateral
// with a projective transform, and applies that transform to bitmaps and
// outlines through a list of jobs.
//
// The forward matrix maps source coordinates (row vector x, y, 1) to
// homogeneous destination coordinates; the inverse is its adjugate, so every
// use divides by the homogeneous coordinate. Rendering walks the destination
// pixels, maps each back and samples the source with a resampler.
#pragma once

#include "effects/core/Matrix3x3.h"
#include "platform/framework/Object.h"
#include "platform/framework/Point.h"
#include "platform/framework/Rect.h"

#include <functional>
#include <memory>
#include <vector>

class CArchive;
class T2DOutline;
struct RasterSurface;

// One job: the matrices in force when it was added and what it works on.
// Bitmaps and outlines are not owned.
class CDeformerInfo {
public:
    CDeformerInfo() = default;
    CDeformerInfo(const CDeformerInfo&) = delete;
    CDeformerInfo& operator=(const CDeformerInfo&) = delete;
    virtual ~CDeformerInfo();

    CMatrix3x3 m_forward;
    CMatrix3x3 m_inverse;
    RasterSurface* m_pDestination = nullptr;
    const RasterSurface* m_pSource = nullptr;
    CRect m_rcSource;
    int m_nQuality = 0;
    bool m_bKeepEdges = false;
    int m_nBackground = 0;
    T2DOutline* m_pOutline = nullptr;
};

class CDeformer : public CObject {
    DECLARE_SERIAL(CDeformer)
public:
    static constexpr int nSchema = 10;
    // Called with the whole percentage whenever it changes; returning 0 asks
    // the deformer to stop.
    using ProgressCallback = std::function<int(int percent)>;

    CDeformer();
    // Copies the two matrices only: jobs and progress state stay behind.
    CDeformer(const CDeformer& other);
    CDeformer& operator=(const CDeformer& other);
    ~CDeformer() override;

    // Forward matrix mapping the rectangle's inclusive corners (l, t),
    // (r - 1, t), (r - 1, b - 1), (l, b - 1) onto the quad's P3, P2, P1, P0.
    // False (matrices unchanged) for a rectangle under 2 x 2 pixels or a
    // degenerate quadrilateral.
    bool SetQuad(const RECT& rect, const double quad[8]);
    void SetForwardMatrix(const CMatrix& matrix);
    const CMatrix3x3& GetForwardMatrix() const { return m_forward; }
    const CMatrix3x3& GetInverseMatrix() const { return m_inverse; }

    // Forward mapping with the homogeneous divide, rounded to the nearest
    // integer (ties to even) and held within the int range.
    CPoint MapPoint(int x, int y) const;
    // The same without rounding.
    void MapPointD(double& x, double& y) const;
    // Bounds of the mapped inclusive corners: minima, maxima + 1.
    CRect MapRectBounds(const RECT& rect) const;
    void MapQuad(double quad[8]) const;

    void AddOutlineJob(T2DOutline* pOutline);
    // Deforms the source rectangle of an 8-bit or 32-bit surface into a
    // surface of the same depth, written at the mapped bounds' positions.
    void AddBitmapJob(RasterSurface* pDestination, const RasterSurface* pSource, const RECT& rcSource,
                      int quality, bool keepEdges, int background);
    // Counts the work of every job, then runs them in order until one is
    // stopped through the progress callback.
    void Run();
    void ClearJobs();
    int GetJobCount() const { return int(m_jobs.size()); }

    void SetProgressCallback(ProgressCallback callback) { m_progress = std::move(callback); }
    bool IsStopped() const { return m_bStop; }

    // Schema word, then the forward matrix; the inverse is recomputed.
    void Serialize(CArchive& ar) override;

    virtual void LoadJobMatrices(const CDeformerInfo& job);
    virtual void RunJob(CDeformerInfo& job, bool countOnly);

    // Writes every destination pixel of the mapped bounds that lies on the
    // destination surface. Background: a COLORREF for 32-bit pixels (made
    // opaque; ignored with keepEdges, where the resampler extends the edges
    // transparently), a level for 8-bit ones. A singular matrix, a quality
    // without resampler or mismatched depths write nothing.
    void DeformBitmap(bool countOnly, RasterSurface* pDestination, const RasterSurface* pSource,
                      const RECT& rcSource, int quality, bool keepEdges, int background);

protected:
    // Appends a job carrying copies of the current matrices.
    void AddJob(std::unique_ptr<CDeformerInfo> job);
    // Counts finished work and reports progress; false once stopped.
    bool AddDone(long long amount);
    void AddToTotal(long long amount) { m_nTotal += amount; }
    // The forward matrix can be applied (finite, not singular).
    bool IsUsable() const;
    void MapOutline(T2DOutline& outline, bool countOnly);

    CMatrix3x3 m_forward;
    CMatrix3x3 m_inverse;
    ProgressCallback m_progress;
    bool m_bStop = false;
    std::vector<std::unique_ptr<CDeformerInfo>> m_jobs;
    long long m_nTotal = 0;
    long long m_nDone = 0;
    int m_nLastPercent = -1;
};

// Reads a CDeformer written with CArchive::WriteObject (or the null object).
CArchive& operator>>(CArchive& ar, CDeformer*& pDeformer);
