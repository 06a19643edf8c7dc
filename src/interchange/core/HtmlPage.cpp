/*
 * Builds the text of an HTML page around an exported picture and writes it to disk. BuildHtmlPage
 * chooses between a single picture and a table of slice files, then adds the image maps that the
 * pictures refer to. The writers append to one string, so the order of the calls is the order on
 * the page. Table and maps walk the same grid through GetSliceRect and take their names from
 * NameSliceFile; a change to either must reach both, or pictures lose their maps.
 */
#include "interchange/core/HtmlPage.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include "document/CrestollDoc.h"
#include "document/ImageMap.h"
#include "document/ImageSlice.h"
#include "document/Slices.h"
#include "platform/framework/SafeFile.h"

namespace {

struct PathParts {
    std::string folder;  // with its trailing '/'
    std::string title;
    std::string extension;  // without the dot
};

// The dot is looked for in the name alone, so one in a folder name does not count. Only the last
// dot splits: "a.b.png" gives the title "a.b" and the extension "png".
PathParts SplitPath(const std::string& path)
{
    PathParts parts;
    const size_t slash = path.rfind('/');
    parts.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) {
        parts.title = name;
    } else {
        parts.title = name.substr(0, dot);
        parts.extension = name.substr(dot + 1);
    }
    return parts;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Esc(const CString& text) { return HtmlEscape(text.GetString()); }

// A file we wrote, as the page refers to it: a URL path, then escaped for
// the attribute.
std::string FileRef(const std::string& name) { return HtmlEscape(PercentEncodePath(name)); }

// A missing guide list counts as no guides, which makes one row or column over the whole canvas.
int GuideCount(const CSlices* slices) { return slices ? int(slices->GetSize()) : 0; }

// Subtracting dx and dy moves document coordinates to the corner of the picture the map belongs
// to: a cell's left and top for a slice, 0 and 0 for the whole picture.
void WriteArea(std::string& out, const CImageMap& map, int dx, int dy)
{
    const CString& link = map.m_strLink;
    const CString& alt = map.m_strAltText;
    const CRect& b = map.m_rcBounds;
    switch (map.GetShape()) {
    case CImageMap::kPolygon: {
        out += "<AREA SHAPE=POLYGON HREF=\"" + Esc(link) + "\" ALT=\"" + Esc(alt) + "\" COORDS=\"\n";
        const CArrayPoint* points = map.GetPoints();
        const int count = points ? points->GetSize() : 0;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                out += ",";
                // Breaks the line after every tenth point, behind the comma, so the list remains
                // valid.
                if (i % 10 == 0)
                    out += "\n";
            }
            const CPoint p = points->GetAt(i);
            out += std::to_string(p.x - dx) + "," + std::to_string(p.y - dy);
        }
        out += "\">\n\n";
        break;
    }
    case CImageMap::kRectangle:
        out += "<AREA SHAPE=RECT HREF=\"" + Esc(link) + "\" ALT=\"" + Esc(alt) + "\" COORDS=\"" +
               std::to_string(b.left - dx) + "," + std::to_string(b.top - dy) + "," + std::to_string(b.right - dx) +
               "," + std::to_string(b.bottom - dy) + "\">\n";
        break;
    // The centre is the middle of the bounds and the radius half their width: with left 10, right
    // 50 and dx 5 the centre x is 25 and the radius 20.
    case CImageMap::kCircle: {
        const int cx = (b.left + b.right) / 2 - dx;
        const int cy = (b.top + b.bottom) / 2 - dy;
        out += "<AREA SHAPE=CIRCLE HREF=\"" + Esc(link) + "\" ALT=\"" + Esc(alt) + "\" COORDS=\"" +
               std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string((b.right - b.left) / 2) + "\">\n";
        break;
    }
    default: break;
    }
}

// Rows are measured one by one, so a matrix smaller than the guide grid is allowed. Null means the
// cell has no link or text of its own.
const CImageSlice* CellOf(const CCrestollDoc& doc, int row, int column)
{
    CImageSliceMatrix* matrix = doc.GetSliceMatrix();
    if (!matrix || row >= matrix->GetSize() || column >= matrix->GetAt(row)->GetSize())
        return nullptr;
    return matrix->GetCell(row, column);
}

}  // namespace

// Row 1 and column 2 of "out/pic.png" give "out/picH1V2.png"; both numbers start at 0.
std::string NameSliceFile(const std::string& basePath, int nRow, int nColumn)
{
    const PathParts parts = SplitPath(basePath);
    return parts.folder + parts.title + "H" + std::to_string(nRow) + "V" + std::to_string(nColumn) + "." +
           parts.extension;
}

