// Integer scale transform: (x, y) -> (trunc(x sx), trunc(y sy)).
#pragma once

#include "Libraries/Geometry/LtBase.h"

class CLtScale : public CLtBase {
    DECLARE_SERIAL(CLtScale)
public:
    CLtScale() = default;
    CLtScale(float sx, float sy) : m_sx(sx), m_sy(sy) {}
    CLtScale(const CLtScale& other) = default;
    CLtScale& operator=(const CLtScale& other) = default;

    float GetM11() const override { return m_sx; }
    float GetM22() const override { return m_sy; }

    bool IsIdentity() const override { return m_sx == 1.0f && m_sy == 1.0f; }
    bool HasRotation() const override { return false; }
    // Both factors non-zero and their reciprocals representable.
    bool IsInvertible() const override;
    // (1/sx, 1/sy); a zero factor leaves the identity and answers false.
    bool GetInverse(CLtGeneral& inverse) const override;
    void SetIdentity() override { m_sx = m_sy = 1.0f; }
    // From the last point to the first. Two zero factors leave the points
    // as they are.
    void MapPoints(POINT* destination, const POINT* source, int n) const override;

    void Serialize(CArchive& ar) override;

private:
    float m_sx = 1.0f;
    float m_sy = 1.0f;
};
