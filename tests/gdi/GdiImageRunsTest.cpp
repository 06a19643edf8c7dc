// Plain fills and plain copies onto an image, which run in whole rows: the
// pixels inside the clip take the colour (or the nearest source pixel, with
// the source's alpha on an image that keeps alpha, opaque on one that does
// not), and nothing outside the clip or the destination changes.
#include "platform/gdi/ImageDC.h"

#include <QImage>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

constexpr QRgb kUntouched = 0x12345678u;

TEST(GdiImageRuns, FillsAndCopiesKeepToTheClipAndTheFormatsAlpha)
{
    // 2 x 2 source with four alphas.
    QImage source(2, 2, QImage::Format_ARGB32);
    source.setPixel(0, 0, 0x40112233u);
    source.setPixel(1, 0, 0x80445566u);
    source.setPixel(0, 1, 0xFF778899u);
    source.setPixel(1, 1, 0x00AABBCCu);
    CImageDC from(&source);
    const QRegion clip = QRegion(0, 0, 3, 6) + QRegion(3, 2, 3, 1);

    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format == QImage::Format_RGB32 ? "RGB32" : "ARGB32");
        const bool opaque = format == QImage::Format_RGB32;
        const QRgb untouched = opaque ? (kUntouched | 0xFF000000u) : kUntouched;
        const auto expect = [&](const QImage& image, const auto& inside) {
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 6; ++x) {
                    QRgb want = untouched;
                    if (clip.contains(QPoint(x, y)))
                        inside(x, y, want);
                    ASSERT_EQ(image.pixel(x, y), want) << "at " << x << ", " << y;
                }
        };

        QImage filled(6, 6, format);
        filled.fill(kUntouched);
        {
            CImageDC dc(&filled);
            CRgn region;
            region.CreateFromRegion(clip);
            dc.SelectClipRgn(&region);
            const CRect rect(1, 1, 5, 5);
            dc.FillSolidRect(&rect, 0x00CC8844);
        }
        expect(filled, [](int x, int y, QRgb& want) {
            if (x >= 1 && x < 5 && y >= 1 && y < 5)
                want = 0xFF4488CCu;
        });

        // Mirrored left to right and stretched twice over (0..4, 0..4).
        QImage copied(6, 6, format);
        copied.fill(kUntouched);
        {
            CImageDC dc(&copied);
            CRgn region;
            region.CreateFromRegion(clip);
            dc.SelectClipRgn(&region);
            ASSERT_TRUE(dc.StretchBlt(4, 0, -4, 4, &from, 0, 0, 2, 2, SRCCOPY));
        }
        expect(copied, [&](int x, int y, QRgb& want) {
            if (x >= 4 || y >= 4)
                return;
            const QRgb s = source.pixel(x < 2 ? 1 : 0, y / 2);
            want = opaque ? (s | 0xFF000000u) : s;
        });
    }
}

}  // namespace