int GetSliceRowCount(const CCrestollDoc& doc) { return GuideCount(doc.GetHorizontalSlices()) + 1; }
int GetSliceColumnCount(const CCrestollDoc& doc) { return GuideCount(doc.GetVerticalSlices()) + 1; }

// Guides at 100 and 250 on a canvas 300 high give rows 0-100, 100-250 and 250-300. The row and
// column must lie inside the grid, since the guide before them is read without a test.
CRect GetSliceRect(const CCrestollDoc& doc, int nRow, int nColumn)
{
    const CSlices* rows = doc.GetHorizontalSlices();
    const CSlices* columns = doc.GetVerticalSlices();
    const int w = doc.GetWidth(), h = doc.GetHeight();
    auto at = [](const CSlices* s, int i, int limit) {
        return std::clamp(int(s->GetAt(i)), 0, limit);
    };
    const int top = nRow == 0 ? 0 : at(rows, nRow - 1, h);
    const int bottom = nRow >= GuideCount(rows) ? h : at(rows, nRow, h);
    const int left = nColumn == 0 ? 0 : at(columns, nColumn - 1, w);
    const int right = nColumn >= GuideCount(columns) ? w : at(columns, nColumn, w);
    // Guides out of order would turn a cell inside out: 200 followed by 50 gives top 200 and
    // bottom 50. The bottom is raised to 200, so the cell is empty and gets skipped.
    return CRect(left, top, std::max(left, right), std::max(top, bottom));
}

// Text that already holds entities is escaped again, "&amp;" becoming "&amp;amp;", so pass raw
// text and pass it once. Single quotes stay, so the result belongs between double quotes.
std::string HtmlEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string PercentEncodePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    // The byte must be unsigned: as a negative char, a UTF-8 byte above 127 would index outside
    // kHex. The two bytes C3 A9 become "%C3%A9".
    for (unsigned char c : path) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (unreserved) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void CHtmlPageWriter::WriteSliceCell(std::string& out, const CCrestollDoc& doc, const std::string& picturePath,
                                     const CRect& rect, int nRow, int nColumn)
{
    const std::string file = NameSliceFile(picturePath, nRow, nColumn);
    const std::string name = FileRef(FileName(file));
    const std::string title = HtmlEscape(SplitPath(file).title);
    const CImageSlice* cell = CellOf(doc, nRow, nColumn);
    const std::string link = cell ? Esc(cell->m_strLink) : std::string();
    const std::string alt = cell ? Esc(cell->m_strAltText) : std::string();
    const std::string size =
        " WIDTH=" + std::to_string(rect.Width()) + " HEIGHT=" + std::to_string(rect.Height()) + " BORDER=0>";
    out += "<TD>";
    // The test is for hot spots anywhere in the document, not in this cell. The cell's link then
    // moves into the map, where WriteSliceImageMap adds it as an area; without hot spots it is a
    // plain anchor around the picture.
    if (doc.GetImageMapCount() > 0) {
        out += "<IMG SRC=\"" + name + "\" ALT=\"" + alt + "\" USEMAP=\"#" + title + "\" ISMAP=\"ISMAP\"" + size;
    } else {
        if (!link.empty())
            out += "<A HREF=\"" + link + "\">";
        out += "<IMG SRC=\"" + name + "\" ALT=\"" + alt + "\"" + size;
        if (!link.empty())
            out += "</A>";
    }
    out += "</TD>\n";
}

void CHtmlPageWriter::WriteSliceTable(std::string& out, const CCrestollDoc& doc, const std::string& picturePath)
{
    out += "<TABLE CELLSPACING=0 CELLPADDING=0 BORDER=0>\n";
    const int rows = GetSliceRowCount(doc), columns = GetSliceColumnCount(doc);
    for (int i = 0; i < rows; ++i) {
        // The row is collected first, so that one whose cells are all empty leaves no bare TR
        // behind. Skipped cells do not renumber the others: the file names keep the grid's own row
        // and column.
        std::string cells;
        for (int j = 0; j < columns; ++j) {
            // A cell without area has no file: it is neither written nor listed.
            const CRect r = GetSliceRect(doc, i, j);
            if (!r.IsRectEmpty())
                WriteSliceCell(cells, doc, picturePath, r, i, j);
        }
        if (!cells.empty())
            out += "<TR>\n" + cells + "</TR>\n";
    }
    out += "</TABLE>\n\n";
}

void CHtmlPageWriter::WriteImageMap(std::string& out, const CCrestollDoc& doc)
{
    out += "<MAP NAME=\"PreviewImageMap\">\n";
    // Runs from the last hot spot to the first because browsers take the first matching area where
    // areas overlap, so the later hot spot wins.
    for (int k = doc.GetImageMapCount() - 1; k >= 0; --k)
        if (const CImageMap* map = doc.GetImageMap(k))
            WriteArea(out, *map, 0, 0);
    out += "</MAP>\n\n";
}

