/*
 * Implements two mirrored shears, each with a single factor: the x shear adds s times y to x, the
 * y shear adds s times x to y.
 */
#include "tamsk2d/T2DLtShear.h"

#include "platform/framework/Archive.h"
#include "tamsk2d/T2DLtGeneral.h"

IMPLEMENT_SERIAL(T2DLtShearX, T2DLtBase, 1)
IMPLEMENT_SERIAL(T2DLtShearY, T2DLtBase, 1)

T2DLtShearX& T2DLtShearX::operator=(const T2DLtShearX& other)
{
    m_s = other.m_s;
    return *this;
}

T2DLtGeneral T2DLtShearX::GetInverseAsGeneral() const
{
    // Shearing leaves y alone, so -s undoes it: with s = 0.5, (10, 20) goes to (20, 20) and back.
    return T2DLtGeneral(1, -m_s, 0, 0, 1, 0);
}

T2DLtShearX& T2DLtShearX::operator+=(const T2DLtShearX& other)
{
    // Factors add up because y is the same for both shears.
    m_s += other.m_s;
    return *this;
}

void T2DLtShearX::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_s;
    } else {
        ar.EnsureAvailable(1, 4);
        ar >> m_s;
    }
}

T2DLtShearY& T2DLtShearY::operator=(const T2DLtShearY& other)
{
    m_s = other.m_s;
    return *this;
}

T2DLtGeneral T2DLtShearY::GetInverseAsGeneral() const
{
    // Here the negated factor sits in m21, as x is the untouched coordinate.
    return T2DLtGeneral(1, 0, 0, -m_s, 1, 0);
}

T2DLtShearY& T2DLtShearY::operator+=(const T2DLtShearY& other)
{
    m_s += other.m_s;
    return *this;
}

void T2DLtShearY::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_s;
    } else {
        ar.EnsureAvailable(1, 4);
        ar >> m_s;
    }
}
