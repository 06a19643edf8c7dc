/*
 * Derives the four rotation coefficients from a single stored angle, asking it for sine and cosine
 * on each call. Inversion and composition work on the angle, so they stay free of matrix rounding.
 */
#include "tamsk2d/T2DLtRotate.h"

#include "platform/framework/Archive.h"
#include "tamsk2d/T2DLtGeneral.h"

IMPLEMENT_SERIAL(T2DLtRotate, T2DLtBase, 1)

T2DLtRotate& T2DLtRotate::operator=(const T2DLtRotate& other)
{
    m_angle = other.m_angle;
    return *this;
}

double T2DLtRotate::GetSin() const
{
    return m_angle.Sin();
}

double T2DLtRotate::GetCos() const
{
    return m_angle.Cos();
}

float T2DLtRotate::GetM11() const
{
    // Nothing is cached, so mapping an array evaluates sine and cosine anew for each point. A
    // T2DLtGeneral copy reads each coefficient once.
    return float(GetCos());
}

float T2DLtRotate::GetM12() const
{
    return float(GetSin());
}

float T2DLtRotate::GetM21() const
{
    return float(-GetSin());
}

float T2DLtRotate::GetM22() const
{
    return float(GetCos());
}

bool T2DLtRotate::IsIdentity() const
{
    return m_angle.Get() == 0;
}

T2DLtGeneral T2DLtRotate::GetInverseAsGeneral() const
{
    return T2DLtGeneral(GetInverse());
}

void T2DLtRotate::SetToIdentity()
{
    m_angle.Set(0);
}

T2DLtRotate& T2DLtRotate::operator+=(const T2DLtRotate& other)
{
    m_angle += other.m_angle;
    return *this;
}

T2DLtRotate T2DLtRotate::GetInverse() const
{
    const int v = m_angle.Get();
    // 9000 becomes 27000; 0 is kept apart because 36000 would leave the stored range.
    return T2DLtRotate(TCAngle(v != 0 ? 36000 - v : 0));
}

void T2DLtRotate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        m_angle.Serialize(ar);
        return;
    }
    // Read into a local first, so a refused angle leaves m_angle unchanged.
    TCAngle angle;
    angle.Serialize(ar);
    // A full turn or more is no stored rotation (and its inverse would be
    // out of range).
    if (angle.Get() >= 36000)
        ar.ThrowException(CArchiveException::badSchema);
    m_angle = angle;
}
