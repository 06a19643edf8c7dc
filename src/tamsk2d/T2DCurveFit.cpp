// Fitting cubic Bezier segments through a run of integer points: chord-length
// parameters, least-squares inner control points along the end tangents,
// Newton-Raphson re-parameterisation and splitting at the worst point, with
// corner detection, a gap rule, handle shortening and smooth joins.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tamsk2d/T2DCurve.h"
#include "tamsk2d/T2DGeometry.h"
#include "tamsk2d/T2DRound.h"
#include "tamsk2d/T2DVector.h"

namespace T2DGeometry {

namespace {

// Bounds on the handle-shortening loop and the re-parameterisation.
constexpr int kMaxShortening = 32;
constexpr int kNewtonIterations = 4;

// Vector from b to a. Converting a to double first makes the subtraction floating point, so
// far-apart coordinates cannot overflow an int.
T2DVector Diff(const CPoint& a, const CPoint& b)
{
    return T2DVector(double(a.x) - b.x, double(a.y) - b.y);
}

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

CPoint TruncPoint(double x, double y)
{
    return CPoint(T2D::Trunc(x), T2D::Trunc(y));
}

// One cubic: p[0] and p[3] are the end points, p[1] and p[2] the handles.
struct Bezier {
    CPoint p[4];

    // Power form, truncated: a t^3 + b t^2 + c t + d per coordinate.
    CPoint At(double t) const
    {
        // Per coordinate, 0, 0, 10, 10 at t = 0.5 gives a = -20, b = 30, c = 0, so -2.5 + 7.5 = 5.
        auto coord = [&](double p0, double p1, double p2, double p3) {
            const double a = -p0 + 3 * p1 - 3 * p2 + p3;
            const double b = 3 * p0 - 6 * p1 + 3 * p2;
            const double c = 3 * p1 - 3 * p0;
            return T2D::Trunc(a * t * t * t + b * t * t + c * t + p0);
        };
        return CPoint(coord(p[0].x, p[1].x, p[2].x, p[3].x), coord(p[0].y, p[1].y, p[2].y, p[3].y));
    }
};

// De Casteljau with every interpolated coordinate truncated.
struct DPt {
    double x, y;
};

// Takes v by value because each level overwrites it in place. Going upward in k is required: v[k +
// 1] must still hold the previous level's value when v[k] is computed. v must not be empty.
DPt Casteljau(std::vector<DPt> v, double u)
{
    for (size_t level = v.size(); level > 1; --level)
        for (size_t k = 0; k + 1 < level; ++k)
            v[k] = DPt{std::trunc(v[k].x + (v[k + 1].x - v[k].x) * u), std::trunc(v[k].y + (v[k + 1].y - v[k].y) * u)};
    return v[0];
}

// One Newton step on (Q(u) - p) . Q'(u) = 0, which holds where the curve is nearest to p. For x
// controls 0, 10, 20, 30, p.x = 12 and u = 0.5, Q is 15 and Q' is 30, so u becomes 0.5 - 90 / 900
// = 0.4, where the curve is at 12. A zero denominator leaves u as it was.
double NewtonStep(const Bezier& bz, const CPoint& p, double u)
{
    std::vector<DPt> q(4), d1(3), d2(2);
    for (int k = 0; k < 4; ++k)
        q[size_t(k)] = DPt{double(bz.p[k].x), double(bz.p[k].y)};
    for (int k = 0; k < 3; ++k)
        d1[size_t(k)] = DPt{3 * (q[size_t(k) + 1].x - q[size_t(k)].x), 3 * (q[size_t(k) + 1].y - q[size_t(k)].y)};
    for (int k = 0; k < 2; ++k)
        d2[size_t(k)] = DPt{2 * (d1[size_t(k) + 1].x - d1[size_t(k)].x), 2 * (d1[size_t(k) + 1].y - d1[size_t(k)].y)};
    const DPt qu = Casteljau(q, u);
    const DPt q1 = Casteljau(d1, u);
    const DPt q2 = Casteljau(d2, u);
    const double ex = qu.x - p.x;
    const double ey = qu.y - p.y;
    const double num = ex * q1.x + ey * q1.y;
    const double den = q1.x * q1.x + q1.y * q1.y + ex * q2.x + ey * q2.y;
    return den == 0 ? u : u - num / den;
}

// A run of points still to be fitted, both ends included, with the tangent at each end pointing
// into the run.
struct Task {
    int f, l;
    T2DVector t1, t2;
};

// Appends segments to m_out, each starting at the curve's current last point. The caller must
// therefore have started the curve at the first point of the run before calling Fit.
class Fitter {
public:
    Fitter(T2DCurve& out, const T2DArrayPoint& points, int error, int corners)
        : m_out(out), m_p(points.GetData()), m_error(error), m_corners(corners)
    {
    }

