// The document's server item: its extent and drawing, and the two clipboard
// formats a copy renders (the copy rectangle, white flattening, alpha kept
// in the private format, the selection mask, nothing for an empty copy).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DocumentFixture.h"
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/CrestollSrvrItem.h"
#include "document/DocParams.h"
#include "document/Layer.h"
#include "platform/gdi/RecordingDC.h"
#include "raster/LockedLTB.h"
#include "raster/RasterSurface.h"
#include "raster/Selection.h"
#include "support/ScriptedModelHost.h"

namespace {

// Catches what a copy puts on the clipboard: the host's handler stores the formats and counts the
// calls, so a test can read the bytes back or check that no call was made.
class CrestollSrvrItemTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // The handler captures this and writes to the members, so it is uninstalled in TearDown
        // while the object is still whole. Returning true reports the clipboard data as accepted.
        m_host.clipboard = [this](std::vector<ClipboardFormatData> formats) {
            ++m_puts;
            m_formats = std::move(formats);
            return true;
        };
        m_host.Install();
    }
    void TearDown() override
    {
        m_host.Uninstall();
        SetNewDocParams(CDocParams());
        DocumentFixture::TearDown();
    }

    // A transparent picture.
    static std::unique_ptr<CCrestollDoc> NewDoc(int width, int height)
    {
        SetNewDocParams(CDocParams(1, width, height, 96, CCrestollDoc::kBackgroundTransparent, 0));
        auto doc = std::make_unique<CCrestollDoc>();
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }

    // Fills a layer rectangle with one 0xAARRGGBB value.
    static void Paint(CLayer* layer, const CRect& rect, uint32_t argb)
    {
        // Writes straight into the surface in the layer's own coordinates, with no clipping, so
        // the rectangle must lie inside the bitmap. The stride is signed, hence the ptrdiff_t
        // arithmetic.
        RasterSurface& s = layer->GetImage()->surface;
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s))[x] = argb;
    }

    // Returns null for a format that was not copied. The pointer leads into m_formats and goes
    // stale when the next copy replaces that list.
    const std::vector<uint8_t>* Format(UINT format) const
    {
        for (const auto& f : m_formats)
            if (f.format == format)
                return &f.bytes;
        return nullptr;
    }

    ScriptedModelHost m_host;
    std::vector<ClipboardFormatData> m_formats;
    int m_puts = 0;
};

// Reads a packed DIB without owning it, so the byte vector must outlive it. Only the low two bytes
// of width and height are read, enough for the small test pictures.
struct Dib {
    int width = 0;
    int height = 0;
    const std::vector<uint8_t>* bytes = nullptr;

    explicit Dib(const std::vector<uint8_t>* b) : bytes(b)
    {
        // Missing or short data leaves the size at 0 x 0, so the tests' size assertions stop
        // before At follows a null pointer.
        if (!b || b->size() < 40)
            return;
        width = int((*b)[4] | (*b)[5] << 8);
        height = int((*b)[8] | (*b)[9] << 8);
    }
    // 0xAARRGGBB of a bottom-up 32-bit DIB.
    uint32_t At(int x, int y) const
    {
        // Pixels start after the 40-byte header, bottom row first, and 32-bit rows need no
        // padding. In a 5 x 10 picture, At(0, 0) reads at 40 + 9 * 5 * 4 = 220.
        const uint8_t* p = bytes->data() + 40 + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
};

}  // namespace

TEST_F(CrestollSrvrItemTest, ExtentIsInHimetricAndDrawingSetsTheCanvasAsWindow)
{
    auto doc = NewDoc(400, 300);
    CCrestollSrvrItem item(doc.get());
    CSize size;
    ASSERT_TRUE(item.OnGetExtent(DVASPECT_CONTENT, size));
    // One inch is 2540 HIMETRIC units: 400 * 2540 / 96 = 10583.3 and 300 * 2540 / 96 = 7937.5,
    // both cut down to whole units.
    EXPECT_EQ(size, CSize(10583, 7937));
    // Aspect 4 is DVASPECT_ICON, which the item does not provide.
    EXPECT_FALSE(item.OnGetExtent(4, size));
    // The extent is divided by the resolution, so zero has to be refused.
    doc->SetResolution(0);
    EXPECT_FALSE(item.OnGetExtent(DVASPECT_CONTENT, size));

    doc->SetResolution(96);
    Paint(doc->GetCurrentLayer(), CRect(0, 0, 400, 300), 0xFF102030);
    CRecordingDC dc(CSize(400, 300));
    ASSERT_TRUE(item.OnDraw(&dc, size));
    const std::vector<std::string> log = dc.GetLog();
    ASSERT_GT(log.size(), 3u);
    // Mode 8 is MM_ANISOTROPIC. It has to come first, because GDI ignores a window extent set
    // under a fixed mapping mode.
    EXPECT_EQ(log[0], "SetMapMode(8)");
    EXPECT_EQ(log[1], "SetWindowOrg(0,0)");
    EXPECT_EQ(log[2], "SetWindowExt(400,300)");
}

