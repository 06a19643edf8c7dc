/*
 * Copies, compares and archives one shape parameter. The stream carries no field tags, so the
 * storing and loading branches of Serialize must keep the same order and integer widths.
 */
#include "tamsk2d/T2DFlexShapeParam.h"

#include "platform/framework/Archive.h"

IMPLEMENT_SERIAL(T2DFlexShapeParam, CObject, 1)

T2DFlexShapeParam::T2DFlexShapeParam(const CString& name, int nMin, int nMax, int nValue, Handle_Pos pos)
    : m_Name(name), m_nMin(nMin), m_nMax(nMax), m_nValue(nValue), m_Pos(pos)
{
}

// The CObject base starts fresh instead of being copied; the five fields are all that carries
// over.
T2DFlexShapeParam::T2DFlexShapeParam(const T2DFlexShapeParam& other)
    : CObject(), m_Name(other.m_Name), m_nMin(other.m_nMin), m_nMax(other.m_nMax), m_nValue(other.m_nValue),
      m_Pos(other.m_Pos)
{
}

T2DFlexShapeParam::~T2DFlexShapeParam() = default;

T2DFlexShapeParam& T2DFlexShapeParam::operator=(const T2DFlexShapeParam& other)
{
    if (this != &other) {
        m_Name = other.m_Name;
        m_nMin = other.m_nMin;
        m_nMax = other.m_nMax;
        m_nValue = other.m_nValue;
        m_Pos = other.m_Pos;
    }
    return *this;
}

bool T2DFlexShapeParam::operator==(const T2DFlexShapeParam& other) const
{
    return m_Name == other.m_Name && m_nMin == other.m_nMin && m_nMax == other.m_nMax &&
           m_nValue == other.m_nValue && m_Pos == other.m_Pos;
}

void T2DFlexShapeParam::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Name;
        // The side is written as an int to give the enum a definite stored type, matching the int
        // it is read into.
        ar << m_nMin << m_nMax << m_nValue << int(m_Pos);
    } else {
        // Read as a plain int so the range can be tested before the conversion: a stored 7 becomes
        // Handle_Left.
        int pos = 0;
        ar >> m_Name;
        ar >> m_nMin >> m_nMax >> m_nValue >> pos;
        // The side is an enumeration of four; its class sets it again after a
        // shape is loaded, so a foreign value is only kept within the enum.
        m_Pos = (pos >= Handle_Left && pos <= Handle_Bottom) ? Handle_Pos(pos) : Handle_Left;
    }
}