    // Fits [f, l] with tangents t1 (at f, into the run) and t2 (at l, back
    // into the run). Splits are queued, not recursed, so long strokes
    // cannot exhaust the stack.
    void Fit(int f, int l, const T2DVector& t1, const T2DVector& t2)
    {
        std::vector<Task> stack{Task{f, l, t1, t2}};
        while (!stack.empty()) {
            // Copied before the pop, since FitOne pushes onto the same vector and could move or
            // overwrite the element.
            const Task task = stack.back();
            stack.pop_back();
            FitOne(task, stack);
        }
    }

private:
    // Needs a curve with at least one point.
    CPoint Last() const { return m_out.GetPoint(m_out.GetPointCount() - 1); }

    // Drops a line to the point the curve already ends on, so coincident input adds nothing and
    // the curve can end up with fewer points than the run.
    void AddStraight(const CPoint& end)
    {
        if (m_out.IsEmpty() || !Same(end, Last()))
            m_out.AddLine(end);
    }

    void AddSegment(const CPoint& c1, const CPoint& c2, const CPoint& end)
    {
        // A handle lying on its own end point gives no direction there, so the whole segment
        // becomes a line, even if the other handle is usable.
        if (Same(c1, Last()) || Same(c2, end))
            AddStraight(end);
        else
            m_out.AddCubic(c1, c2, end, 1, 1);
    }

    // Pulls in the longer handle, about its end point, until the handles
    // are no longer than the curve.
    void Shorten(CPoint& c1, CPoint& c2, const CPoint& end) const
    {
        // Nothing has been added for this segment yet, so the last point is its start.
        const CPoint s = Last();
        if (Same(c1, s) || Same(c2, end))
            return;
        for (int round = 0; round < kMaxShortening; ++round) {
            T2DArrayPoint flat;
            flat.Add(s);
            T2DCurve::ExpandCubic(flat, c1, c2, end, 4);
            double len = 0;
            for (int k = 0; k + 1 < flat.GetSize(); ++k)
                len += Diff(flat[k + 1], flat[k]).Mod();
            const double h1 = Diff(c1, s).Mod();
            const double h2 = Diff(c2, end).Mod();
            if (len >= h1 + h2 || h1 + h2 == 0)
                return;
            // Below 1 here, so the handle always shrinks. With handles 30 and 60 and a curve
            // length of 72, k is 0.8 and the longer handle drops to 48. On equal lengths the end
            // handle is the one pulled in.
            const double k = len / (h1 + h2);
            CPoint& handle = h2 < h1 ? c1 : c2;
            const CPoint& anchor = h2 < h1 ? s : end;
            const CPoint shorter = TruncPoint(anchor.x + (double(handle.x) - anchor.x) * k,
                                              anchor.y + (double(handle.y) - anchor.y) * k);
            if (Same(shorter, handle))
                return;  // no progress left in integers
            handle = shorter;
            if (Same(handle, anchor))
                return;
        }
    }

