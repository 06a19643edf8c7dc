// Small builders shared by the selection tests.
#pragma once

#include <string>
#include <vector>

#include "raster/Selection.h"

namespace SelectionTest {

// A selection from rows of text ('#' 255, '.' 0, digits 0-9 as level
// n * 25) placed at `origin`, on a canvas `extent`.
inline void Build(CSelection& s, const std::vector<std::string>& rows, CPoint origin = CPoint(0, 0),
                  CRect extent = CRect(0, 0, 32, 32))
{
    const int h = int(rows.size());
    const int w = h ? int(rows[0].size()) : 0;
    std::vector<uint8_t> levels(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char c = rows[size_t(y)][size_t(x)];
            levels[size_t(y) * size_t(w) + size_t(x)] =
                c == '#' ? 255 : (c >= '0' && c <= '9') ? uint8_t((c - '0') * 25) : 0;
        }
    RasterSurface surface;
    surface.pixels = levels.data();
    surface.bitsPerPixel = 8;
    surface.width = w;
    surface.height = h;
    surface.clip = RasterRect{0, 0, w, h};
    s.SetFromSurface(&surface);
    s.SetOrigin(origin);
    s.SetExtent(extent);
}

// The selection over `area` as rows of text: '#' 255, '.' 0, '+' between.
inline std::vector<std::string> Picture(const CSelection& s, CRect area)
{
    std::vector<std::string> rows;
    for (int y = area.top; y < area.bottom; ++y) {
        std::string row;
        for (int x = area.left; x < area.right; ++x) {
            const int v = s.GetValueAt(x, y);
            row += v == 255 ? '#' : v == 0 ? '.' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool SameRect(const CRect& a, const CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace SelectionTest
