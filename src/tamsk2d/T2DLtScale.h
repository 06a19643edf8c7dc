// Scale along the axes: m11 = rx, m22 = ry.
#pragma once

#include "tamsk2d/T2DLtBase.h"

// Holds only the two factors; cross terms and offsets come from the base getters, which return 0,
// so the origin stays fixed.
class T2DLtScale : public T2DLtBase {
    DECLARE_SERIAL(T2DLtScale)
public:
    T2DLtScale() = default;
    T2DLtScale(float rx, float ry) : m_rx(rx), m_ry(ry) {}
    T2DLtScale(const T2DLtScale& other) : T2DLtBase(), m_rx(other.m_rx), m_ry(other.m_ry) {}
    T2DLtScale& operator=(const T2DLtScale& other);
    ~T2DLtScale() override = default;

    // Accepts zero and negative factors: zero flattens an axis and leaves no inverse, negative
    // mirrors it.
    void Set(float rx, float ry)
    {
        m_rx = rx;
        m_ry = ry;
    }
    float GetRx() const { return m_rx; }
    float GetRy() const { return m_ry; }
    void SetRx(float rx) { m_rx = rx; }
    void SetRy(float ry) { m_ry = ry; }
    int ApplyToX(int x) const;
    int ApplyToY(int y) const;

    float GetM11() const override { return m_rx; }
    float GetM22() const override { return m_ry; }
    bool IsIdentity() const override { return m_rx == 1.0f && m_ry == 1.0f; }
    // Lets ApplyToR map the edges directly instead of boxing four corners; a negative factor then
    // swaps opposite edges.
    bool IsRotateOrShear() const override { return false; }
    // Both factors non-zero (and their reciprocals finite).
    bool HasInverse() const override;
    T2DLtGeneral GetInverseAsGeneral() const override;
    void SetToIdentity() override { Set(1, 1); }
    void ApplyToPP(POINT* dst, const POINT* src, int n) const override;

    // Hides the base comparison for T2DLtScale objects; comparing with another kind of transform
    // needs a T2DLtBase reference.
    bool operator==(const T2DLtScale& other) const { return m_rx == other.m_rx && m_ry == other.m_ry; }
    bool operator!=(const T2DLtScale& other) const { return !(*this == other); }
    // Multiplies the factors.
    T2DLtScale& operator+=(const T2DLtScale& other);
    // (1/rx, 1/ry); the identity when a factor is 0.
    T2DLtScale GetInverse() const;

    void Serialize(CArchive& ar) override;

private:
    // Factors of 1 make a default object the identity.
    float m_rx = 1;
    float m_ry = 1;
};