    // Keeps both end points fixed and solves for two lengths, al and ar, that place the handles
    // along t1 and t2 with the least squared error at the parameters u. The tangents come by value
    // because they are rescaled here.
    Bezier Generate(int f, int l, const std::vector<double>& u, T2DVector t1, T2DVector t2) const
    {
        auto unitish = [](T2DVector& t) {
            int len = IDist(CPoint(0, 0), TruncPoint(t.x, t.y));
            // A tangent below one unit in both coordinates truncates to (0, 0); dividing by 1 then
            // leaves it unchanged. A zero tangent stays zero and puts its handle on the end point,
            // which AddSegment turns into a line.
            if (len == 0)
                len = 1;
            t = T2DVector(t.x / len, t.y / len);
        };
        unitish(t1);
        unitish(t2);
        const CPoint pf = m_p[f];
        const CPoint pl = m_p[l];
        double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
        for (int i = f; i <= l; ++i) {
            const double t = u[size_t(i - f)];
            const double mt = 1 - t;
            const double b0 = mt * mt * mt, b1 = 3 * t * mt * mt, b2 = 3 * t * t * mt, b3 = t * t * t;
            const T2DVector a1(t1.x * b1, t1.y * b1);
            const T2DVector a2(t2.x * b2, t2.y * b2);
            c11 += a1.Dot(a1);
            c12 += a1.Dot(a2);
            c22 += a2.Dot(a2);
            // What remains of the point after subtracting a curve whose handles sit on their end
            // points; only this part is left for al and ar to explain.
            const T2DVector r(m_p[i].x - (pf.x * (b0 + b1) + pl.x * (b2 + b3)),
                              m_p[i].y - (pf.y * (b0 + b1) + pl.y * (b2 + b3)));
            x1 += a1.Dot(r);
            x2 += a2.Dot(r);
        }
        const double det = c11 * c22 - c12 * c12;
        Bezier bz;
        bz.p[0] = pf;
        bz.p[3] = pl;
        // Cramer's rule on the 2 x 2 normal equations. det is 0 when they have no single solution,
        // for example with a zero tangent.
        const double al = det == 0 ? 0 : (x1 * c22 - x2 * c12) / det;
        const double ar = det == 0 ? 0 : (c11 * x2 - c12 * x1) / det;
        // A negative length would point a handle away from the run. One bad length replaces both,
        // using a third of the chord in whole units: a distance of 10 gives d = 3.
        if (det == 0 || al < 0 || ar < 0 || !std::isfinite(al) || !std::isfinite(ar)) {
            const int d = IDist(pf, pl) / 3;
            bz.p[1] = TruncPoint(pf.x + d * t1.x, pf.y + d * t1.y);
            bz.p[2] = TruncPoint(pl.x + d * t2.x, pl.y + d * t2.y);
        } else {
            bz.p[1] = TruncPoint(pf.x + al * t1.x, pf.y + al * t1.y);
            bz.p[2] = TruncPoint(pl.x + ar * t2.x, pl.y + ar * t2.y);
        }
        return bz;
    }

    // Largest IDist of an interior point from the curve; split gets the
    // worst point, the later one on ties.
    int MaxError(int f, int l, const Bezier& bz, const std::vector<double>& u, int& split) const
    {
        int worst = 0;
        split = (f + l) / 2;
        for (int i = f + 1; i < l; ++i) {
            const int e = IDist(bz.At(u[size_t(i - f)]), m_p[i]);
            // Accepting equality lets even an error of 0 set split, so it lies strictly between f
            // and l and both halves are shorter than the run. That is what makes the splitting
            // end.
            if (e >= worst) {
                worst = e;
                split = i;
            }
        }
        return worst;
    }

    void Accept(Bezier bz)
    {
        if (m_corners == 0)
            Shorten(bz.p[1], bz.p[2], bz.p[3]);
        AddSegment(bz.p[1], bz.p[2], bz.p[3]);
    }

