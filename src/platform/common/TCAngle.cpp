#include "platform/common/TCAngle.h"

#include <cmath>
#include <numbers>

#include "platform/framework/Archive.h"

namespace {

// Sine and cosine of whole hundredths: the angle is reduced to a quarter turn
// first so that quarter-turn multiples give exact 0 and 1 and the four
// quadrants mirror one another bit for bit.
void SinCos(int hundredths, double& s, double& c)
{
    long long v = hundredths % 36000;
    if (v < 0)
        v += 36000;
    const int quadrant = int(v / 9000);
    const int rest = int(v % 9000);
    double rs, rc;
    if (rest == 0) {
        rs = 0.0;
        rc = 1.0;
    } else {
        const double r = rest * (std::numbers::pi / 18000.0);
        rs = std::sin(r);
        rc = std::cos(r);
    }
    switch (quadrant) {
    case 0: s = rs; c = rc; break;
    case 1: s = rc; c = -rs; break;
    case 2: s = -rs; c = -rc; break;
    default: s = -rc; c = rs; break;
    }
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
