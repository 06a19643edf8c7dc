// The small HTML page written beside an exported picture: the picture, or a
// table of its slices, centred, with client-side image maps for the
// document's hot spots. The text is a file format: it is written exactly,
// with attribute values escaped so that a link or alternate text cannot
// break out of its quotes.
#pragma once

#include <string>

#include "platform/framework/Rect.h"

class CCrestollDoc;

// base folder + base title + "H<row>V<column>" + "." + base extension.
std::string NameSliceFile(const std::string& basePath, int nRow, int nColumn);

// Rows and columns of the slice grid (guides + 1).
int GetSliceRowCount(const CCrestollDoc& doc);
int GetSliceColumnCount(const CCrestollDoc& doc);
// The cell's rectangle in document pixels; guides outside the canvas are
// cut to it, so a cell may be empty.
CRect GetSliceRect(const CCrestollDoc& doc, int nRow, int nColumn);

// '&', '<', '>' and '"' as entities; everything else unchanged.
std::string HtmlEscape(const std::string& text);
// A file name as a relative URL: every byte of its UTF-8 but the unreserved
// characters (letters, digits, '-', '.', '_', '~') and '/' as %XX, so that
// '#', '%', '?' and spaces name the file rather than end or change the URL.
std::string PercentEncodePath(const std::string& path);

// The page's parts, each appended to out. The file controller is one of
// these writers: it writes the page beside the pictures it exports.
class CHtmlPageWriter {
public:
    // The page (see BuildHtmlPage below).
    static std::string BuildHtmlPage(const CCrestollDoc& doc, const std::string& picturePath, bool sliceTable,
                                     bool preview);
    // The table of slice files, rows without a cell of any area left out.
    static void WriteSliceTable(std::string& out, const CCrestollDoc& doc, const std::string& picturePath);
    // One cell of the table: the slice file, linked or with its map.
    static void WriteSliceCell(std::string& out, const CCrestollDoc& doc, const std::string& picturePath,
                               const CRect& rect, int nRow, int nColumn);
    // The one map of a page without the table, at document coordinates.
    static void WriteImageMap(std::string& out, const CCrestollDoc& doc);
    // One map per cell of area, in table order.
    static void WriteSliceImageMaps(std::string& out, const CCrestollDoc& doc, const std::string& picturePath);
    // The hot spots meeting the cell, relative to its corner, and the
    // cell's own link as a rectangle over it.
    static void WriteSliceImageMap(std::string& out, const CCrestollDoc& doc, const std::string& picturePath,
                                   const CRect& rect, int nRow, int nColumn);
};

// The page for the picture at picturePath. With sliceTable and slice guides
// the body is the table of slice files (NameSliceFile of the path), else
// the one picture. Cells without area are left out.
std::string BuildHtmlPage(const CCrestollDoc& doc, const std::string& picturePath, bool sliceTable, bool preview);

// The picture path with its extension replaced by "htm".
std::string HtmlPagePath(const std::string& picturePath);
// Writes the text through a temp file in the same folder renamed over the
// path; false when it could not be written (the old file stays).
bool WriteTextFileAtomically(const std::string& path, const std::string& text);