    // Tries in turn: a two-point segment, a split at a wide gap, one fit, refined fits, and
    // finally a split at the worst point. It either adds one segment or pushes two shorter tasks.
    void FitOne(const Task& task, std::vector<Task>& stack)
    {
        const int f = task.f;
        const int l = task.l;
        T2DVector t1 = task.t1;
        T2DVector t2 = task.t2;
        if (l <= f)
            return;
        if (l == f + 1) {
            // With an error of 0 every run is split down to point pairs, so this line is what
            // reproduces the input as a polyline.
            if (m_error == 0 || m_corners != 0) {
                AddStraight(m_p[l]);
                return;
            }
            const double m1 = t1.Mod();
            const double m2 = t2.Mod();
            // A zero tangent has no direction to place a handle along.
            if (m1 == 0 || m2 == 0) {
                AddStraight(m_p[l]);
                return;
            }
            // Handles a third of the way along: from (0, 0) to (30, 0) with tangents (1, 0) and
            // (-1, 0) they land on (10, 0) and (20, 0).
            const double d = Diff(m_p[l], m_p[f]).Mod() / 3;
            AddSegment(TruncPoint(m_p[f].x + t1.x * d / m1, m_p[f].y + t1.y * d / m1),
                       TruncPoint(m_p[l].x + t2.x * d / m2, m_p[l].y + t2.y * d / m2), m_p[l]);
            return;
        }
        if (m_corners != 0) {
            // In this mode the end tangents come from the neighbouring points, replacing those in
            // the task.
            t1 = Diff(m_p[f + 1], m_p[f]);
            t2 = Diff(m_p[l - 1], m_p[l]);
            for (int i = f; i < l; ++i) {
                if (int64_t(IDist(m_p[i], m_p[i + 1])) > int64_t(15) * m_error) {
                    // Splitting at i == f would leave an empty left half. With a gap between
                    // points 2 and 3 of run 0..5, the first split gives 0..2 and 2..5, and the
                    // second divides 2..5 into 2..3, drawn straight, and 3..5.
                    const int s = i == f ? f + 1 : i;
                    // The right half goes in first so that the left one is popped first; segments
                    // must be added in stroke order because each starts at the curve's last point.
                    stack.push_back(Task{s, l, Diff(m_p[s + 1], m_p[s]), t2});
                    stack.push_back(Task{f, s, t1, Diff(m_p[s - 1], m_p[s])});
                    return;
                }
            }
        }

        // Chord-length parameters.
        std::vector<double> u(size_t(l - f + 1), 0.0);
        // Running distance along the points, then scaled to 0..1: steps of 10, 30 and 10 give 0,
        // 0.2, 0.8 and 1.
        for (int k = 1; k <= l - f; ++k)
            u[size_t(k)] = u[size_t(k) - 1] + IDist(m_p[f + k - 1], m_p[f + k]);
        const double total = u.back();
        if (total == 0) {
            // Coincident points: nothing to bend.
            AddStraight(m_p[l]);
            return;
        }
        for (double& v : u)
            v /= total;
        u.back() = 1;

        Bezier bz = Generate(f, l, u, t1, t2);
        int split = 0;
        const int worst = MaxError(f, l, bz, u, split);
        if (worst < m_error) {
            Accept(bz);
            return;
        }
        // Refines only a near miss: with an error of 4, a worst distance of 4 to 15 is retried and
        // 16 or more is split at once. With an error of 1 this is never entered.
        if (int64_t(worst) < int64_t(m_error) * m_error) {
            for (int it = 0; it < kNewtonIterations; ++it) {
                std::vector<double> u2(u.size());
                for (int i = f; i <= l; ++i)
                    u2[size_t(i - f)] = NewtonStep(bz, m_p[i], u[size_t(i - f)]);
                bz = Generate(f, l, u2, t1, t2);
                // Discarded on purpose of the split below, which stays at the worst point of the
                // first fit.
                int ignored = 0;
                if (MaxError(f, l, bz, u2, ignored) < m_error) {
                    Accept(bz);
                    return;
                }
            }
        }
        const int s = split;
        if (m_corners == 0) {
            // The two differences add up to p[s - 1] - p[s + 1], so tc points back along the
            // stroke. Neighbours (0, 0) and (20, 10) give (-10, -5) for the left half and (10, 5)
            // for the right, which keeps the handles in line across the join.
            T2DVector tc = Diff(m_p[s - 1], m_p[s]);
            tc += Diff(m_p[s], m_p[s + 1]);
            tc = T2DVector(tc.x / 2, tc.y / 2);
            stack.push_back(Task{s, l, T2DVector(-tc.x, -tc.y), t2});
            stack.push_back(Task{f, s, t1, tc});
        } else {
            // Each side takes its own neighbour's direction, so the join may bend.
            stack.push_back(Task{s, l, Diff(m_p[s + 1], m_p[s]), t2});
            stack.push_back(Task{f, s, t1, Diff(m_p[s - 1], m_p[s])});
        }
    }

