/*
 * Carries out raster operations on the pixels listed by a CCoverage, either by writing the 32-bit
 * words of a QImage or by painting through a QPainter. Both ways first work out from the operation
 * code whether pattern, source and destination matter, then ask GdiPaint and GdiSource for P and
 * S; a pixel that one of them declines is left alone. The image path computes the result directly,
 * while the painter path builds a temporary picture and lets a composition mode mix it in. Apply
 * limits itself to the bounds only, so the caller clips the coverage first. A painter borrowed
 * with BeginPainter is given back with EndPainter.
 */
#include "platform/gdi/DCDevice.h"

#include <algorithm>

namespace {

// Compares the results for P = 1 with those for P = 0: 0x5A has 5 against A and needs the pattern,
// 0x66 has 6 twice and does not.
bool UsesPattern(uint8_t rop) { return ((rop >> 4) & 0x0F) != (rop & 0x0F); }

}  // namespace

// ---------------------------------------------------------------------------
// CImageDevice

CImageDevice::CImageDevice(QImage* pImage) : CImageDevice(nullptr, pImage) {}

// The conversion replaces the caller's image in place. Both accepted formats store a pixel as one
// 32-bit word, which Apply relies on when it casts scan lines to uint32_t. Only owner is held by
// the device; the image pointer itself is never deleted here.
CImageDevice::CImageDevice(std::shared_ptr<void> owner, QImage* pImage) : m_owner(std::move(owner)), m_pImage(pImage)
{
    if (m_pImage && !m_pImage->isNull() && m_pImage->format() != QImage::Format_ARGB32 &&
        m_pImage->format() != QImage::Format_RGB32)
        *m_pImage = m_pImage->convertToFormat(QImage::Format_ARGB32);
}

QRect CImageDevice::Bounds() const
{
    if (!m_pImage || m_pImage->isNull())
        return QRect();
    return QRect(0, 0, m_pImage->width(), m_pImage->height());
}

void CImageDevice::Apply(const CCoverage& cov, const GdiPaint& paint, const GdiSource* pSrc, uint8_t rop)
{
    QRect b = Bounds();
    // 0xAA is the operation that returns D, so there is nothing to write.
    if (b.isEmpty() || rop == 0xAA)
        return;
    bool usesP = UsesPattern(rop);
    bool usesS = pSrc && GdiRopUsesSource(rop);
    bool usesD = GdiRopUsesDest(rop);
    bool onlyS = usesS && !usesP && !usesD;
    bool opaqueFormat = m_pImage->format() == QImage::Format_RGB32;
    // Plain fills and plain copies, the bulk of a repaint, in whole runs;
    // they give the pixels the general loop below gives.
    if (rop == 0xF0 && !paint.pattern) {
        const uint32_t v = 0xFF000000u | (paint.rgb & 0xFFFFFFu);
        for (const GdiSpan& s : cov.Spans()) {
            if (s.y < b.top() || s.y > b.bottom())
                continue;
            // Spans exclude x1 while QRect::right() is the last pixel inside, hence the + 1.
            int x0 = std::max(s.x0, b.left()), x1 = std::min(s.x1, b.right() + 1);
            auto* row = reinterpret_cast<uint32_t*>(m_pImage->scanLine(s.y));
            if (x0 < x1)
                std::fill(row + x0, row + x1, v);
        }
        return;
    }
    if (rop == 0xCC && pSrc && !pSrc->monochrome) {
        // RGB32 expects 0xFF in its unused top byte, so it is forced there; in ARGB32 the source's
        // own alpha is copied.
        const uint32_t forced = opaqueFormat ? 0xFF000000u : 0u;
        const int left = pSrc->dest.left(), top = pSrc->dest.top();
        for (const GdiSpan& s : cov.Spans()) {
            if (s.y < b.top() || s.y > b.bottom())
                continue;
            // The maps cover only pSrc->dest, so the coverage must lie within that rectangle or
            // this index runs outside the vector.
            const int sy = pSrc->ymap[size_t(s.y - top)];
            if (sy < 0)
                continue;
            int x0 = std::max(s.x0, b.left()), x1 = std::min(s.x1, b.right() + 1);
            auto* row = reinterpret_cast<uint32_t*>(m_pImage->scanLine(s.y));
            const auto* from = reinterpret_cast<const uint32_t*>(pSrc->image.constScanLine(sy));
            const int* xmap = pSrc->xmap.data() - left;
            for (int x = x0; x < x1; ++x)
                if (const int sx = xmap[x]; sx >= 0)
                    row[x] = from[sx] | forced;
        }
        return;
    }
    for (const GdiSpan& s : cov.Spans()) {
        if (s.y < b.top() || s.y > b.bottom())
            continue;
        int x0 = std::max(s.x0, b.left()), x1 = std::min(s.x1, b.right() + 1);
        auto* row = reinterpret_cast<uint32_t*>(m_pImage->scanLine(s.y));
        for (int x = x0; x < x1; ++x) {
            uint32_t p = 0, sv = 0, sa = 255;
            // A transparent hatch gap, or below a spot outside the source, leaves the pixel
            // untouched.
            if (usesP && !paint.At(x, s.y, p))
                continue;
            if (usesS && !pSrc->At(x, s.y, sv, sa))
                continue;
            uint32_t d = row[x];
            // Complements in GdiRop3 also set the top byte, so it is cut off before the alpha is
            // put in.
            uint32_t res = GdiRop3(rop, p, sv, d) & 0xFFFFFFu;
            // Mixing operations keep the destination's alpha so that drawing
            // twice restores every byte; replacing ones make it opaque (or
            // take the source's alpha for a plain copy).
            uint32_t a = usesD ? (d >> 24) : onlyS ? sa : 255u;
            if (opaqueFormat)
                a = 255;
            row[x] = (a << 24) | res;
        }
    }
}

