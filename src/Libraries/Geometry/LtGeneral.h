// The general integer affine transform: a 2x3 matrix with single-precision
// linear part and double-precision offsets, stored in that order.
#pragma once

#include "Libraries/Geometry/LtBase.h"

class CLtScale;
class CLtTranslate;

class CLtGeneral : public CLtBase {
    DECLARE_SERIAL(CLtGeneral)
public:
    CLtGeneral();
    CLtGeneral(float m11, float m12, double dx, float m21, float m22, double dy);
    CLtGeneral(const CLtBase& other);
    CLtGeneral(const CLtGeneral& other);
    // Maps the source rectangle onto the destination rectangle.
    CLtGeneral(const RECT& destination, const RECT& source);
    CLtGeneral& operator=(const CLtGeneral& other);
    CLtGeneral& operator=(const CLtBase& other);

    float GetM11() const override { return m_m11; }
    float GetM12() const override { return m_m12; }
    double GetDx() const override { return m_dx; }
    float GetM21() const override { return m_m21; }
    float GetM22() const override { return m_m22; }
    double GetDy() const override { return m_dy; }

    bool IsIdentity() const override;
    bool HasRotation() const override;
    // True when Invert finds a usable inverse (a non-zero determinant and
    // finite inverse coefficients).
    bool IsInvertible() const override;
    bool GetInverse(CLtGeneral& inverse) const override;
    void SetIdentity() override;
    CPoint MapPoint(int x, int y) const override;
    CRect MapRect(const RECT& rect) const override;

    // Copies the six coefficients of any transform.
    void Set(const CLtBase& other);
    void SetCoefficients(float m11, float m12, double dx, float m21, float m22, double dy);
    // Scales source width and height to the destination's (1 for a source
    // without width or height) and moves source left-top onto destination
    // left-top.
    void SetRectMapping(const RECT& destination, const RECT& source);

    // Afterwards this transform applies itself first and other after it.
    void Concatenate(const CLtBase& other);
    void Translate(const CLtTranslate& translate);
    void Scale(const CLtScale& scale);
    // The inverse. A singular matrix (or one whose inverse overflows) leaves
    // the identity in inverse and answers false.
    bool Invert(CLtGeneral& inverse) const;

    int MapX(int x) const;
    int MapY(int y) const;

    void Serialize(CArchive& ar) override;

private:
    float m_m11 = 1.0f;
    float m_m12 = 0.0f;
    double m_dx = 0.0;
    float m_m21 = 0.0f;
    float m_m22 = 1.0f;
    double m_dy = 0.0;
};
