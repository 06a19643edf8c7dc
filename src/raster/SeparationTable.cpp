#include "raster/SeparationTable.h"

#include "platform/framework/Exception.h"
#include "platform/framework/File.h"

#include <algorithm>
#include <exception>

namespace {

DWORD Pack(int c, int m, int y, int k)
{
    return DWORD(c) << 24 | DWORD(m) << 16 | DWORD(y) << 8 | DWORD(k);
}

} // namespace

void SeparationTable::Clear()
{
    nodes.clear();
    nodes.shrink_to_fit();
    size = 0;
}

bool SeparationTable::Load(const char* path)
{
    Clear();
    m_strError.Empty();
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
            m_strError.Format("Cannot open the colour separation table %s: %s", path ? path : "",
                              error.GetErrorMessage());
            return false;
        }
        // A table of any other size would put the nodes in the wrong places
        // or leave lookups reading past its end.
        const ULONGLONG length = file.GetLength();
        if (length != ULONGLONG(kFileSize)) {
            m_strError.Format("The colour separation table %s has %llu bytes instead of %d", path,
                              static_cast<unsigned long long>(length), kFileSize);
            return false;
        }
        std::vector<BYTE> bytes(static_cast<size_t>(kFileSize));
        size_t done = 0;
        while (done < bytes.size()) {
            const UINT n = file.Read(bytes.data() + done, UINT(bytes.size() - done));
            if (n == 0)
                break;
            done += n;
        }
        if (done != bytes.size()) {
            m_strError.Format("The colour separation table %s could not be read whole", path);
            return false;
        }
        nodes = std::move(bytes);
        size = kFileSize;
        return true;
    } catch (const std::exception& e) {
        m_strError.Format("The colour separation table %s could not be read: %s", path ? path : "", e.what());
        Clear();
        return false;
    }
}

DWORD SeparationTable::Lookup(COLORREF colour) const
{
    if (nodes.size() != size_t(kFileSize))
        return 0;
    const int red = GetRValue(colour), green = GetGValue(colour), blue = GetBValue(colour);
    const int r = red / 3, fr = red % 3;
    const int g = green / 3, fg = green % 3;
    const int b = blue / 3, fb = blue % 3;

    const BYTE* nearNode = &nodes[size_t(((r * kGridSize + g) * kGridSize + b) * 4)];
    const int c = nearNode[0], m = nearNode[1], y = nearNode[2], k = nearNode[3];
    if (fr == 0 && fg == 0 && fb == 0)
        return Pack(c, m, y, k);

    // A remainder is non-zero only below level 255, so the far node stays
    // inside the grid.
    const int r2 = fr ? r + 1 : r, g2 = fg ? g + 1 : g, b2 = fb ? b + 1 : b;
    const BYTE* farNode = &nodes[size_t(((r2 * kGridSize + g2) * kGridSize + b2) * 4)];
    // Each ink moves toward the far node by the remainder of the primary it
    // absorbs; black only when all three primaries move.
    const int c2 = c + (farNode[0] - c) * fr / 3;
    const int m2 = m + (farNode[1] - m) * fg / 3;
    const int y2 = y + (farNode[2] - y) * fb / 3;
    const int k2 = (fr && fg && fb) ? k + (farNode[3] - k) * std::min({fr, fg, fb}) / 3 : k;
    return Pack(c2, m2, y2, k2);
}
