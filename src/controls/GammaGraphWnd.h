// A small graph of three gamma curves (red, green, blue).
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class CGammaGraphWnd : public QWidget {
public:
    using Curve = std::array<uint8_t, 256>;

    explicit CGammaGraphWnd(QWidget* parent = nullptr);

    // Curve value i: (i / 255)^(1 / gamma) x 255 + 0.5, clamped to 0..255
    // before it is made a whole number; gamma 0 leaves i.
    void SetGamma(float red, float green, float blue);
    // Channel 0 red, 1 green, 2 blue; null before the first SetGamma.
    const Curve* GetCurve(int channel) const;

    static Curve MakeCurve(float gamma);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<std::array<Curve, 3>> m_curves;
};
