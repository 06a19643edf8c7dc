/*
 * Holds a rotation as one angle and derives the matrix entries from a sine table and the inverse
 * from the opposite angle. Setting and loading both keep the angle below 36000, the range
 * AssertValid checks.
 */
#include "Libraries/Geometry/LtRotate.h"

#include "Libraries/General/AssertException.h"
#include "Libraries/Geometry/AngleSine.h"
#include "Libraries/Geometry/LtGeneral.h"
#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(CLtRotate, CLtBase, 1)

namespace {
const char kSource[] = "Geometry\\Ltrotate";
}

void CLtRotate::SetAngle(int angle)
{
    m_nAngle = WORD(NormaliseAngle(angle));
}

float CLtRotate::Sin() const
{
    return float(double(AngleSine(m_nAngle)) / 32767.0);
}

float CLtRotate::Cos() const
{
    // Cosine is the sine a quarter turn further on; the modulo brings 35000 + 9000 = 44000 back to
    // 8000.
    return float(double(AngleSine((m_nAngle + 9000) % 36000)) / 32767.0);
}

bool CLtRotate::GetInverse(CLtGeneral& inverse) const
{
    inverse.Set(CLtRotate(m_nAngle == 0 ? 0 : 36000 - m_nAngle));
    return true;
}

void CLtRotate::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_nAngle;
        return;
    }
    WORD angle = 0;
    ar >> angle;
    if (angle >= 36000)
        ar.ThrowException(CArchiveException::badSchema);
    m_nAngle = angle;
}

void CLtRotate::AssertValid() const
{
    CLtBase::AssertValid();
    if (m_nAngle >= 36000)
        RaiseAssert(kSource, __LINE__);
}
