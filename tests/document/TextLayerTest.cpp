/*
 * Checks text layers from their outline to their stored record: line breaks, alignment, the
 * rendered bitmap, deformation, hit testing, copying, old record schemas and the text dialog.
 * Setting text or a deformer on a layer gives it a new outline and image, and the tests compare
 * the two. Outlines are measured in eighths of a pixel and layers in whole pixels, hence the
 * factors of 8 throughout. The layers reach the active document and the dialog through an
 * installed host, which the fixture puts in place before each test and removes afterwards.
 */
#include "document/AppServices.h"
#include "document/CrestollDoc.h"
#include "document/ModelHost.h"
#include "document/Preferences.h"
#include "document/TextDialogHook.h"
#include "document/TextLayer.h"
#include "effects/core/Deformer.h"
#include "effects/core/DeformerCrestoll.h"
#include "effects/core/Quad.h"

#include "support/ArchiveBytes.h"
#include "raster/LockedLTB.h"
#include "tamsk2d/T2DOutline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace ArchiveBytes;

// fontconfig loses a few bytes for good while it parses its configuration.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its exact name, which is why it has C linkage. The
    // pattern covers leaks with that library in their call stack, and no others.
    return "leak:libfontconfig.so\n";
}

namespace {

// A negative height asks for the character height, a positive one for the cell height with its
// internal leading. The structure starts zeroed, so copying at most LF_FACESIZE - 1 characters
// leaves the name terminated.
LOGFONT DejaVu(LONG height)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, "DejaVu Sans", LF_FACESIZE - 1);
    return lf;
}

// Starts from an empty rectangle, which UnionRect ignores, so the first outline sets the box and a
// count of zero returns it empty.
CRect BoxOf(const T2DOutline& outline, int first, int count)
{
    CRect box;
    for (int i = first; i < first + count; ++i)
        box.UnionRect(box, outline.GetAt(i)->GetBBox());
    return box;
}

// The program around the layers: the active document and the text dialog.
struct TextHost : CModelHost {
    CCrestollDoc* doc = nullptr;
    std::function<bool(CTextDialogData&)> dialog;
    CCrestollDoc* GetActiveDocument() override { return doc; }
    // Without a dialog function this returns false, which the callers treat as a cancelled dialog.
    bool RunTextDialog(CTextDialogData& data) override { return dialog && dialog(data); }
};

class TextLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Preferences and the last dialog settings are global, so they are cleared first to keep
        // one test from steering the next.
        DeletePreferences();
        ResetTextDialogSettings();
        doc.SetSize(400, 300);
        doc.SetResolution(96);
        // At 96 dpi a 20-pixel font is 15 points (20 * 72 / 96), the pair of values that Make
        // passes to SetText.
        host.doc = &doc;
        host.Install();
    }
    void TearDown() override
    {
        // The host is a member of the fixture and must be uninstalled before it is destroyed, or
        // the program would keep a pointer to it.
        host.Uninstall();
        DeletePreferences();
    }

    // A text layer at (10, 20) with 20-pixel DejaVu Sans.
    std::unique_ptr<CTextLayer> Make(const char* text, int alignment = 0, COLORREF colour = 0x0000FF)
    {
        auto layer = std::make_unique<CTextLayer>();
        layer->SetPosition(CPoint(10, 20));
        layer->SetText(CString(text), DejaVu(-20), 15, colour, alignment, true);
        return layer;
    }

    CCrestollDoc doc;
    TextHost host;
};

} // namespace

TEST_F(TextLayerTest, LinesBreakAtCarriageReturnsOnly)
{
    // One 20-pixel line in outline units; the + 8 in the checks below allows one pixel more.
    const int h = 20 * CTextLayer::kOutlineScale;
    auto twoLines = Make("AB\r\nC")->GetOutline();
    ASSERT_EQ(twoLines->GetSize(), 3);  // one poly-polygon per visible character
    const CRect ab = BoxOf(*twoLines, 0, 2);
    const CRect c = BoxOf(*twoLines, 2, 1);
    EXPECT_GT(ab.top, 0);
    EXPECT_LE(ab.bottom, h + 8);
    EXPECT_GT(c.top, ab.top + h / 2);
    EXPECT_LE(c.bottom, 2 * h + 8);
    EXPECT_LT(c.left, ab.left + 2 * 8);  // starts the new line at the left

    auto oneLine = Make("A\nB")->GetOutline();
    EXPECT_LE(oneLine->GetBBox().bottom, h + 8);
    // A line feed alone does not break the line, so B sits to the right of A. The last entry is
    // taken instead of index 1, so the check holds whether or not the line feed has an entry of
    // its own.
    EXPECT_GT(BoxOf(*oneLine, oneLine->GetSize() - 1, 1).left, BoxOf(*oneLine, 0, 1).right - 8);
}

