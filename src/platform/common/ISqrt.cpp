#include "platform/common/ISqrt.h"

#include <cmath>

int64_t isqrt(int64_t n)
{
    if (n <= 0)
        return 0;
    // The double estimate is within one of the answer; fix it up exactly.
    int64_t r = int64_t(std::sqrt(double(n)));
    while (r > 0 && (r > 3037000499 || r * r > n))
        --r;
    while (r < 3037000499 && (r + 1) * (r + 1) <= n)
        ++r;
    return r;
}

int isqrt(int n)
{
    return int(isqrt(int64_t(n)));
}