    T2DCurve& m_out;
    // Borrowed from the caller's array, which must outlive the fitter and stay unchanged.
    const CPoint* m_p;
    int m_error;
    // Zero asks for smooth joins and shortened handles; nonzero for the gap rule and independent
    // tangents.
    int m_corners;
};

// Replaces whatever out held. Fewer than two points leave it empty and open.
void Polyline(T2DCurve& out, const T2DArrayPoint& points, bool closed)
{
    out.ReInit();
    if (points.GetSize() < 2)
        return;
    out.AddPolyline(points);
    if (closed)
        out.AddClose();
}

} // namespace

// Cuts the points into runs at sharp corners, fits each run, then closes the curve if asked. The
// fit is appended to out, but the polyline fallback clears it first.
void FitCurve(T2DCurve& out, const T2DArrayPoint& points, bool closed, int error, int corners, int cornerAngle)
{
    const int n = points.GetSize();
    if (n < 2 || (closed && n < 4)) {
        Polyline(out, points, closed);
        return;
    }
    const CPoint* p = points.GetData();
    // Scaled to hundredths of a degree, where 36000 is a full turn. A cornerAngle of 60 marks
    // angles below 6000 or above 30000, so a sharp turn counts whichever side it is measured from.
    const int limit = cornerAngle > 0 ? cornerAngle * 100 : 0;
    auto isCornerAngle = [&](const CPoint& a, const CPoint& v, const CPoint& c) {
        if (cornerAngle <= 0)
            return false;
        const int angle = CalcAngle(a, v, c).Get();
        return angle < limit || angle > 36000 - limit;
    };
    // Uses p[n - 2] as the point before p[0], so a closed run is expected to repeat its first
    // point at the end.
    const bool firstIsCorner = closed && isCornerAngle(p[n - 2], p[0], p[1]);

    Fitter fitter(out, points, error, corners);
    const int before = out.GetPointCount();
    auto fitRun = [&](int f, int l) {
        T2DVector t1, t2;
        if (closed && f == 0 && l == n - 1 && !firstIsCorner) {
            // Averages the first and last edges so that a closed run without corners leaves and
            // returns in one direction.
            T2DVector sum = Diff(p[1], p[0]);
            sum += Diff(p[n - 1], p[n - 2]);
            t1 = T2DVector(sum.x / 2, sum.y / 2);
            t2 = T2DVector(-t1.x, -t1.y);
        } else {
            t1 = Diff(p[f + 1], p[f]);
            t2 = Diff(p[l - 1], p[l]);
        }
        // Index of the on-curve point this run starts from. Its own type is not changed below, so
        // corners between runs stay sharp.
        const int start = out.GetPointCount() - 1;
        fitter.Fit(f, l, t1, t2);
        if (corners != 0)
            return;
        // Smooth the joins between the cubics just added.
        for (int idx = start; idx + 1 < out.GetPointCount();) {
            if ((out.GetType(idx + 1) & T2DCurve::kRoleMask) != T2DCurve::kCubic1) {
                ++idx;
                continue;
            }
            // Skips two controls and the end point, landing on the next on-curve point. It is
            // marked only when another cubic follows, so a join with a line is left alone.
            idx += 3;
            if (idx + 1 < out.GetPointCount() && (out.GetType(idx + 1) & T2DCurve::kRoleMask) == T2DCurve::kCubic1)
                out.ChangeOnCurveType(idx, 2);
        }
    };

    out.StartCurve(p[0]);
    int from = 0;
    for (int i = 1; i <= n - 2; ++i) {
        if (isCornerAngle(p[i - 1], p[i], p[i + 1])) {
            // The corner point ends this run and also starts the next.
            fitRun(from, i);
            from = i;
        }
    }
    fitRun(from, n - 1);

    const int minimum = closed ? 3 : 2;
    if (out.GetPointCount() - before < minimum) {
        // Too little was added, as with coincident points, so fit once more as a single run
        // without corner cuts. out is now empty, hence the test on the full count.
        out.ReInit();
        out.StartCurve(p[0]);
        fitRun(0, n - 1);
        if (out.GetPointCount() < minimum) {
            Polyline(out, points, closed);
            return;
        }
    }
    if (closed)
        out.AddClose();

    const int count = out.GetPointCount();
    // The start point gets the same treatment as inner joins if a cubic arrives and a cubic
    // leaves. Index 0 is this curve's start only when out was empty on entry.
    if (closed && corners == 0 && !firstIsCorner && before == 0 && count >= 4 &&
        (out.GetType(count - 2) & T2DCurve::kRoleMask) == T2DCurve::kCubic2 && out.IsOnCurve(count - 1) &&
        (out.GetType(1) & T2DCurve::kRoleMask) == T2DCurve::kCubic1)
        out.ChangeOnCurveType(0, 2);
}

} // namespace T2DGeometry