TEST_F(TextLayerTest, AlignmentLinesUpTheLinesOnTheWidest)
{
    for (int alignment : {0, 1, 2}) {
        auto outline = Make("WWW\rii", alignment)->GetOutline();
        // Three W and two i: the carriage return adds no outline, so the second line starts at
        // index 3.
        ASSERT_EQ(outline->GetSize(), 5);
        const CRect wide = BoxOf(*outline, 0, 3);
        const CRect narrow = BoxOf(*outline, 3, 2);
        switch (alignment) {
        case 0:
            EXPECT_LT(narrow.right, wide.right - 100);
            break;
        case 1:
            // The right edge is exclusive, so the last column is right - 1. Halving whole numbers
            // can put the two centres one unit apart.
            EXPECT_NEAR((narrow.left + narrow.right - 1) / 2, (wide.left + wide.right - 1) / 2, 1);
            break;
        case 2:
            EXPECT_EQ(narrow.right, wide.right);
            break;
        }
    }
}

TEST_F(TextLayerTest, ShortTextIsTrimmedFlattenedAndCut)
{
    // Blanks at the ends go before the text is cut to eight characters, and a line break or tab
    // becomes a single space. The dots are added even when nothing is cut. The last case counts
    // characters, not bytes: four two-byte letters and "abcd" are kept. Its literals are split
    // because "abcdef" would otherwise be read as more hex digits of \x9F.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  Hello World  ", "Hello Wo..."},
        {"Hi", "Hi..."},
        {"", "..."},
        {"a\r\nb\tc", "a b c..."},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F" "abcdef", "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F" "abcd..."},
    };
    for (const auto& c : cases) {
        CTextLayer layer;
        layer.SetText(CString(c.text), DejaVu(-20), 15, 0, 0, true);
        CString shortText;
        layer.GetShortText(shortText);
        EXPECT_STREQ(shortText.GetString(), c.expected) << c.text;
    }
}

TEST_F(TextLayerTest, RenderingFillsTheTextColourInsideABitmapThatHoldsIt)
{
    auto layer = Make("Tj", 0, 0x0000FF);  // red
    ASSERT_TRUE(layer->GetImage());
    const CRect box = layer->GetOutline()->GetBBox();
    // The bitmap must cover the whole outline but may exceed it by no more than two pixels in each
    // direction.
    EXPECT_GE(layer->GetWidth() * 8, box.right);
    EXPECT_GE(layer->GetHeight() * 8, box.bottom);
    EXPECT_LE(layer->GetWidth(), box.right / 8 + 2);
    EXPECT_LE(layer->GetHeight(), box.bottom / 8 + 2);
    const RasterSurface& s = layer->GetImage()->surface;
    int solid = 0;
    CPoint inkEnd(-1, -1);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Pixels are stored as blue, green, red, alpha, whereas a COLORREF has red in its
            // lowest byte; 0x0000FF therefore shows up in p[2].
            const uint8_t* p = s.pixels + y * GetSurfaceStride(&s) + x * 4;
            // Only opaque pixels are checked for the pure colour; partly covered edge pixels count
            // for the extent of the ink below.
            if (p[3] == 255) {
                ++solid;
                EXPECT_EQ(p[2], 255);  // red
                EXPECT_EQ(p[0], 0);
            }
            if (p[3] != 0)
                inkEnd = CPoint(std::max<int>(inkEnd.x, x), std::max<int>(inkEnd.y, y));
        }
    EXPECT_GT(solid, 20);
    // The ink reaches the outline's far edges: nothing was cut off.
    EXPECT_GE(inkEnd.x, (box.right - 1) / 8 - 1);
    // (bottom - 1) / 8 is the last pixel row the outline touches. One row less is accepted, as the
    // ink there may be too faint to show.
    EXPECT_GE(inkEnd.y, (box.bottom - 1) / 8 - 1);
}

