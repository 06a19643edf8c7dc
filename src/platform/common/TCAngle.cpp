#include "platform/common/TCAngle.h"

#include <cmath>
#include <numbers>

#include "platform/framework/Archive.h"

namespace {

// Sine and cosine of an angle reflected into the first quarter turn, exact
// at its ends.
double SinQuarter(int r)
{
    return r == 0 ? 0.0 : (r == 9000 ? 1.0 : std::sin(r * (std::numbers::pi / 18000.0)));
}
double CosQuarter(int r)
{
    return r == 0 ? 1.0 : (r == 9000 ? 0.0 : std::cos(r * (std::numbers::pi / 18000.0)));
}

// The angle is reflected into 0..9000 before the library call, so that
// quarter-turn multiples give exact 0 and 1 and mirrored angles (30 and 150
// degrees, 30 and -30) give the same magnitude bit for bit.
void SinCos(int hundredths, double& s, double& c)
{
    int v = int(hundredths % 36000);
    if (v < 0)
        v += 36000;
    // sin(v) = sign * sin(reflection of v into the upper half turn).
    if (v <= 18000)
        s = SinQuarter(v <= 9000 ? v : 18000 - v);
    else
        s = -SinQuarter(v <= 27000 ? v - 18000 : 36000 - v);
    // cos(v) = cos(w) with w = min(v, 36000 - v) in 0..18000.
    const int w = v <= 18000 ? v : 36000 - v;
    c = w <= 9000 ? CosQuarter(w) : -CosQuarter(18000 - w);
}

}  // namespace

void TCAngle::SetFromRadians(double radians)
{
    const double h = radians * (18000.0 / std::numbers::pi);
    if (!std::isfinite(h))
        m_nAngle = 0;
    else if (h >= 2147483647.0)
        m_nAngle = 2147483647;
    else if (h <= -2147483648.0)
        m_nAngle = -2147483647 - 1;
    else
        m_nAngle = int(std::lround(h));
}

double TCAngle::GetAsRadians() const
{
    return m_nAngle * (std::numbers::pi / 18000.0);
}

double TCAngle::Sin() const
{
    double s, c;
    SinCos(m_nAngle, s, c);
    return s;
}

double TCAngle::Cos() const
{
    double s, c;
    SinCos(m_nAngle, s, c);
    return c;
}

void TCAngle::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(m_nAngle);
    } else {
        LONG v = 0;
        ar >> v;
        m_nAngle = v;
    }
}
