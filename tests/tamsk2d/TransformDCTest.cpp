/*
 * Draws through a transforming device context into a recording one and inspects the log, where a
 * call appears with the arguments that reached the device. Coordinates pass through the pushed
 * world transforms, innermost first, and then the view transform. Map mode 1 switches this on for
 * drawing, while some conversions and clipping apply it in either mode. Expected values are device
 * coordinates.
 */
#include <gtest/gtest.h>

#include "platform/gdi/RecordingDC.h"
#include "tamsk2d/T2DDC.h"
#include "tamsk2d/T2DLtScale.h"
#include "tamsk2d/T2DLtTranslate.h"
#include "tamsk2d/T2DOutline.h"
#include "tamsk2d/T2DPolyPolygon.h"

namespace {

struct TransformDCTest : ::testing::Test {
    CRecordingDC rec{CSize(200, 200)};
    // Must follow rec, whose address it takes, because members are built in the order they are
    // declared.
    T2DDC dc{&rec};

    // Valid after at least one recorded call. The reference should not be held across further
    // drawing, which adds to the log.
    const GdiRecord& Last() const { return rec.GetRecords().back(); }

    // The result is allocated with new, so a caller must wrap it or hand it on.
    static T2DPolyPolygon* Square(int l, int t, int r, int b)
    {
        auto* pp = new T2DPolyPolygon;
        pp->GetPoints().Add(CPoint(l, t));
        pp->GetPoints().Add(CPoint(r, t));
        pp->GetPoints().Add(CPoint(r, b));
        pp->GetPoints().Add(CPoint(l, b));
        // The count turns the four points into one polygon.
        pp->AddCount(4);
        return pp;
    }
};

TEST_F(TransformDCTest, RectangleIsPassedThroughOrDrawnAsMappedPolygon)
{
    // Map mode has not been set here, so the call arrives unchanged.
    dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(Last().ToString(), "Rectangle(0,0,10,10)");

    // A quarter turn: the rectangle must come out as a rotated polygon.
    dc.SetViewTransform(T2DLtGeneral(0, -1, 0, 1, 0, 0));
    // The six numbers are two rows of factors and offset, so x' = -y and y' = x.
    dc.SetMapMode(1);
    dc.Rectangle(0, 0, 10, 10);
    const GdiRecord& r = Last();
    ASSERT_EQ(r.name, "Polygon");
    // Five points of two values, with the first corner repeated at the end.
    ASSERT_EQ(r.args.size(), 10u);
    const CPoint corners[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        CPoint q = dc.GetTransform().ApplyToP(corners[i]);
        EXPECT_EQ(r.args[size_t(2 * i)], q.x) << i;
        EXPECT_EQ(r.args[size_t(2 * i + 1)], q.y) << i;
    }
    // The loop compares with the transform itself and would also pass for an identity. The corner
    // (10, 0) has to move, here to (0, 10).
    EXPECT_NE(CPoint(int(r.args[2]), int(r.args[3])), CPoint(10, 0));
}

TEST_F(TransformDCTest, WorldStackAppliesInnermostFirstThenView)
{
    dc.SetMapMode(1);
    dc.SetViewTransform(T2DLtGeneral(T2DLtTranslate(0, 50)));
    dc.PushWorldTransform(T2DLtTranslate(100, 0));  // A
    dc.PushWorldTransform(T2DLtScale(2, 2));        // B
    // B gives (2, 2), A moves it to (102, 2), and the view to (102, 52).
    dc.MoveTo(1, 1);
    EXPECT_EQ(Last().ToString(), "MoveTo(102,52)");
    dc.PopWorldTransform();
    dc.MoveTo(1, 1);
    EXPECT_EQ(Last().ToString(), "MoveTo(101,51)");
    dc.PopWorldTransform();
    dc.MoveTo(1, 1);
    EXPECT_EQ(Last().ToString(), "MoveTo(1,51)");
    dc.PopWorldTransform();  // empty stack: only recomputes
    EXPECT_EQ(dc.GetWorldTransformCount(), 0);
    dc.LineTo(1, 1);
    EXPECT_EQ(Last().ToString(), "LineTo(1,51)");
}

TEST_F(TransformDCTest, PointsConvertAlwaysRectanglesOnlyWhenMapped)
{
    dc.SetViewTransform(T2DLtGeneral(T2DLtScale(2, 2)));
    POINT p{3, 4};
    dc.LPtoDP(&p);
    EXPECT_EQ(CPoint(p), CPoint(6, 8));
    CRect r(1, 1, 2, 2);
    // Without map mode 1 the rectangle stays as it is, although the point above was doubled.
    dc.LPtoDP(&r);
    EXPECT_EQ(r, CRect(1, 1, 2, 2));
    dc.SetMapMode(1);
    dc.LPtoDP(&r);
    EXPECT_EQ(r, CRect(2, 2, 4, 4));
    dc.DPtoLP(&r);
    EXPECT_EQ(r, CRect(1, 1, 2, 2));
}

TEST_F(TransformDCTest, SingularViewKeepsIdentityInverse)
{
    // This matrix sends every point to (5, 5), so it cannot be inverted, and going back leaves a
    // point as it was.
    dc.SetViewTransform(T2DLtGeneral(0, 0, 5, 0, 0, 5));
    POINT p{7, 9};
    dc.DPtoLP(&p);
    EXPECT_EQ(CPoint(p), CPoint(7, 9));
}

TEST_F(TransformDCTest, TextPlacement)
{
    dc.SetMapMode(1);
    dc.SetViewTransform(T2DLtGeneral(1.5f, 0, 10, 0, 1.5f, 20));

    // The array is rewritten in place. Running totals of 4.5, 9 and 13.5 cut to 4, 9 and 13 differ
    // by 4, 5 and 4, so rounding does not build up along the text.
    int widths[3] = {3, 3, 3};
    dc.ExtTextOut(2, 2, 0, nullptr, CString("abc"), widths);
    EXPECT_EQ(widths[0], 4);
    EXPECT_EQ(widths[1], 5);
    EXPECT_EQ(widths[2], 4);
    EXPECT_EQ(Last().name, "ExtTextOut");
    // 2 x 1.5 + 10 = 13, and 2 x 1.5 + 20 = 23.
    EXPECT_EQ(Last().args[0], 13);
    EXPECT_EQ(Last().args[1], 23);

    dc.TextOut(2, 2, CString("x"));
    EXPECT_EQ(Last().ToString(), "TextOut(13,23,\"x\")");

    rec.ClearLog();
    int small[3] = {4, 4, 4};
    EXPECT_TRUE(dc.SmallTextOut(0, 0, CString("a b"), small));
    // The two words are recorded one by one, and the blank between them leaves no record.
    ASSERT_EQ(rec.GetRecords().size(), 2u);
    EXPECT_EQ(rec.GetRecords()[0].args[0], 10);
    EXPECT_EQ(rec.GetRecords()[1].args[0], 22);  // 10 + 8 x 1.5
    EXPECT_EQ(rec.GetRecords()[1].args[2], static_cast<long long>(RGB(0xC0, 0xC0, 0xC0)));

    // In map mode 0 this call draws nothing.
    dc.SetMapMode(0);
    rec.ClearLog();
    dc.SmallTextOut(0, 0, CString("ab"), small);
    EXPECT_TRUE(rec.GetRecords().empty());
}

TEST_F(TransformDCTest, DrawTextUsesBoxOfMappedCorners)
{
    dc.SetMapMode(1);
    dc.SetViewTransform(T2DLtGeneral(0, -1, 0, 1, 0, 0));
    CRect r(0, 0, 10, 20);
    CPoint corners[4];
    T2DDC::ConvertRectToPoints(r, corners);
    // An inverted box serves as the empty start: the first corner replaces all four edges, and
    // later ones widen it.
    TCRect box(99999999, 99999999, -99999999, -99999999);
    for (const CPoint& c : corners)
        box |= dc.GetTransform().ApplyToP(c);
    dc.DrawText(CString("t"), &r, 0);
    EXPECT_EQ(Last().name, "DrawText");
    EXPECT_EQ(CRect(int(Last().args[0]), int(Last().args[1]), int(Last().args[2]), int(Last().args[3])), CRect(box));
    // The caller's rectangle is overwritten with the mapped box.
    EXPECT_EQ(r, CRect(box));
}

TEST_F(TransformDCTest, ClipToOutlineIsUnionOfItsPolyPolygons)
{
    dc.SetMapMode(1);
    dc.SetViewTransform(T2DLtGeneral(T2DLtScale(2, 2)));
    T2DOutline outline;
    outline.Add(Square(0, 0, 10, 10), true);
    outline.Add(Square(20, 0, 30, 10), true);
    EXPECT_TRUE(dc.SetClipRegion(outline));
    // Visibility is asked in device units, where the squares cover x from 0 to 20 and from 40 to
    // 60. The point at 30 falls into the gap between them.
    EXPECT_TRUE(rec.PtVisible(5, 5));
    EXPECT_TRUE(rec.PtVisible(45, 15));
    EXPECT_FALSE(rec.PtVisible(30, 5));
    EXPECT_FALSE(rec.PtVisible(70, 5));
}

TEST_F(TransformDCTest, ClipToPolyPolygonClips)
{
    // Map mode is left unset, yet the clip is still doubled and covers 20 to 40 in both
    // directions.
    dc.SetViewTransform(T2DLtGeneral(T2DLtScale(2, 2)));
    std::unique_ptr<T2DPolyPolygon> pp(Square(10, 10, 20, 20));
    EXPECT_TRUE(dc.SetClipRegion(*pp));
    EXPECT_TRUE(rec.PtVisible(30, 30));
    EXPECT_FALSE(rec.PtVisible(5, 5));
    EXPECT_FALSE(rec.PtVisible(45, 30));
}

TEST_F(TransformDCTest, RectVisibleGrowsVertically)
{
    std::unique_ptr<T2DPolyPolygon> pp(Square(0, 10, 50, 20));
    dc.SetClipRegion(*pp);
    CRect above(0, 0, 10, 10);  // touches the clip only once grown
    EXPECT_TRUE(dc.RectVisible(&above));
    // Its rows lie within the clip but it starts right of x = 50, so widening sideways would
    // wrongly make it visible.
    CRect left(60, 12, 70, 18);
    EXPECT_FALSE(dc.RectVisible(&left));
}

TEST_F(TransformDCTest, OutlineAndCompatibleDCCopySettings)
{
    dc.SetMapMode(1);
    dc.SetDPUPI(300);
    dc.SetViewTransform(T2DLtGeneral(T2DLtTranslate(5, 5)));
    T2DOutline outline;
    outline.Add(Square(0, 0, 1, 1), true);
    EXPECT_TRUE(dc.Outline(outline));
    EXPECT_EQ(Last().name, "PolyPolygon");
    EXPECT_EQ(Last().args[Last().args.size() - 2], 5);  // last point (0, 1) moved by (5, 5)
    EXPECT_EQ(Last().args.back(), 6);

    T2DDC mem;
    mem.CreateCompatibleDC(&dc);
    EXPECT_EQ(mem.GetMapMode(), 1);
    EXPECT_EQ(mem.GetDPUPI(), 300u);
    EXPECT_EQ(mem.GetViewTransform(), dc.GetViewTransform());
    // Mapping a point proves that the combined transform was rebuilt, not just the view copied.
    EXPECT_EQ(mem.GetTransform().ApplyToP(CPoint(1, 1)), CPoint(6, 6));
}

}  // namespace