TEST_F(TextLayerTest, DeformedBitmapsAreHeldToTheCanvas)
{
    auto layer = Make("Text");
    CMatrix3x3 huge;
    huge.SetScale(1000.0, 1000.0);
    CDeformer deformer;
    deformer.SetForwardMatrix(huge);
    layer->SetDeformer(&deformer, 0, 0, true);
    ASSERT_TRUE(layer->GetImage());
    // The limit is the canvas plus a tenth: 400 * 1.1 = 440 and 300 * 1.1 = 330.
    EXPECT_EQ(layer->GetSize(), CSize(440, 330));

}

TEST_F(TextLayerTest, PlainTextLargerThanTheCanvasIsKeptWhole)
{
    // Only deformations are held to the canvas: plain text may be larger
    // than the picture and is moved around whole.
    doc.SetSize(60, 40);
    auto layer = Make("Wide text, wider than the picture");
    ASSERT_TRUE(layer->GetImage());
    const CRect box = layer->GetOutline()->GetBBox();
    // For a canvas 60 wide, the limit for deformed text would be 66, so this width proves that
    // plain text is not held to it.
    EXPECT_GT(box.right / 8, 66);
    EXPECT_GE(layer->GetWidth() * 8, box.right);
    EXPECT_GE(layer->GetHeight() * 8, box.bottom);
}

TEST_F(TextLayerTest, PureTranslationsFoldIntoThePosition)
{
    auto layer = Make("Hi");
    CMatrix3x3 move;
    move.SetTranslation(80.0, -16.0);
    CDeformer deformer;
    deformer.SetForwardMatrix(move);
    layer->SetDeformer(&deformer, 10, 20, false);
    // Matrix translations are in outline units: 80 / 8 = 10 and -16 / 8 = -2, so (10, 20) becomes
    // (20, 18). Nothing is left to deform, so the layer keeps no deformer.
    EXPECT_EQ(layer->GetPosition(), CPoint(20, 18));
    EXPECT_EQ(layer->GetDeformer(), nullptr);

    CMatrix3x3 shear;
    shear.SetIdentity();
    shear.SetAt(1, 0, 0.5);
    deformer.SetForwardMatrix(shear);
    layer->SetDeformer(&deformer, 3, 4, true);
    ASSERT_NE(layer->GetDeformer(), nullptr);
    // The layer holds its own copy, so the caller may change or destroy the deformer it passed in.
    EXPECT_NE(layer->GetDeformer(), &deformer);
    EXPECT_EQ(layer->GetPosition(), CPoint(3, 4));
    auto copy = layer->CopyDeformer();
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetForwardMatrix().IsEqual(shear.GetData(), 0.0));
    layer->SetDeformer(nullptr, 3, 4, false);
    EXPECT_EQ(layer->GetDeformer(), nullptr);
}

TEST_F(TextLayerTest, HitTestFollowsTheGlyphsNotTheRectangle)
{
    auto layer = Make("I");
    const CRect box = layer->GetOutline()->GetBBox();
    // Dividing by 16 halves the sum of the edges and turns eighths into pixels; 10 and 20 are the
    // layer's position. The centre of an "I" lies on its stem.
    const CPoint centre(10 + (box.left + box.right) / 16, 20 + (box.top + box.bottom) / 16);
    EXPECT_TRUE(layer->HitTest(centre));
    EXPECT_FALSE(layer->HitTest(CPoint(10 + box.right / 8 + 3, centre.y)));
    EXPECT_FALSE(layer->HitTest(CPoint(10, 20)));  // inside the layer rectangle, outside the glyph

    layer->CropTo(CRect(5, 5, 50, 50));
    // The corner of the crop rectangle becomes the new origin, so the layer moves from (10, 20) to
    // (5, 15) and its glyph is found 5 pixels further left and up.
    EXPECT_EQ(layer->GetPosition(), CPoint(5, 15));
    EXPECT_TRUE(layer->HitTest(CPoint(centre.x - 5, centre.y - 5)));
}

