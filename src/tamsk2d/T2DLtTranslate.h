// Translation: m13 = dx, m23 = dy.
#pragma once

#include "tamsk2d/T2DLtBase.h"

// Holds a pair of offsets in double precision and reports them as the translation elements of the
// matrix. Combining and inverting work on the unrounded values, so fractions add up across several
// steps. Integer points are moved by the rounded offsets, the same amount for each point unless a
// coordinate saturates.
class T2DLtTranslate : public T2DLtBase {
    DECLARE_SERIAL(T2DLtTranslate)
public:
    T2DLtTranslate() = default;
    T2DLtTranslate(double dx, double dy) : m_dx(dx), m_dy(dy) {}
    T2DLtTranslate(const T2DLtTranslate& other) : T2DLtBase(), m_dx(other.m_dx), m_dy(other.m_dy) {}
    explicit T2DLtTranslate(const CSize& size) : m_dx(size.cx), m_dy(size.cy) {}
    T2DLtTranslate& operator=(const T2DLtTranslate& other);
    ~T2DLtTranslate() override = default;

    void SetDx(double dx) { m_dx = dx; }
    void SetDy(double dy) { m_dy = dy; }
    void Set(double dx, double dy)
    {
        m_dx = dx;
        m_dy = dy;
    }
    void Set(const CSize& size) { Set(size.cx, size.cy); }
    double GetDx() const { return m_dx; }
    double GetDy() const { return m_dy; }

    double GetM13() const override { return m_dx; }
    double GetM23() const override { return m_dy; }
    // Compares the unrounded offsets: (0.25, 0) is not the identity, although ApplyToPP moves
    // nothing by it.
    bool IsIdentity() const override { return m_dx == 0 && m_dy == 0; }
    bool IsRotateOrShear() const override { return false; }
    T2DLtGeneral GetInverseAsGeneral() const override;
    void SetToIdentity() override { Set(0.0, 0.0); }
    // Rounds the offsets first, then moves every point by them.
    void ApplyToPP(POINT* dst, const POINT* src, int n) const override;

    // Adds the offsets.
    T2DLtTranslate& operator+=(const T2DLtTranslate& other);
    // Negation also suits rounded points: 2.5 rounds to 3 and -2.5 to -3.
    T2DLtTranslate GetInverse() const { return T2DLtTranslate(-m_dx, -m_dy); }

    void Serialize(CArchive& ar) override;

private:
    double m_dx = 0;
    double m_dy = 0;
};
