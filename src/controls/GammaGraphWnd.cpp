/*
 * Turns three gamma values into 256-entry lookup curves and plots them in red, green and blue
 * inside a sunken frame. SetGamma builds the curves and schedules a repaint; paintEvent reads
 * them, and before the first SetGamma it paints just the empty frame. The picture is composed in
 * an off-screen image covering the whole widget, because WA_OpaquePaintEvent tells Qt not to clear
 * the background first.
 */
#include "controls/GammaGraphWnd.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

CGammaGraphWnd::CGammaGraphWnd(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

CGammaGraphWnd::Curve CGammaGraphWnd::MakeCurve(float gamma)
{
    Curve curve{};
    for (int i = 0; i < 256; ++i) {
        if (gamma == 0) {
            curve[size_t(i)] = uint8_t(i);
            continue;
        }
        // With gamma 2, entry 64 is sqrt(64 / 255) x 255 + 0.5 = 128.25, stored as 128. The
        // negated test below also sends a NaN to 0.
        double v = std::pow(i / 255.0, 1.0 / gamma) * 255.0 + 0.5;
        // Clamped as a real number: a negative gamma makes 0 infinite.
        if (!(v >= 0))
            v = 0;
        v = std::min(v, 255.0);
        curve[size_t(i)] = uint8_t(int(v));
    }
    return curve;
}

void CGammaGraphWnd::SetGamma(float red, float green, float blue)
{
    auto curves = std::make_unique<std::array<Curve, 3>>();
    (*curves)[0] = MakeCurve(red);
    (*curves)[1] = MakeCurve(green);
    (*curves)[2] = MakeCurve(blue);
    m_curves = std::move(curves);
    update();
}

// The pointer leads into m_curves, which the next SetGamma replaces, so fetch it again after that
// call.
const CGammaGraphWnd::Curve* CGammaGraphWnd::GetCurve(int channel) const
{
    if (!m_curves || channel < 0 || channel > 2)
        return nullptr;
    return &(*m_curves)[size_t(channel)];
}

void CGammaGraphWnd::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Button));
    QPainter p(&image);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    p.fillRect(inner, palette().color(QPalette::Base));
    const int h = height();
    const int w = inner.width();
    // A graph without height or width has no curve to draw.
    if (m_curves && h > 0 && w > 0) {
        const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
        for (int c = 0; c < 3; ++c) {
            const Curve& curve = (*m_curves)[size_t(c)];
            QPolygon line;
            line << QPoint(0, h);
            for (int x = inner.left(); x <= inner.right(); ++x) {
                // Scales columns to entries: with w 100, the column 50 past the left edge reads
                // entry 127.
                const int index = std::clamp((x - inner.left()) * 255 / w, 0, 255);
                line << QPoint(x, h - curve[size_t(index)] * 15 / h);
            }
            p.setPen(colours[c]);
            p.drawPolyline(line);
        }
    }
    // Sunken frame: shadow top-left, highlight bottom-right.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The painter has to release the image before another painter draws from it.
    p.end();
    QPainter(this).drawImage(0, 0, image);
}