TEST_F(TextLayerTest, DeformationKeepsItsCornersThroughTextEdits)
{
    auto layer = Make("Text");
    double q[8];
    // The corners run from bottom left over bottom right and top right to top left: (12, 58), (70,
    // 49), (66, 22), (15, 18).
    const double target[8] = {12, 70, 66, 15, 58, 49, 22, 18};  // x0..x3, y0..y3
    std::memcpy(q, target, sizeof q);
    CDeformerCrestoll d;
    // The quad is set first, then the layer is added as a job; the layer is checked for its
    // deformation only after Run.
    ASSERT_TRUE(d.SetQuadForText(layer.get(), q));
    d.AddTextLayerJob(layer.get(), false);
    d.Run();
    ASSERT_NE(layer->GetDeformer(), nullptr);
    // The position is the top left of the quad's bounding box: the smallest x is 12, the smallest
    // y is 18.
    EXPECT_EQ(layer->GetPosition(), CPoint(12, 18));
    double corners[8];
    layer->GetCornerPoints(corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], target[i], 0.2) << i;

    // The new text has a different box, so the old matrix would move the corners. They stay put
    // only if the deformation is worked out again for the new box.
    layer->SetText(CString("Longer text"), DejaVu(-30), 22, 0, 0, true);
    layer->GetCornerPoints(corners);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(corners[i], target[i], 0.2) << i;
    EXPECT_TRUE(layer->GetImage());

    // A quad that only moves the box folds into the position.
    auto plain = Make("Hi");
    plain->GetCornerPoints(q);
    for (int i = 0; i < 4; ++i) {
        q[i] += 5;
        q[i + 4] += 7;
    }
    CDeformerCrestoll move;
    ASSERT_TRUE(move.SetQuadForText(plain.get(), q));
    move.AddTextLayerJob(plain.get(), true);
    move.Run();
    EXPECT_EQ(plain->GetDeformer(), nullptr);
    // The shift of (5, 7) is added to the position: (10 + 5, 20 + 7).
    EXPECT_EQ(plain->GetPosition(), CPoint(15, 27));
    // Empty text has no box that could be mapped onto a quad, so the call refuses it.
    EXPECT_FALSE(move.SetQuadForText(Make("").get(), q));
}

TEST_F(TextLayerTest, CopyTakesTextSettingsAndAnOwnDeformer)
{
    auto layer = Make("Copy me", 2, 0x123456);
    CMatrix3x3 shear;
    shear.SetIdentity();
    shear.SetAt(1, 0, 0.25);
    CDeformer deformer;
    deformer.SetForwardMatrix(shear);
    layer->SetDeformer(&deformer, 1, 2, true);
    std::unique_ptr<CLayer> clone = CloneLayer(*layer);
    // CloneLayer returns the base type; the cast proves that the copy is still a text layer.
    auto* text = dynamic_cast<CTextLayer*>(clone.get());
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetText().GetString(), "Copy me");
    EXPECT_EQ(text->GetAlignment(), 2);
    EXPECT_EQ(text->GetColour(), 0x123456u);
    EXPECT_EQ(text->GetPointSize(), 15);
    EXPECT_STREQ(text->GetLogFont().lfFaceName, "DejaVu Sans");
    ASSERT_NE(text->GetDeformer(), nullptr);
    EXPECT_NE(text->GetDeformer(), layer->GetDeformer());
    EXPECT_TRUE(text->IsTextLayer());
}

