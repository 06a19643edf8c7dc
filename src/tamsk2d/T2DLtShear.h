// Shears along one axis: T2DLtShearX maps x' = x + s*y (m12 = s),
// T2DLtShearY maps y' = s*x + y (m21 = s).
#pragma once

#include "tamsk2d/T2DLtBase.h"

// Each class holds one shear factor and overrides a single matrix element getter to report it. A
// shear leaves the other coordinate alone, so shears along the same axis combine by adding their
// factors, and the inverse is the negated factor. Zero is both the default and the identity.
class T2DLtShearX : public T2DLtBase {
    DECLARE_SERIAL(T2DLtShearX)
public:
    T2DLtShearX() = default;
    explicit T2DLtShearX(float s) : m_s(s) {}
    T2DLtShearX(const T2DLtShearX& other) : T2DLtBase(), m_s(other.m_s) {}
    T2DLtShearX& operator=(const T2DLtShearX& other);
    ~T2DLtShearX() override = default;

    float Get() const { return m_s; }
    void Set(float s) { m_s = s; }

    float GetM12() const override { return m_s; }
    // The test is exact: a tiny factor still counts as a shear.
    bool IsIdentity() const override { return m_s == 0; }
    T2DLtGeneral GetInverseAsGeneral() const override;
    void SetToIdentity() override { m_s = 0; }

    // Adds the factors.
    T2DLtShearX& operator+=(const T2DLtShearX& other);
    // No division is needed: s = 0.5 takes (2, 4) to (4, 4), and -0.5 takes that back to (2, 4).
    T2DLtShearX GetInverse() const { return T2DLtShearX(-m_s); }

    void Serialize(CArchive& ar) override;

private:
    float m_s = 0;
};

class T2DLtShearY : public T2DLtBase {
    DECLARE_SERIAL(T2DLtShearY)
public:
    T2DLtShearY() = default;
    explicit T2DLtShearY(float s) : m_s(s) {}
    T2DLtShearY(const T2DLtShearY& other) : T2DLtBase(), m_s(other.m_s) {}
    T2DLtShearY& operator=(const T2DLtShearY& other);
    ~T2DLtShearY() override = default;

    float Get() const { return m_s; }
    void Set(float s) { m_s = s; }

    float GetM21() const override { return m_s; }
    bool IsIdentity() const override { return m_s == 0; }
    T2DLtGeneral GetInverseAsGeneral() const override;
    void SetToIdentity() override { m_s = 0; }

    // Adding works because x stays unchanged: 0.25 followed by 0.5 gives y + 0.75*x.
    T2DLtShearY& operator+=(const T2DLtShearY& other);
    T2DLtShearY GetInverse() const { return T2DLtShearY(-m_s); }

    void Serialize(CArchive& ar) override;

private:
    float m_s = 0;
};
