/*
 * Checks how an image hot spot and a list of hot spots treat their shapes, and which archive bytes
 * they read and write. Polygons are built point by point, then scaled, moved and copied, with
 * point list and bounds compared along the way. Expected records are spelled out in hex and used
 * for both storing and loading, which holds the two directions to one layout. Damaged records must
 * end in a CArchiveException, and a list that fails to load must keep its earlier contents.
 */
#include "document/ImageMap.h"

#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ArchiveBytes;

namespace {

// A hot spot without a point list gives an empty vector, so a missing and an empty list look alike
// here; tests that care compare GetPoints() with nullptr.
std::vector<CPoint> Points(const CImageMap& map)
{
    std::vector<CPoint> out;
    if (map.GetPoints())
        out.assign(map.GetPoints()->begin(), map.GetPoints()->end());
    return out;
}

// The list ends up one longer than the points passed in, because a polygon repeats its first point
// at the end: two points give three entries.
std::unique_ptr<CImageMap> Polygon(std::initializer_list<CPoint> points)
{
    auto map = std::make_unique<CImageMap>(CImageMap::kPolygon);
    for (const CPoint& p : points)
        map->AddPoint(p);
    map->UpdateBounds();
    return map;
}

// The object record of a CArrayPoint (first use of the class).
std::vector<BYTE> PointsRecord(const char* body)
{
    // ffff announces a class not yet named in the archive, 0000 is its schema and 0b00 the name
    // length, 11. The body is a 32-bit count, then x and y of each point.
    return Concat({Hex("ffff 0000 0b00"), Text("CArrayPoint"), Hex(body)});
}

}  // namespace

TEST(ImageMap, PolygonStaysClosed)
{
    CImageMap map(CImageMap::kPolygon);
    map.AddPoint(CPoint(1, 1));
    // The first point is entered twice, as start and as closing point; later ones go in before the
    // closing copy.
    EXPECT_EQ(Points(map), (std::vector<CPoint>{{1, 1}, {1, 1}}));
    map.AddPoint(CPoint(5, 1));
    map.AddPoint(CPoint(5, 5));
    EXPECT_EQ(Points(map), (std::vector<CPoint>{{1, 1}, {5, 1}, {5, 5}, {1, 1}}));
    // "Last" is the point before the closing copy, so (5, 5) moves and the polygon stays closed.
    map.SetLastPoint(CPoint(6, 6));
    EXPECT_EQ(Points(map), (std::vector<CPoint>{{1, 1}, {5, 1}, {6, 6}, {1, 1}}));
    EXPECT_EQ(map.GetMemorySize(), 10 + 4 * 8);

    // No list yet: nothing to move.
    CImageMap empty(CImageMap::kPolygon);
    empty.SetLastPoint(CPoint(3, 3));
    EXPECT_EQ(empty.GetPoints(), nullptr);
}

TEST(ImageMap, BoundsScaleAndOffset)
{
    auto poly = Polygon({{1, 1}, {5, 5}});
    EXPECT_EQ(poly->m_rcBounds, CRect(1, 1, 6, 6));
    poly->Scale(0.5, 2.0);
    EXPECT_EQ(Points(*poly), (std::vector<CPoint>{{0, 2}, {2, 10}, {0, 2}}));
    // The bounds follow from the scaled points, one past the largest: 2 + 1 = 3 and 10 + 1 = 11.
    // Scaling the old rectangle instead would put the bottom at 6 x 2 = 12.
    EXPECT_EQ(poly->m_rcBounds, CRect(0, 2, 3, 11));
    poly->Offset(-3, 1);
    EXPECT_EQ(Points(*poly), (std::vector<CPoint>{{-3, 3}, {-1, 11}, {-3, 3}}));
    EXPECT_EQ(poly->m_rcBounds, CRect(-3, 3, 0, 12));

    CImageMap rect;
    rect.m_rcBounds = CRect(10, 10, 21, 21);
    rect.Scale(0.5, 0.5);
    EXPECT_EQ(rect.m_rcBounds, CRect(5, 5, 10, 10));
    // Truncation is toward zero on both sides of the origin.
    rect.m_rcBounds = CRect(-21, -21, 21, 21);
    rect.Scale(0.5, 0.5);
    EXPECT_EQ(rect.m_rcBounds, CRect(-10, -10, 10, 10));
    rect.Offset(2, 3);
    EXPECT_EQ(rect.m_rcBounds, CRect(-8, -7, 12, 13));

    CImageMap circle(CImageMap::kCircle);
    circle.m_rcBounds = CRect(0, 0, 10, 10);
    circle.Scale(2, 3);
    EXPECT_EQ(circle.m_rcBounds, CRect(0, 0, 20, 30));
}