TEST_F(TextLayerTest, RecordRoundTripsAndOlderSchemasConvert)
{
    auto layer = Make("Two\r\nlines", 1, 0x00A0B0C0);
    CMatrix3x3 shear;
    shear.SetIdentity();
    shear.SetAt(1, 0, 0.5);
    CDeformer deformer;
    deformer.SetForwardMatrix(shear);
    layer->SetDeformer(&deformer, 10, 20, true);

    // Starts at a value other than zero, so the check below proves that the loader set it and that
    // no byte was left unread.
    size_t left = 99;
    auto back = LoadObject<CTextLayer>(SaveObject(layer.get()), &left);
    ASSERT_TRUE(back);
    EXPECT_EQ(left, 0u);
    EXPECT_STREQ(back->GetText().GetString(), "Two\r\nlines");
    // Compares the whole structure, including the bytes after the end of the face name.
    EXPECT_EQ(std::memcmp(&back->GetLogFont(), &layer->GetLogFont(), sizeof(LOGFONT)), 0);
    EXPECT_EQ(back->GetPointSize(), 15);
    EXPECT_EQ(back->GetColour(), 0x00A0B0C0u);
    EXPECT_EQ(back->GetAlignment(), 1);
    EXPECT_TRUE(back->GetAntiAlias());
    ASSERT_NE(back->GetDeformer(), nullptr);
    EXPECT_TRUE(back->GetDeformer()->GetForwardMatrix().IsEqual(shear.GetData(), 0.0));
    EXPECT_EQ(back->GetSize(), layer->GetSize());

    // The text part of a plain layer record: schema, "Hi", font length at
    // `fontLength`, the font, point size, colour, alignment, no deformer,
    // anti-alias.
    CTextLayer plain;
    plain.SetText(CString("Hi"), DejaVu(-100), 33, 0x10203, 2, false);
    CLayer base;
    base.CLayer::Copy(plain);  // the same layer part, pixels included
    const std::vector<BYTE> record = SerializeToBytes(plain);
    // The base layer writes the same leading part, so its length is the offset where the text part
    // starts. If the two layers differed in pixels or name, this and later offsets would be wrong.
    const size_t schemaAt = SerializeToBytes(base).size();
    // Four bytes of schema, then "Hi" as one length byte and two characters.
    const size_t fontLength = schemaAt + 4 + 3;
    ASSERT_EQ(record.size(), fontLength + 2 + 60 + 4 + 4 + 2 + 2 + 4);
    EXPECT_EQ(ToHex({record.begin() + long(fontLength), record.begin() + long(fontLength) + 2}), "3c 00");

    // Schema 13: the point size comes from the height at 100 dpi, an unused
    // value follows it, and there is no anti-alias flag.
    std::vector<BYTE> old(record.begin(), record.end() - 4);
    old[schemaAt] = 13;
    const size_t pointSizeAt = fontLength + 2 + 60;
    // The filler is not zero, so that reading it as the colour by mistake would fail the colour
    // check below.
    old.insert(old.begin() + long(pointSizeAt) + 4, {0xEE, 0xEE, 0xEE, 0xEE});
    CTextLayer converted;
    EXPECT_EQ(SerializeFromBytes(converted, old), 0u);
    // 100 * 72 / 100 = 72: the stored point size of 33 is ignored, and so is the 96 dpi of the
    // document, which would give 75.
    EXPECT_EQ(converted.GetPointSize(), 72);
    // The layer was saved without anti-aliasing, but the old schema has no flag for it, so loading
    // turns it on.
    EXPECT_TRUE(converted.GetAntiAlias());
    EXPECT_EQ(converted.GetColour(), 0x10203u);

    // The font length must be exactly 60; one byte less or more is refused, since every later
    // field would be read from the wrong place.
    for (BYTE length : {0, 59, 61}) {
        std::vector<BYTE> bad = record;
        bad[fontLength] = length;
        CTextLayer damaged;
        EXPECT_THROW(SerializeFromBytes(damaged, bad), CArchiveException) << int(length);
    }
}

TEST_F(TextLayerTest, DialogCreatesAndEditsThroughTheHook)
{
    EXPECT_EQ(CreateTextLayer(CPoint(1, 2)), nullptr);  // no dialog: cancelled
    CTextLayer layer;
    EXPECT_FALSE(layer.EditText());

    GetPreferences()->SetForeColour(0x00445566);
    CTextDialogData seen;
    CString answer("Hello");
    // Captures by reference, so changing answer later changes what the dialog returns. The data is
    // copied before it is overwritten, which keeps what the caller passed in.
    host.dialog = [&](CTextDialogData& data) {
        seen = data;
        data.text = answer;
        data.font = DejaVu(-1);
        data.colour = 0x00112233;
        // Point size and alignment travel through the shared dialog settings, not through the data
        // structure.
        GetTextDialogSettings().lastPointSize = 24;
        GetTextDialogSettings().lastAlignment = 2;
        return true;
    };
    auto created = CreateTextLayer(CPoint(30, 40));
    ASSERT_TRUE(created);
    EXPECT_EQ(seen.colour, 0x00445566u);
    EXPECT_FALSE(seen.editing);
    EXPECT_EQ(created->GetPosition(), CPoint(30, 40));
    // The height is worked out from the point size, 24 * 96 / 72 = 32, and replaces the -1 set by
    // the dialog.
    EXPECT_EQ(created->GetLogFont().lfHeight, -32);  // 24 pt at 96 dpi
    EXPECT_EQ(created->GetAlignment(), 2);
    EXPECT_EQ(created->GetColour(), 0x00112233u);
    EXPECT_TRUE(created->GetImage());

    auto edited = Make("Old", 1);
    answer = "New";
    EXPECT_TRUE(edited->EditText());
    EXPECT_TRUE(seen.editing);
    EXPECT_STREQ(seen.text.GetString(), "Old");
    EXPECT_STREQ(edited->GetText().GetString(), "New");

    answer = "";
    // The dialog is confirmed here, but empty text still creates no layer.
    EXPECT_EQ(CreateTextLayer(CPoint(0, 0)), nullptr);
}
