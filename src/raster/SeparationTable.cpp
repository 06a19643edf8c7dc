#include "raster/SeparationTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DWORD Pack(int c, int m, int y, int k)
{
    return DWORD(c) << 24 | DWORD(m) << 16 | DWORD(y) << 8 | DWORD(k);
}

} // namespace

CString SeparationTable::ResolvePath(const CString& setting, const CString& programFolder)
{
    if (setting.IsEmpty())
        return programFolder + kDefaultFileName;
    if (setting[0] == '/')
        return setting;
    return programFolder + setting;
}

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
    const char* const name = path ? path : "";
    // Opened without waiting, so that a pipe or a device in the table's place
    // cannot hold printing up; only a plain file is read.
    const int fd = path ? open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) {
        m_strError.Format("Cannot open the colour separation table %s: %s", name,
                          std::strerror(path ? errno : ENOENT));
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        m_strError.Format("The colour separation table %s is not a file", name);
        ok = false;
    }
    // A table of any other size would put the nodes in the wrong places or
    // leave lookups reading past its end.
    if (ok && st.st_size != off_t(kFileSize)) {
        m_strError.Format("The colour separation table %s has %lld bytes instead of %d", name,
                          static_cast<long long>(st.st_size), kFileSize);
        ok = false;
    }
    std::vector<BYTE> bytes;
    if (ok) {
        bytes.resize(size_t(kFileSize));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += size_t(n);
        }
        if (done != bytes.size()) {
            m_strError.Format("The colour separation table %s could not be read whole", name);
            ok = false;
        }
    }
    close(fd);
    if (!ok)
        return false;
    nodes = std::move(bytes);
    size = kFileSize;
    return true;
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