TEST(ImageMap, CopyIsExact)
{
    auto poly = Polygon({{1, 1}, {5, 5}});
    poly->m_strLink = "http://a";
    poly->m_strAltText = "b";
    CImageMap copy;
    copy.Copy(*poly);
    EXPECT_EQ(copy.GetShape(), CImageMap::kPolygon);
    EXPECT_EQ(copy.GetURL(), CString("http://a"));
    EXPECT_EQ(copy.m_strAltText, CString("b"));
    EXPECT_EQ(copy.m_rcBounds, CRect(1, 1, 6, 6));
    EXPECT_EQ(Points(copy), Points(*poly));
    // The copy needs a point list of its own; a shared one would have two owners.
    EXPECT_NE(copy.GetPoints(), poly->GetPoints());
    // 8 characters of link, 1 of alt text, 10 fixed, and 8 bytes for each of three points.
    EXPECT_EQ(copy.GetMemorySize(), 8 + 1 + 10 + 3 * 8);

    CImageMap rect;
    poly->Copy(rect);
    EXPECT_EQ(poly->GetShape(), CImageMap::kRectangle);
    EXPECT_EQ(poly->GetPoints(), nullptr);
}

// After the leading number come two length-prefixed strings, the shape (0, rectangle), left, top,
// right and bottom as 32-bit values, and 0000, the null object tag, as a rectangle has no point
// list.
static const char* const kRectBody = "0b000000 0161 0162 00000000 0a000000 14000000 1e000000 28000000 0000";

TEST(ImageMap, RecordRoundTrip)
{
    CImageMap rect;
    rect.m_strLink = "a";
    rect.m_strAltText = "b";
    rect.m_rcBounds = CRect(10, 20, 30, 40);
    EXPECT_EQ(ToHex(SerializeToBytes(rect)), ToHex(Hex(kRectBody)));

    auto poly = Polygon({{1, 1}, {5, 5}});
    const auto polyBytes = Concat({Hex("0b000000 00 00 02000000 01000000 01000000 06000000 06000000"),
                                   PointsRecord("03000000 01000000 01000000 05000000 05000000 01000000 01000000")});
    EXPECT_EQ(ToHex(SerializeToBytes(*poly)), ToHex(polyBytes));

    CImageMap loaded;
    EXPECT_EQ(SerializeFromBytes(loaded, polyBytes), 0u);
    EXPECT_EQ(loaded.GetShape(), CImageMap::kPolygon);
    EXPECT_EQ(loaded.m_rcBounds, CRect(1, 1, 6, 6));
    EXPECT_EQ(Points(loaded), Points(*poly));
    // Loading into a hot spot that is still a polygon shows that the old shape and point list are
    // replaced.
    EXPECT_EQ(SerializeFromBytes(loaded, Hex(kRectBody)), 0u);
    EXPECT_EQ(loaded.GetShape(), CImageMap::kRectangle);
    EXPECT_EQ(loaded.GetPoints(), nullptr);
    EXPECT_EQ(loaded.GetURL(), CString("a"));
    EXPECT_EQ(loaded.m_rcBounds, CRect(10, 20, 30, 40));
}