// The painter is kept in m_painter until EndPainter destroys it, which also ends painting on the
// image.
QPainter* CImageDevice::BeginPainter(const QRegion& clip)
{
    if (!m_pImage || m_pImage->isNull())
        return nullptr;
    m_painter = std::make_unique<QPainter>(m_pImage);
    m_painter->setClipRegion(clip);
    return m_painter.get();
}

void CImageDevice::EndPainter()
{
    m_painter.reset();
}

// ---------------------------------------------------------------------------
// CPainterDevice

CPainterDevice::CPainterDevice(QPainter* pPainter, const QRect& bounds, bool bPrinter)
    : m_pPainter(pPainter), m_bounds(bounds), m_bPrinter(bPrinter)
{
}

void CPainterDevice::Apply(const CCoverage& cov, const GdiPaint& paint, const GdiSource* pSrc, uint8_t rop)
{
    if (!m_pPainter || !m_pPainter->isActive() || rop == 0xAA)
        return;
    // The temporary picture is only as large as the visible part of the coverage.
    QRect box = cov.BoundingRect().intersected(m_bounds);
    if (box.isEmpty())
        return;
    bool usesP = UsesPattern(rop);
    bool usesS = pSrc && GdiRopUsesSource(rop);
    bool usesD = GdiRopUsesDest(rop);
    // Express D' = f(X, D) with one of the painter's modes.
    enum { Copy, Xor, And, Or } kind = Copy;
    if (usesD) {
        // Even bits of the code are results for D = 0, odd bits those for D = 1. If every pair
        // differs, D is flipped or kept, as in 0x66; if D = 0 always gives 0, as in 0x88, it is an
        // And; if D = 1 always gives 1, as in 0xEE, it is an Or.
        if (((rop ^ (rop >> 1)) & 0x55) == 0x55)
            kind = Xor;
        else if ((rop & 0x55) == 0)
            kind = And;
        else if ((rop & 0xAA) == 0xAA)
            kind = Or;
    }
    QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels not written below must not change the target: ones are neutral for And, zeros for Xor
    // and Or, and zero is transparent for SourceOver.
    img.fill(kind == And ? 0xFFFFFFFFu : 0u);
    for (const GdiSpan& s : cov.Spans()) {
        if (s.y < box.top() || s.y > box.bottom())
            continue;
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(s.y - box.top()));
        int x0 = std::max(s.x0, box.left()), x1 = std::min(s.x1, box.right() + 1);
        for (int x = x0; x < x1; ++x) {
            uint32_t p = 0, sv = 0, sa = 255;
            if (usesP && !paint.At(x, s.y, p))
                continue;
            if (usesS && !pSrc->At(x, s.y, sv, sa))
                continue;
            uint32_t v;
            // Evaluating the operation with the neutral D leaves just the operand to mix in. For
            // 0xBB, which is ~S | D, D = 0 yields ~S, and the Or mode then adds the real
            // destination.
            switch (kind) {
            case Xor: v = GdiRop3(rop, p, sv, 0) & 0xFFFFFFu; break;
            case And: v = 0xFF000000u | (GdiRop3(rop, p, sv, ~0u) & 0xFFFFFFu); break;
            case Or: v = GdiRop3(rop, p, sv, 0) & 0xFFFFFFu; break;
            default: v = 0xFF000000u | (GdiRop3(rop, p, sv, 0) & 0xFFFFFFu); break;
            }
            row[x - box.left()] = v;
        }
    }
    m_pPainter->save();
    // The coverage is in device pixels, so the painter's transform must not move it. Its clip
    // stays in force, and restore gives the owner's state back.
    m_pPainter->resetTransform();
    switch (kind) {
    case Xor: m_pPainter->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case And: m_pPainter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case Or: m_pPainter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    default: m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
    m_pPainter->drawImage(box.topLeft(), img);
    m_pPainter->restore();
}

bool CPainterDevice::DrawImage(const QRectF& target, const QImage& image, const QRectF& source, const QRegion& clip)
{
    // False sends Blit on to its pixel-by-pixel copy.
    if (!m_bPrinter || !m_pPainter || !m_pPainter->isActive())
        return false;
    m_pPainter->save();
    m_pPainter->resetTransform();
    m_pPainter->setClipRegion(clip, Qt::IntersectClip);
    m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A mirrored target flips the picture, as a negative extent does.
    const QRectF t = target.normalized();
    // Mirrors about the centre, so the picture flips within the same rectangle: a target from 30
    // to 10 is normalised to 10 to 30 with centre 20, and x = 10 lands on 30.
    QTransform flip;
    flip.translate(t.center().x(), t.center().y());
    flip.scale(target.width() < 0 ? -1 : 1, target.height() < 0 ? -1 : 1);
    flip.translate(-t.center().x(), -t.center().y());
    m_pPainter->setTransform(flip);
    m_pPainter->drawImage(t, image, source);
    m_pPainter->restore();
    return true;
}

QPainter* CPainterDevice::BeginPainter(const QRegion& clip)
{
    if (!m_pPainter || !m_pPainter->isActive())
        return nullptr;
    // This save is undone by EndPainter. The clip is set after the transform is reset, so it
    // counts in device pixels, and it narrows the painter's clip instead of replacing it.
    m_pPainter->save();
    m_pPainter->resetTransform();
    m_pPainter->setClipRegion(clip, Qt::IntersectClip);
    return m_pPainter;
}

// Call it once for each successful BeginPainter; an extra call would pop a state that the
// painter's owner saved.
void CPainterDevice::EndPainter()
{
    if (m_pPainter && m_pPainter->isActive())
        m_pPainter->restore();
}
