// One parameter of a parametric shape: its display name, its range, its
// current value and the side of the shape's rectangle along which the shape
// tools offer its handle.
#pragma once

#include "platform/framework/Object.h"
#include "platform/framework/String.h"

class T2DFlexShapeParam : public CObject {
    DECLARE_SERIAL(T2DFlexShapeParam)
public:
    // Stored as a 32-bit integer.
    enum Handle_Pos {
        Handle_Left = 0,
        Handle_Top = 1,
        Handle_Right = 2,
        Handle_Bottom = 3,
    };

    T2DFlexShapeParam() = default;
    T2DFlexShapeParam(const CString& name, int nMin, int nMax, int nValue, Handle_Pos pos);
    T2DFlexShapeParam(const T2DFlexShapeParam& other);
    ~T2DFlexShapeParam() override;

    T2DFlexShapeParam& operator=(const T2DFlexShapeParam& other);
    // Names compare exactly (case matters), then range, value and side.
    bool operator==(const T2DFlexShapeParam& other) const;
    bool operator!=(const T2DFlexShapeParam& other) const { return !(*this == other); }

    // No range check: the callers keep the value between minimum and maximum.
    void SetValue(int nValue) { m_nValue = nValue; }

    const CString& GetName() const { return m_Name; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    int GetValue() const { return m_nValue; }
    // Maximum - minimum (0 when they are equal).
    int GetRange() const { return m_nMax - m_nMin; }
    Handle_Pos GetPos() const { return m_Pos; }

    // Name, then minimum, maximum, value and side as 32-bit integers; no
    // schema word.
    void Serialize(CArchive& ar) override;

    CString m_Name;
    int m_nMin = 0;
    int m_nMax = 0;
    int m_nValue = 0;
    Handle_Pos m_Pos = Handle_Left;
};
