/*
 * Computes, for four distortions, the source position to sample for a destination position.
 * SetImageSize and SetParameter only store their input; Prepare turns it into constants, so it has
 * to run after either changes and before Transform. Angles are in degrees, and all but the wave
 * end by having Rotate turn an offset about the image centre.
 */
#include "warpix/PlugInFilter.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kDegrees = 0.017453292f;

float Sin(float degrees) { return float(std::sin(double(degrees * kDegrees))); }
float Cos(float degrees) { return float(std::cos(double(degrees * kDegrees))); }
float Square(float v) { return float(std::pow(double(v), 2.0)); }
} // namespace

FilterParamSet& FilterParamSet::operator=(const FilterParamSet& other)
{
    // vector::assign must not be given iterators into the vector it fills, so self-assignment has
    // to leave here.
    if (this == &other)
        return *this;
    name = other.name;
    index = other.index;
    count = other.count;
    const size_t n = size_t(count < 0 ? 0 : count);
    names.assign(other.names.begin(), other.names.begin() + std::min(n, other.names.size()));
    values.assign(other.values.begin(), other.values.begin() + std::min(n, other.values.size()));
    return *this;
}

PlugInFilter::PlugInFilter(const char* name, const char* p0, uint32_t v0, const char* p1, uint32_t v1,
                           const char* p2, uint32_t v2)
{
    m_params.name = name;
    m_params.count = 3;
    m_params.names = {p0, p1, p2};
    m_params.values = {v0, v1, v2};
}

void PlugInFilter::Transform(float& x, float& y)
{
    x = 0;
    y = 0;
}

void PlugInFilter::SetImageSize(int width, int height)
{
    m_width = width;
    m_height = height;
    OnImageSizeChanged();
}

CString PlugInFilter::GetParameterName(int i) const
{
    if (i < 0 || i >= m_params.count || size_t(i) >= m_params.names.size())
        return CString();
    return m_params.names[size_t(i)];
}

uint32_t PlugInFilter::GetParameter(int i) const
{
    if (i < 0 || i >= m_params.count || size_t(i) >= m_params.values.size())
        return 0;
    return m_params.values[size_t(i)];
}

void PlugInFilter::SetParameter(int i, uint32_t value)
{
    if (i < 0)
        return;
    // The list grows with zeros to reach i, but count stays as it is, so GetParameter still
    // returns 0 for an index at or past count.
    if (size_t(i) >= m_params.values.size())
        m_params.values.resize(size_t(i) + 1, 0);
    m_params.values[size_t(i)] = value;
}

void PlugInFilter::PrepareCommon()
{
    m_cx = float(m_width) * 0.5f;
    m_cy = float(m_height) * 0.5f;
    m_m = float(GetParameter(0));
    m_n = float(GetParameter(1));
}

// An offset of (10, 0) turned by 90 degrees ends at (m_cx, m_cy + 10). The offset comes in by
// value, so writing x before y cannot disturb it.
void PlugInFilter::Rotate(float dx, float dy, float degrees, float& x, float& y) const
{
    const float c = Cos(degrees);
    const float s = Sin(degrees);
    x = m_cx + dx * c - dy * s;
    y = m_cy + dy * c + dx * s;
}

TwirlFilter::TwirlFilter() : PlugInFilter("Twirl", "Intensity", 3, "Angle", 0, "Resolution", 1) {}

void TwirlFilter::Prepare()
{
    PrepareCommon();
    // Half the diagonal, so r / m_radius is 1 at the corners. With the default values the angle
    // grows from 360 degrees at the centre to 390 there.
    m_radius = float(std::sqrt(double(Square(m_cx) + Square(m_cy))));
    m_k = 10.0f * m_m;
    m_a = 360.0f - 10.0f * m_n;
}

void TwirlFilter::Transform(float& x, float& y)
{
    const float dx = x - m_cx;
    const float dy = y - m_cy;
    const float r = float(std::sqrt(double(Square(dx) + Square(dy))));
    const float phi = (m_radius > 0 ? r / m_radius : 0.0f) * m_k + std::fabs(m_a);
    Rotate(dx, dy, phi, x, y);
}

RipplesFilter::RipplesFilter() : PlugInFilter("Ripples", "Ripples", 30, "Angle", 0, "Resolution", 2) {}

void RipplesFilter::Prepare()
{
    PrepareCommon();
    m_k = m_m;
    m_a = 360.0f - 10.0f * m_n;
}

void RipplesFilter::Transform(float& x, float& y)
{
    const float dx = x - m_cx;
    const float dy = y - m_cy;
    const float r = float(std::sqrt(double(Square(dx) + Square(dy))));
    // With the default 30 the sine advances 15 degrees per pixel of radius, one ring every 24
    // pixels, and swings the angle by up to 1.75 degrees.
    m_phi = m_a + Sin(r * (m_k * 0.5f)) * ((m_k + 5.0f) * 0.05f);
    Rotate(dx, dy, m_phi, x, y);
}

WaveFilter::WaveFilter() : PlugInFilter("Wave", "Intensity", 28, "Waves", 24, "Resolution", 1) {}

void WaveFilter::Prepare()
{
    PrepareCommon();
    m_amplitude = m_m * 0.33333334f;
    m_frequency = m_n * 0.2f;
}

void WaveFilter::Transform(float& x, float& y)
{
    // The horizontal shift follows y measured from half the width and the
    // vertical one x measured from half the height, as the filter always did.
    const float x0 = x;
    const float y0 = y;
    // The second line needs the x from before the first one changes it, hence the copies. The
    // defaults 28 and 24 give shifts up to 9.33 pixels and a wavelength of 75 pixels.
    x = x0 + m_amplitude * Sin((y0 - m_cx) * m_frequency);
    y = y0 + m_amplitude * Cos((x0 - m_cy) * m_frequency);
}

PinchPunchFilter::PinchPunchFilter() : PlugInFilter("Pinch/Punch", "Intensity", 28, "Angle", 0, "Resolution", 1) {}

void PinchPunchFilter::Prepare()
{
    PrepareCommon();
    // Zero at intensity 18, positive below and negative above. The default 28 gives about -0.417,
    // which moves the source towards the centre and so enlarges the middle.
    m_k = 0.75f - m_m * 0.041666668f;
    m_theta = 360.0f - 10.0f * m_n;
    m_sx = m_width > 0 ? 180.0f / float(m_width) : 0.0f;
    m_sy = m_height > 0 ? 180.0f / float(m_height) : 0.0f;
}

void PinchPunchFilter::Transform(float& x, float& y)
{
    const float dx = x - m_cx;
    const float dy = y - m_cy;
    const float r = float(std::sqrt(double(Square(dx) + Square(dy))));
    const float fx = m_cx != 0 ? (m_cx - r) / m_cx : 0.0f;
    const float fy = m_cy != 0 ? (m_cy - r) / m_cy : 0.0f;
    // The sine is 0 at the top and bottom edges and 1 halfway between; fx falls from 1 at the
    // centre to 0 at r = m_cx and is negative beyond.
    const float x1 = x + Sin(y * m_sy) * fx * dx * m_k;
    const float y1 = y + Sin(x * m_sx) * fy * dy * m_k;
    Rotate(x1 - m_cx, y1 - m_cy, m_theta, x, y);
}