TEST_F(CrestollSrvrItemTest, CopyCoversTheContentInsideTheSelectionFlattenedOnWhiteOnlyForTheDib)
{
    auto doc = NewDoc(40, 30);
    CLayer* layer = doc->GetCurrentLayer();
    // Half-transparent red over (10, 5)-(20, 15).
    Paint(layer, CRect(10, 5, 20, 15), 0x80FF0000);

    const UINT privateFormat = GetSelectionClipboardFormat();
    struct Case {
        const char* name;
        CRect selection;  // empty: none
        CRect copied;
    };
    // Without a selection the copy rectangle is the bounds of the painted content. With one it is
    // the overlap: (15, 0)-(40, 30) and (10, 5)-(20, 15) meet in (15, 5)-(20, 15).
    const Case cases[] = {
        {"no selection", CRect(), CRect(10, 5, 20, 15)},
        {"selection over part", CRect(15, 0, 40, 30), CRect(15, 5, 20, 15)},
    };
    for (const Case& c : cases) {
        // The selection belongs to the document and would carry over from the case before.
        doc->GetSelection()->Clear();
        if (!c.selection.IsRectEmpty())
            doc->GetSelection()->SetRect(c.selection);
        CCrestollSrvrItem item(doc.get());
        EXPECT_EQ(item.GetCopyRect(), c.copied) << c.name;
        ASSERT_TRUE(item.CopyToClipboard()) << c.name;
        const Dib flat(Format(CF_DIB));
        const Dib alpha(Format(privateFormat));
        ASSERT_EQ(flat.width, c.copied.Width()) << c.name;
        ASSERT_EQ(flat.height, c.copied.Height()) << c.name;
        ASSERT_EQ(alpha.width, c.copied.Width()) << c.name;
        // 255 * 128 / 255 red on white: the other channels keep white's 127.
        const uint32_t blended = flat.At(0, 0);
        EXPECT_EQ(blended >> 24, 255u) << c.name;
        EXPECT_EQ((blended >> 16) & 0xFF, 255u) << c.name;
        EXPECT_NEAR(int(blended & 0xFF), 127, 1) << c.name;
        // The private format keeps alpha 128 and full red 255, so its colours are neither blended
        // with white nor multiplied by alpha.
        EXPECT_EQ(alpha.At(0, 0) >> 24, 128u) << c.name;
        EXPECT_EQ((alpha.At(0, 0) >> 16) & 0xFF, 255u) << c.name;
    }

    // A triangular selection: inside the copy rectangle but outside the mask
    // stays clear (white in the flattened copy).
    const RasterPoint triangle[] = {{10, 5}, {20, 5}, {10, 15}};
    ASSERT_TRUE(doc->GetSelection()->SetPolygon(triangle, 3, 0, 0, 1));
    CCrestollSrvrItem item(doc.get());
    ASSERT_TRUE(item.CopyToClipboard());
    const Dib flat(Format(CF_DIB));
    const Dib alpha(Format(privateFormat));
    // At does not check its coordinates, so the size is tested first; the exact width and height
    // of the polygon's bounds are left open.
    ASSERT_GT(alpha.width, 8);
    ASSERT_GT(alpha.height, 8);
    // Pixel (1, 1) of the copy is canvas (11, 6), near the triangle's right angle and inside it.
    // The far corner lies beyond the slanted edge.
    EXPECT_EQ(alpha.At(1, 1) >> 24, 128u);
    EXPECT_EQ(alpha.At(alpha.width - 1, alpha.height - 1) >> 24, 0u);
    EXPECT_EQ(flat.At(flat.width - 1, flat.height - 1), 0xFFFFFFFFu);

    // The copy is made when Copy runs: later painting does not reach it.
    const std::vector<uint8_t> copied = *Format(privateFormat);
    Paint(layer, CRect(0, 0, 40, 30), 0xFF00FF00);
    EXPECT_EQ(*Format(privateFormat), copied);
}

TEST_F(CrestollSrvrItemTest, MergedCopyCompositesEveryVisibleLayerInsideTheCurrentLayersContent)
{
    auto doc = NewDoc(20, 20);
    Paint(doc->GetLayer(0), CRect(0, 0, 20, 20), 0xFF0000FF);  // blue below
    auto top = std::make_unique<CLayer>();
    ASSERT_TRUE(top->CreateBitmap(20, 20, true));
    // AddLayer makes the new layer current, so its 5 x 5 block sets the copy rectangle, although
    // the blue layer fills the canvas.
    CLayer* upper = doc->AddLayer(std::move(top));
    Paint(upper, CRect(5, 5, 10, 10), 0x80FF0000);

    CCrestollSrvrItem item(doc.get());
    item.SetAllVisibleLayers(true);
    ASSERT_TRUE(item.CopyToClipboard());
    const Dib merged(Format(GetSelectionClipboardFormat()));
    ASSERT_EQ(merged.width, 5);
    const uint32_t p = merged.At(0, 0);
    // Half-transparent red over opaque blue comes out opaque: red 255 * 128 / 255 = 128, and blue
    // keeps the remaining 127.
    EXPECT_EQ(p >> 24, 255u);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(int(p & 0xFF), 127, 1);
}

