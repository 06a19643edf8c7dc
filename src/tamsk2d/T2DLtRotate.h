// Rotation by an angle in hundredths of a degree: m11 = m22 = cos,
// m12 = sin, m21 = -sin (clockwise on a y-down screen).
#pragma once

#include "platform/common/TCAngle.h"
#include "tamsk2d/T2DLtBase.h"

class T2DLtRotate : public T2DLtBase {
    DECLARE_SERIAL(T2DLtRotate)
public:
    T2DLtRotate() = default;
    explicit T2DLtRotate(const TCAngle& angle) : m_angle(angle) {}
    T2DLtRotate(const T2DLtRotate& other) : T2DLtBase(), m_angle(other.m_angle) {}
    T2DLtRotate& operator=(const T2DLtRotate& other);
    ~T2DLtRotate() override = default;

    void Set(const TCAngle& angle) { m_angle = angle; }
    const TCAngle& GetAngle() const { return m_angle; }
    double GetSin() const;
    double GetCos() const;

    float GetM11() const override;
    float GetM12() const override;
    float GetM21() const override;
    float GetM22() const override;
    bool IsIdentity() const override;
    T2DLtGeneral GetInverseAsGeneral() const override;
    void SetToIdentity() override;

    // Adds the angles.
    T2DLtRotate& operator+=(const T2DLtRotate& other);
    // 36000 - v, or 0 for 0: stored angles lie in 0..35999.
    T2DLtRotate GetInverse() const;

    // Angles of 36000 or more are refused on loading.
    void Serialize(CArchive& ar) override;

private:
    TCAngle m_angle;
};
