// Integer translation: the offsets are truncated to integers before they
// are added, so (0.7, -0.7) moves nothing.
#pragma once

#include "Libraries/Geometry/LtBase.h"

class CLtTranslate : public CLtBase {
    DECLARE_SERIAL(CLtTranslate)
public:
    CLtTranslate() = default;
    CLtTranslate(double dx, double dy) : m_dx(dx), m_dy(dy) {}
    CLtTranslate(const CLtTranslate& other) = default;
    CLtTranslate& operator=(const CLtTranslate& other) = default;

    double GetDx() const override { return m_dx; }
    double GetDy() const override { return m_dy; }

    bool IsIdentity() const override { return m_dx == 0.0 && m_dy == 0.0; }
    bool HasRotation() const override { return false; }
    bool IsInvertible() const override { return true; }
    bool GetInverse(CLtGeneral& inverse) const override;
    void SetIdentity() override { m_dx = m_dy = 0.0; }
    // From the last point to the first, adding the truncated offsets.
    void MapPoints(POINT* destination, const POINT* source, int n) const override;

    void Serialize(CArchive& ar) override;

private:
    double m_dx = 0.0;
    double m_dy = 0.0;
};