TEST_F(CrestollSrvrItemTest, NothingToCopyLeavesTheClipboardAlone)
{
    auto doc = NewDoc(40, 30);
    {
        CCrestollSrvrItem item(doc.get());
        // A new transparent picture has no content, so the copy rectangle is empty even though
        // nothing is selected.
        EXPECT_TRUE(item.GetCopyRect().IsRectEmpty());
        EXPECT_FALSE(item.CopyToClipboard());
    }
    Paint(doc->GetCurrentLayer(), CRect(0, 0, 10, 10), 0xFFFFFFFF);
    // Content and selection both exist but do not overlap, which must fail in the same way as an
    // empty picture.
    doc->GetSelection()->SetRect(CRect(20, 20, 30, 30));
    CCrestollSrvrItem item(doc.get());
    EXPECT_FALSE(item.CopyToClipboard());
    // The handler has not been called at all, so both failures happen before the clipboard is
    // touched.
    EXPECT_EQ(m_puts, 0);
}

// A plain layer's copy is written straight into the DIBs: byte for byte what
// compositing it onto a white temporary layer and packing that gives, for
// every alpha, partial opacities, an odd width and a moved layer.
TEST_F(CrestollSrvrItemTest, PlainLayerCopyMatchesCompositingOntoWhite)
{
    auto doc = NewDoc(61, 23);
    CLayer* layer = doc->GetCurrentLayer();
    RasterSurface& s = layer->GetImage()->surface;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // The odd factors spread the alpha values over rows and columns: (0, 0) gets 1, (1, 0)
            // gets 30 and (0, 1) gets 72, wrapping at 256.
            const uint32_t a = uint32_t(x * 29 + y * 71 + 1) & 0xFF;
            const uint32_t argb = a << 24 | uint32_t(x * y & 0xFF) << 16 | uint32_t((y * 17 + x * 3) & 0xFF) << 8 |
                                  uint32_t((x * 13 + y) & 0xFF);
            reinterpret_cast<uint32_t*>(s.pixels + ptrdiff_t(y) * GetSurfaceStride(&s))[x] = argb;
        }
    // Builds the expected DIB the long way: a temporary layer the size of the copy rectangle,
    // filled with opaque or clear white, with the layer composited onto it. It reads the layer's
    // opacity and position at the time of the call, so it must run after they are set.
    auto general = [&](bool onWhite) {
        const CRect rect = CCrestollSrvrItem(doc.get()).GetCopyRect();
        auto image = std::make_unique<LockedLTB>(1, 2);
        EXPECT_TRUE(image->Create(rect.Width(), rect.Height(), 32, false));
        RasterSurface& w = image->surface;
        for (int y = 0; y < w.height; ++y)
            for (int x = 0; x < w.width; ++x)
                reinterpret_cast<uint32_t*>(w.pixels + ptrdiff_t(y) * GetSurfaceStride(&w))[x] =
                    onWhite ? 0xFFFFFFFFu : 0x00FFFFFFu;
        CLayer copy;
        copy.AttachBitmap(std::move(image), true);
        // Compositing works in canvas coordinates, so the temporary layer has to sit where the
        // copy rectangle does or the pixels would not line up.
        copy.SetPosition(rect.TopLeft());
        copy.Composite(layer, true);
        return copy.GetImage()->CreateDIB();
    };
    struct Case {
        int opacity;
        CPoint position;
    };
    // Opacity 0 must still produce a copy, so the copy rectangle cannot depend on opacity. The
    // position (-4, 3) pushes the layer over the left and bottom edges of the canvas.
    for (const Case& c : {Case{100, CPoint(0, 0)}, Case{37, CPoint(0, 0)}, Case{0, CPoint(0, 0)},
                          Case{100, CPoint(-4, 3)}}) {
        layer->SetOpacity(c.opacity);
        layer->SetPosition(c.position);
        CCrestollSrvrItem item(doc.get());
        ASSERT_TRUE(item.CopyToClipboard());
        ASSERT_NE(Format(CF_DIB), nullptr);
        EXPECT_EQ(*Format(CF_DIB), general(true)) << c.opacity;
        ASSERT_NE(Format(GetSelectionClipboardFormat()), nullptr);
        EXPECT_EQ(*Format(GetSelectionClipboardFormat()), general(false)) << c.opacity;
    }
}