void CHtmlPageWriter::WriteSliceImageMap(std::string& out, const CCrestollDoc& doc, const std::string& picturePath,
                                         const CRect& rect, int nRow, int nColumn)
{
    // The name must equal the USEMAP value from WriteSliceCell, which is the same slice file
    // title, escaped but not percent-encoded.
    out += "<MAP NAME=\"" + HtmlEscape(SplitPath(NameSliceFile(picturePath, nRow, nColumn)).title) + "\">\n";
    for (int k = doc.GetImageMapCount() - 1; k >= 0; --k) {
        const CImageMap* map = doc.GetImageMap(k);
        CRect overlap;
        // The bounds decide, not the exact shape, and the shape is not cut to the cell. One that
        // spans several cells is written into each map, with coordinates that may be negative: x
        // 90 in a cell starting at 100 becomes -10.
        if (map && overlap.IntersectRect(map->m_rcBounds, rect))
            WriteArea(out, *map, rect.left, rect.top);
    }
    const CImageSlice* cell = CellOf(doc, nRow, nColumn);
    // Comes after the hot spots so that they take precedence and the cell's link catches only the
    // rest of the picture.
    if (cell && (!cell->m_strLink.IsEmpty() || !cell->m_strAltText.IsEmpty())) {
        out += "<AREA SHAPE=RECT";
        if (!cell->m_strLink.IsEmpty())
            out += " HREF=\"" + Esc(cell->m_strLink) + "\"";
        if (!cell->m_strAltText.IsEmpty())
            out += " ALT=\"" + Esc(cell->m_strAltText) + "\"";
        out += " COORDS=\"0,0," + std::to_string(rect.Width()) + "," + std::to_string(rect.Height()) + "\">\n";
    }
    out += "</MAP>\n\n";
}

void CHtmlPageWriter::WriteSliceImageMaps(std::string& out, const CCrestollDoc& doc, const std::string& picturePath)
{
    const int rows = GetSliceRowCount(doc), columns = GetSliceColumnCount(doc);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const CRect r = GetSliceRect(doc, i, j);
            // The same test as in WriteSliceTable, so that the maps match the pictures written
            // there.
            if (!r.IsRectEmpty())
                WriteSliceImageMap(out, doc, picturePath, r, i, j);
        }
}

std::string CHtmlPageWriter::BuildHtmlPage(const CCrestollDoc& doc, const std::string& picturePath, bool sliceTable,
                                           bool preview)
{
    // Names, links and alternate texts are UTF-8.
    std::string out = "<HTML>\n<HEAD>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n";
    out += preview ? "<TITLE>Preview in Browser</TITLE>\n" : "<TITLE>Export Picture</TITLE>\n";
    out += "</HEAD>\n\n<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\">\n<CENTER>\n";
    // Asking for a table is not enough: without guides the page shows the one picture.
    const bool table = sliceTable && doc.HasSliceGuides();
    if (table)
        WriteSliceTable(out, doc, picturePath);
    else
        out += "<IMG BORDER=\"0\" SRC=\"" + FileRef(FileName(picturePath)) +
               "\" ALT=\"Exported picture\" USEMAP=\"#PreviewImageMap\" ISMAP=\"ISMAP\">\n\n";
    // Must agree with the test in WriteSliceCell, which points to a map exactly when there are hot
    // spots.
    if (doc.GetImageMapCount() > 0) {
        if (table)
            WriteSliceImageMaps(out, doc, picturePath);
        else
            WriteImageMap(out, doc);
    }
    out += "</BODY>\n</HTML>\n";
    return out;
}

std::string BuildHtmlPage(const CCrestollDoc& doc, const std::string& picturePath, bool sliceTable, bool preview)
{
    return CHtmlPageWriter::BuildHtmlPage(doc, picturePath, sliceTable, preview);
}

// Pictures that differ only in extension share a page: "pic.png" and "pic.gif" both give
// "pic.htm".
std::string HtmlPagePath(const std::string& picturePath)
{
    const PathParts parts = SplitPath(picturePath);
    return parts.folder + parts.title + ".htm";
}

bool WriteTextFileAtomically(const std::string& path, const std::string& text)
{
    // A new page is read by the browser like any other file in the folder.
    CSafeFile file;
    // The steps run in order and stop at the first failure, so Commit is reached only after the
    // whole text was written.
    return file.Open(path.c_str(), CSafeFile::askReadOnly, nullptr, 0644) && file.Write(text.data(), text.size()) &&
           file.Commit();
}
