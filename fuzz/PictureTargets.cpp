// Picture files: metafiles (read and played), device-independent bitmaps.
#include "Fuzzer.h"

#include "Libraries/WindowsObjects/DIBitmap.h"
#include "Libraries/WindowsObjects/EnhMetafile.h"
#include "Libraries/WindowsObjects/Metafile.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageDC.h"
#include "platform/gdi/Region.h"

#include <QImage>

#include <memory>

namespace fuzz {
namespace {

// Something of every kind our recorder writes: objects, clipping, shapes,
// text, a bitmap.
void DrawEverything(CDC* pDC)
{
    // The 400 by 200 window has the same size as the frame Recorded passes to BeginRecord, so
    // coordinates from (0, 0) to (400, 200) span the whole picture.
    pDC->SetWindowOrg(0, 0);
    pDC->SetWindowExt(400, 200);
    pDC->SetBkColor(RGB(10, 20, 30));
    pDC->SetTextColor(RGB(200, 0, 0));
    pDC->SetPolyFillMode(2);
    CPen pen(0, 3, RGB(0, 0, 255));
    CBrush brush(RGB(255, 0, 0));
    pDC->SelectObject(&pen);
    pDC->SelectObject(&brush);
    pDC->Rectangle(0, 0, 200, 100);
    // The saved state is taken before the elliptic clip is selected. RestoreDC(-1) goes back to
    // it, so only the four shapes in between are clipped and the polygons and text after them are
    // not.
    pDC->SaveDC();
    CRgn clip;
    clip.CreateEllipticRgn(10, 10, 300, 150);
    pDC->SelectClipRgn(&clip);
    pDC->Ellipse(50, 20, 350, 180);
    pDC->RoundRect(5, 5, 100, 60, 10, 10);
    pDC->Pie(0, 0, 100, 100, 0, 50, 50, 0);
    pDC->Arc(100, 0, 200, 100, 100, 50, 150, 0);
    pDC->RestoreDC(-1);
    POINT poly[] = {{10, 190}, {100, 120}, {190, 190}, {300, 120}, {390, 190}, {200, 10}};
    // Polygon takes just the first three of the six points. PolyPolygon below uses all six, split
    // by counts into two triangles.
    pDC->Polygon(poly, 3);
    int counts[] = {3, 3};
    pDC->PolyPolygon(poly, counts, 2);
    pDC->MoveTo(0, 0);
    pDC->LineTo(400, 200);
    pDC->SetPixel(3, 3, RGB(1, 2, 3));
    CRgn region;
    region.CreatePolygonRgn(poly, 6, 1);
    CBrush green(RGB(0, 255, 0));
    pDC->FillRgn(&region, &green);
    CFont font;
    font.CreateFont(20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Sans");
    pDC->SelectObject(&font);
    pDC->TextOut(10, 10, CString("Fuzz"));
    CRect box(0, 0, 100, 40);
    // One advance for each of the four characters in "abcd"; the array must stay as long as the
    // string.
    const int dx[] = {10, 11, 12, 13};
    pDC->ExtTextOut(20, 30, 4 /*ETO_CLIPPED*/, &box, CString("abcd"), dx);
    // A 4 x 3 bitmap at 8 bits with a palette, and one at 24 bits.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 4;
    info.h.biHeight = 3;
    info.h.biPlanes = 1;
    info.h.biBitCount = 8;
    // Only four of the 256 palette slots are in use, so the info size passed to StretchDIBits
    // counts the header and four RGBQUADs, not the whole struct.
    info.h.biClrUsed = 4;
    for (int i = 0; i < 4; ++i)
        info.colours[i] = RGBQUAD{BYTE(i * 60), BYTE(255 - i * 60), BYTE(i * 20), 0};
    // Rows of a bitmap are padded to four bytes. Four pixels at one byte each fill a row exactly,
    // so 3 rows need 12 bytes, and every index is below biClrUsed.
    const BYTE bits8[12] = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
    pDC->StretchDIBits(0, 0, 40, 30, 0, 0, 4, 3, bits8, sizeof bits8, reinterpret_cast<BITMAPINFO*>(&info),
                       sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD), 0, 0x00CC0020);
    // The same header is reused without a palette, so the size passed below is the bare header. A
    // row is 4 * 3 = 12 bytes, again without padding, which gives the 36 bytes of bits24.
    info.h.biBitCount = 24;
    info.h.biClrUsed = 0;
    BYTE bits24[36];
    for (int i = 0; i < 36; ++i)
        bits24[i] = BYTE(i * 7);
    pDC->SetDIBitsToDevice(50, 50, 4, 3, 0, 0, 0, 3, bits24, sizeof bits24, reinterpret_cast<BITMAPINFO*>(&info),
                           sizeof(BITMAPINFOHEADER), 0);
}

// Makes a sample by recording DrawEverything into a picture of the given class, saving it to a
// scratch file and reading the bytes back. Recording has to end before the save, and pDC is not
// used after EndRecord.
template <class Picture>
Bytes Recorded(const char* extension, int nFlag)
{
    Picture picture;
    CDC* pDC = picture.BeginRecord(CRect(0, 0, 400, 200), 100, nullptr, nullptr);
    DrawEverything(pDC);
    picture.EndRecord(pDC);
    const std::string path = ScratchPath(extension);
    picture.SaveToFile(path.c_str(), nFlag, nullptr);
    return ReadFile(path);
}

// Reads the file and, when it reads, plays it into an image as the
// document would (scaled, and at its own size).
void LoadAndDraw(CGdiFile& picture, const char* extension, const Bytes& input)
{
    // LoadFromFile takes a path, so the input goes through a scratch file first.
    const std::string path = ScratchPath(extension);
    WriteFile(path, input);
    if (!picture.LoadFromFile(path.c_str()) || !picture.IsValid())
        return;
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(0);
    CImageDC dc(&image);
    picture.Draw(&dc, CRect(0, 0, 64, 48));
    // The second target starts 10 pixels left of the image and ends at 90, below its height of 48.
    // It is 30 by 85, so the picture is stretched unevenly and partly falls outside.
    picture.Draw(&dc, CRect(-10, 5, 20, 90));
}

Register wmf({"wmf",
              [] {
                  return std::vector<Bytes>{Recorded<CMetafile>("wmf", 1), Recorded<CMetafile>("wmf", 0)};
              },
              [](const Bytes& input) {
                  CMetafile picture;
                  LoadAndDraw(picture, "wmf", input);
              }});

Register emf({"emf", [] { return std::vector<Bytes>{Recorded<CEnhMetafile>("emf", 0)}; },
              [](const Bytes& input) {
                  CEnhMetafile picture;
                  LoadAndDraw(picture, "emf", input);
              }});

Register bmp({"bmp",
              [] {
                  std::vector<Bytes> samples;
                  // Every depth our writer makes, from the same picture.
                  for (int depth : {1, 4, 8, 24, 32}) {
                      // A width of 13 makes the rows need padding: at 24 bits, 39 bytes become 40.
                      // The largest channel values are 12 * 19 = 228, 6 * 36 = 216 and 18 * 12 =
                      // 216, so none overflows a byte.
                      QImage image(13, 7, QImage::Format_RGB32);
                      for (int y = 0; y < 7; ++y)
                          for (int x = 0; x < 13; ++x)
                              image.setPixel(x, y, qRgb(x * 19, y * 36, (x + y) * 12));
                      CImageDC dc(&image);
                      CDIBitmap dib;
                      dib.SetRecordDepth(depth);
                      CDC* pDC = dib.BeginRecord(CRect(0, 0, 13, 7), 96, nullptr, nullptr);
                      // A depth that cannot be recorded or saved adds no sample, so the list may
                      // hold fewer than five.
                      if (!pDC)
                          continue;
                      pDC->BitBlt(0, 0, 13, 7, &dc, 0, 0, 0x00CC0020);
                      dib.EndRecord(pDC);
                      const std::string path = ScratchPath("bmp");
                      if (dib.SaveToFile(path.c_str(), 0, nullptr))
                          samples.push_back(ReadFile(path));
                  }
                  return samples;
              },
              [](const Bytes& input) {
                  CDIBitmap picture;
                  LoadAndDraw(picture, "bmp", input);
              }});

}  // namespace

// Any extension other than "emf" gives a "wmf" recording, made with flag 1. It stands outside the
// unnamed namespace so that other sources can link to it.
Bytes RecordedPicture(const std::string& extension)
{
    return extension == "emf" ? Recorded<CEnhMetafile>("emf", 0) : Recorded<CMetafile>("wmf", 1);
}

}  // namespace fuzz
