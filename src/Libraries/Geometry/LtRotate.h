// Integer rotation by an angle in hundredths of a degree (0..35999, stored
// as 16 bits). With y pointing down a positive angle turns the x axis
// toward negative y. Sine and cosine come from the shared sine table.
#pragma once

#include "Libraries/Geometry/LtBase.h"

class CLtRotate : public CLtBase {
    DECLARE_SERIAL(CLtRotate)
public:
    CLtRotate() = default;
    // Any angle; it is kept normalised to 0..35999.
    explicit CLtRotate(int angle) { SetAngle(angle); }
    CLtRotate(const CLtRotate& other) = default;
    CLtRotate& operator=(const CLtRotate& other) = default;

    void SetAngle(int angle);
    int GetAngle() const { return m_nAngle; }

    float GetM11() const override { return Cos(); }
    float GetM12() const override { return Sin(); }
    float GetM21() const override { return -Sin(); }
    float GetM22() const override { return Cos(); }

    bool IsIdentity() const override { return m_nAngle == 0; }
    bool IsInvertible() const override { return true; }
    // The rotation by the opposite angle, as a general transform.
    bool GetInverse(CLtGeneral& inverse) const override;
    void SetIdentity() override { m_nAngle = 0; }

    // Loading refuses an angle of 36000 or more (badSchema).
    void Serialize(CArchive& ar) override;
    void AssertValid() const override;

private:
    float Sin() const;
    float Cos() const;

    WORD m_nAngle = 0;
};
