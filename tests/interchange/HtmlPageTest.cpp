// The HTML page beside an exported picture: exact text for the plain page,
// slices, maps, polygons and escaping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Slices.h"
#include "interchange/core/HtmlPage.h"

namespace {

// Start of the page when the last argument of BuildHtmlPage is false. With true the title becomes
// "Preview in Browser", so this text would not match there.
const char kHead[] = "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n"
                     "<TITLE>Export Picture</TITLE>\n</HEAD>\n\n"
                     "<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<CENTER>\n";

// Makes a rectangular hot spot ready for AddImageMap. The alternative text is fixed at "a", which
// is why the expected AREA lines below carry ALT="a".
std::unique_ptr<CImageMap> Rect(int l, int t, int r, int b, const char* link)
{
    auto map = std::make_unique<CImageMap>(CImageMap::kRectangle);
    map->m_rcBounds = CRect(l, t, r, b);
    map->m_strLink = link;
    map->m_strAltText = "a";
    return map;
}

TEST(HtmlPage, SliceFileNames)
{
    // The first number follows H and the second follows V, both placed before the extension, and
    // the folder part is kept.
    EXPECT_EQ(NameSliceFile("/x/pic.gif", 0, 2), "/x/picH0V2.gif");
    EXPECT_EQ(NameSliceFile("pic.jpg", 3, 1), "picH3V1.jpg");
}

TEST(HtmlPage, PlainPage)
{
    CCrestollDoc doc;
    // Slices are asked for here, but a document without guides still gives a single picture and no
    // table. SRC holds the bare file name, since the page lies in the same folder as the picture.
    EXPECT_EQ(BuildHtmlPage(doc, "/tmp/a/pic.jpg", true, false),
              std::string(kHead) +
                  "<IMG BORDER=\"0\" SRC=\"pic.jpg\" ALT=\"Exported picture\" USEMAP=\"#PreviewImageMap\" "
                  "ISMAP=\"ISMAP\">\n\n</BODY>\n</HTML>\n");
    EXPECT_EQ(HtmlPagePath("/tmp/a/pic.jpg"), "/tmp/a/pic.htm");
}

// File names become URL paths: '#' would start a fragment, '%' an escape,
// and spaces and non-ASCII letters are not URL characters.
TEST(HtmlPage, FileNamesArePercentEncoded)
{
    // Letters, digits, '-', '~', '_', '.' and the '/' between folders pass unchanged. Other
    // characters are encoded byte by byte from UTF-8, so one accented letter becomes two escapes.
    const struct {
        const char* name;
        const char* url;
    } cases[] = {
        {"photo #1 100%.jpg", "photo%20%231%20100%25.jpg"},
        {"Ünïcode-~_.png", "%C3%9Cn%C3%AFcode-~_.png"},
        {"a&b\"<c>?.gif", "a%26b%22%3Cc%3E%3F.gif"},
        {"dir/x.gif", "dir/x.gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncodePath(c.name), c.url) << c.name;

    CCrestollDoc doc;
    doc.SetSize(100, 50);
    EXPECT_NE(BuildHtmlPage(doc, "/d/photo #1 100%.jpg", false, false)
                  .find("SRC=\"photo%20%231%20100%25.jpg\" ALT=\"Exported picture\""),
              std::string::npos);
    // The guide at x = 40 cuts the 100-pixel width into columns of 40 and 60.
    // AddSliceRowOrColumn(true) follows it to add the matching column of slices.
    doc.GetVerticalSlices()->Add(40);
    doc.AddSliceRowOrColumn(true);
    const std::string table = BuildHtmlPage(doc, "/d/été #2.gif", true, false);
    // The slice suffix comes after the encoded name, so "%232H0V1" reads as an escaped '#', the
    // digit 2 and then H0V1.
    EXPECT_NE(table.find("<IMG SRC=\"%C3%A9t%C3%A9%20%232H0V1.gif\""), std::string::npos) << table;
}

TEST(HtmlPage, SingleMapEscapedAndInReverseOrder)
{
    CCrestollDoc doc;
    doc.AddImageMap(Rect(1, 2, 3, 4, "first"));
    auto circle = std::make_unique<CImageMap>(CImageMap::kCircle);
    // The circle is written as centre and radius in whole numbers: (10 + 21) / 2 = 15, (10 + 30) /
    // 2 = 20, and half the shorter side, 11 / 2 = 5.
    circle->m_rcBounds = CRect(10, 10, 21, 30);
    // The quote would end the HREF attribute early and turn the rest into an attribute of its own;
    // written as &quot; it stays part of the link.
    circle->m_strLink = "x\" onmouseover=\"alert(1)";
    circle->m_strAltText = "<b>&";
    doc.AddImageMap(std::move(circle));
    const std::string page = BuildHtmlPage(doc, "pic.gif", false, true);
    // The circle was added last and is listed first. A browser takes the first AREA that contains
    // the point, so where hot spots overlap the later one wins.
    const std::string map = "<MAP NAME=\"PreviewImageMap\">\n"
                            "<AREA SHAPE=CIRCLE HREF=\"x&quot; onmouseover=&quot;alert(1)\" ALT=\"&lt;b&gt;&amp;\" "
                            "COORDS=\"15,20,5\">\n"
                            "<AREA SHAPE=RECT HREF=\"first\" ALT=\"a\" COORDS=\"1,2,3,4\">\n</MAP>\n\n";
    EXPECT_NE(page.find(map), std::string::npos) << page;
    EXPECT_NE(page.find("<TITLE>Preview in Browser</TITLE>"), std::string::npos);
}

TEST(HtmlPage, PolygonTenPointsALine)
{
    CCrestollDoc doc;
    auto polygon = std::make_unique<CImageMap>(CImageMap::kPolygon);
    // The points are (0,1), (1,2) up to (23,24), so the start of the list is easy to recognise in
    // the text.
    for (int i = 0; i < 24; ++i)
        polygon->AddPoint(POINT{i, i + 1});
    polygon->UpdateBounds();
    polygon->m_strLink = "l";
    doc.AddImageMap(std::move(polygon));
    const std::string page = BuildHtmlPage(doc, "pic.gif", false, false);
    const size_t start = page.find("COORDS=\"\n");
    ASSERT_NE(start, std::string::npos);
    // The 9 skips COORDS=" and the line break after it, leaving the numbers up to the closing
    // quote.
    const std::string coords = page.substr(start + 9, page.find("\">", start) - start - 9);
    // 25 points (the closing copy of the first included): 10, 10 and 5.
    std::vector<int> perLine;
    size_t pos = 0;
    while (pos <= coords.size()) {
        const size_t end = coords.find('\n', pos);
        const std::string line = coords.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Two numbers make a point. A line of ten points has 19 commas, or 20 if it ends in one,
        // and both give 10 after the whole-number division.
        perLine.push_back(int(std::count(line.begin(), line.end(), ',') + 1) / 2);
        // The last line has no line break after it. If one stood before the closing quote, an
        // empty line would add a 0 to the counts and fail the check.
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    EXPECT_EQ(perLine, (std::vector<int>{10, 10, 5}));
    EXPECT_EQ(coords.substr(0, 8), "0,1,1,2,");
}

TEST(HtmlPage, SliceTableWithHotSpotAcrossTwoSlices)
{
    CCrestollDoc doc;
    doc.SetSize(100, 50);
    doc.GetVerticalSlices()->Add(40);
    doc.AddSliceRowOrColumn(true);
    doc.GetSlice(0, 1)->m_strLink = "next.html";
    // Spans x = 30 to 60 and so crosses the guide at 40, which means both slices need a copy of
    // it.
    doc.AddImageMap(Rect(30, 5, 60, 15, "hot"));
    const std::string page = BuildHtmlPage(doc, "/d/pic.gif", true, false);
    EXPECT_NE(page.find("<TD><IMG SRC=\"picH0V0.gif\" ALT=\"\" USEMAP=\"#picH0V0\" ISMAP=\"ISMAP\" WIDTH=40 "
                        "HEIGHT=50 BORDER=0></TD>\n"),
              std::string::npos)
        << page;
    // The first slice starts at 0, so the coordinates stay as they are. They are not clipped: 60
    // reaches past the slice's width of 40.
    EXPECT_NE(page.find("<MAP NAME=\"picH0V0\">\n<AREA SHAPE=RECT HREF=\"hot\" ALT=\"a\" COORDS=\"30,5,60,15\">\n"
                        "</MAP>\n\n"),
              std::string::npos);
    // Coordinates are relative to the slice: 30 - 40 = -10 and 60 - 40 = 20. The slice's own link
    // covers the whole 60 by 50 cell and comes last, so the hot spot is found before it.
    EXPECT_NE(page.find("<MAP NAME=\"picH0V1\">\n<AREA SHAPE=RECT HREF=\"hot\" ALT=\"a\" COORDS=\"-10,5,20,15\">\n"
                        "<AREA SHAPE=RECT HREF=\"next.html\" COORDS=\"0,0,60,50\">\n</MAP>\n\n"),
              std::string::npos)
        << page;
    // Exported without slices: one picture, its hot spots in PreviewImageMap.
    const std::string single = BuildHtmlPage(doc, "/d/pic.gif", false, false);
    EXPECT_EQ(single.find("<TABLE"), std::string::npos);
    EXPECT_NE(single.find("<MAP NAME=\"PreviewImageMap\">"), std::string::npos);
}

TEST(HtmlPage, EmptyCellsAreNotListed)
{
    CCrestollDoc doc;
    doc.SetSize(100, 50);
    // The second column then runs from 100 to 100. It has no width, so its file must not appear in
    // the table.
    doc.GetVerticalSlices()->Add(100);  // a guide on the right edge
    doc.AddSliceRowOrColumn(true);
    const std::string page = BuildHtmlPage(doc, "pic.gif", true, true);
    EXPECT_NE(page.find("picH0V0.gif"), std::string::npos);
    EXPECT_EQ(page.find("picH0V1.gif"), std::string::npos);
    EXPECT_TRUE(GetSliceRect(doc, 0, 1).IsRectEmpty());
}

TEST(HtmlPage, WrittenAtomically)
{
    char folder[] = "/tmp/htmlpageXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/p.htm";
    ASSERT_TRUE(WriteTextFileAtomically(path, "abc"));
    // The second text is shorter on purpose: writing over the old file without cutting it would
    // leave "dec".
    ASSERT_TRUE(WriteTextFileAtomically(path, "de"));
    FILE* f = std::fopen(path.c_str(), "rb");
    // Filled with zeros so that the two bytes read form a terminated string for the comparison.
    char text[8] = {};
    ASSERT_EQ(std::fread(text, 1, sizeof text, f), 2u);
    std::fclose(f);
    EXPECT_STREQ(text, "de");
    std::remove(path.c_str());
    EXPECT_EQ(rmdir(folder), 0);  // no temp file left behind
}

}  // namespace
