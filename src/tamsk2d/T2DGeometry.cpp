#include "tamsk2d/T2DGeometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace T2DGeometry {

namespace {

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

} // namespace

bool ArePointsCoLinear(const POINT& a, const POINT& b, const POINT& c, int tolerance)
{
    if (Same(b, a) || Same(b, c))
        return true;
    if (a.x == b.x)
        return c.x == a.x;
    if (b.x == c.x)
        return false;
    if (a.y == b.y)
        return c.y == a.y;
    if (b.y == c.y)
        return false;
    // In 64 bits: the products of 32-bit differences overflow int.
    const int64_t cross = (int64_t(c.x) - b.x) * (int64_t(b.y) - a.y) - (int64_t(c.y) - b.y) * (int64_t(b.x) - a.x);
    const uint64_t area2 = cross < 0 ? uint64_t(0) - uint64_t(cross) : uint64_t(cross);
    return tolerance > 0 && area2 < uint64_t(tolerance);
}

int Clean(POINT* dst, const POINT* src, int n, int tolerance)
{
    if (n <= 0)
        return 0;
    if (n <= 2 || tolerance == 0) {
        if (dst != src)
            std::memmove(dst, src, sizeof(POINT) * static_cast<size_t>(n));
        return n;
    }
    // Writing never overtakes reading, so dst may equal src.
    int kept = 0;
    dst[kept++] = src[0];
    if (tolerance < 0) {
        for (int i = 1; i < n; ++i)
            if (!Same(src[i], dst[kept - 1]))
                dst[kept++] = src[i];
        return kept;
    }
    for (int i = 1; i < n - 1; ++i) {
        const POINT m = src[i];
        const POINT k = dst[kept - 1];
        const POINT q = src[i + 1];
        const bool inBox = m.x >= std::min(k.x, q.x) && m.x <= std::max(k.x, q.x) &&
                           m.y >= std::min(k.y, q.y) && m.y <= std::max(k.y, q.y);
        if (!(inBox && ArePointsCoLinear(k, m, q, tolerance)))
            dst[kept++] = m;
    }
    const POINT last = src[n - 1];
    if (!Same(last, dst[kept - 1]))
        dst[kept++] = last;
    return kept;
}

} // namespace T2DGeometry