TEST(ImageMap, DamagedRecordsAreArchiveErrors)
{
    const std::vector<std::vector<BYTE>> bad = {
        // Shape 3 and shape -1.
        Hex("0b000000 00 00 03000000 00000000 00000000 00000000 00000000 0000"),
        Hex("0b000000 00 00 ffffffff 00000000 00000000 00000000 00000000 0000"),
        // A polygon with no point list, and with a list of one point.
        Hex("0b000000 00 00 02000000 00000000 00000000 00000000 00000000 0000"),
        Concat({Hex("0b000000 00 00 02000000 00000000 00000000 00000000 00000000"),
                PointsRecord("01000000 01000000 01000000")}),
        // A point list longer than the record.
        Concat({Hex("0b000000 00 00 02000000 00000000 00000000 00000000 00000000"),
                PointsRecord("ffffff0f 01000000 01000000")}),
        // Cut short inside the bounds.
        Hex("0b000000 00 00 00000000 00000000 0000"),
    };
    for (const auto& bytes : bad) {
        CImageMap map;
        EXPECT_THROW(SerializeFromBytes(map, bytes), CArchiveException) << ToHex(bytes);
    }
}

TEST(ImageMapArray, RecordRoundTrip)
{
    CImageMapArray maps;
    auto first = std::make_unique<CImageMap>();
    first->m_strLink = "a";
    first->m_strAltText = "b";
    first->m_rcBounds = CRect(10, 20, 30, 40);
    // The list takes over the raw pointer, so the unique_ptr has to let go of it.
    maps.Add(first.release());
    maps.Add(new CImageMap(CImageMap::kCircle));
    EXPECT_EQ(maps.GetMemorySize(), 4 + 12 + 10);

    // The class takes archive index 1 and the first hot spot index 2. The second hot spot
    // therefore names its class by 0180, which is 0x8000 plus index 1.
    const auto bytes = Concat({Hex("0b000000 02000000 ffff 0b00 0900"), Text("CImageMap"), Hex(kRectBody),
                               Hex("0180 0b000000 00 00 01000000 00000000 00000000 00000000 00000000 0000")});
    EXPECT_EQ(ToHex(Store([&](CArchive& ar) { maps.Serialize(ar); })), ToHex(bytes));

    CImageMapArray loaded;
    loaded.Add(new CImageMap);
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), 0u);
    ASSERT_EQ(loaded.GetSize(), 2);
    EXPECT_EQ(loaded[0]->GetURL(), CString("a"));
    EXPECT_EQ(loaded[1]->GetShape(), CImageMap::kCircle);
}

TEST(ImageMapArray, SharedOrMissingObjectsAreRejected)
{
    const auto head = Concat({Hex("0b000000 02000000 ffff 0b00 0900"), Text("CImageMap"), Hex(kRectBody)});
    struct Case {
        std::vector<BYTE> bytes;
        int cause;
    };
    // Back references count classes and objects alike. In the shared list case CImageMap is 1, the
    // first hot spot 2, CArrayPoint 3 and its list 4, hence the closing 0400. The oversized count
    // must be refused before the null entry behind it is judged, or the cause would be
    // genericException.
    const Case bad[] = {
        // The second hot spot is the first one again: two owners.
        {Concat({head, Hex("0200")}), CArchiveException::badIndex},
        // A null hot spot.
        {Concat({head, Hex("0000")}), CArchiveException::genericException},
        // Two polygons sharing one point list.
        {Concat({Hex("0b000000 02000000 ffff 0b00 0900"), Text("CImageMap"),
                 Hex("0b000000 00 00 02000000 00000000 00000000 00000000 00000000"),
                 PointsRecord("02000000 01000000 01000000 01000000 01000000"),
                 Hex("0180 0b000000 00 00 02000000 00000000 00000000 00000000 00000000 0400")}),
         CArchiveException::badIndex},
        // Negative and oversized counts.
        {Hex("0b000000 ffffffff"), CArchiveException::genericException},
        {Hex("0b000000 ffffff7f 0000"), CArchiveException::endOfFile},
    };
    for (const Case& c : bad) {
        CImageMapArray maps;
        maps.Add(new CImageMap);
        try {
            Load(c.bytes, [&](CArchive& ar) { maps.Serialize(ar); });
            ADD_FAILURE() << "loaded " << ToHex(c.bytes);
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << ToHex(c.bytes);
        }
        // A failed load leaves the list as it was.
        EXPECT_EQ(maps.GetSize(), 1);
    }
}
