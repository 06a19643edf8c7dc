// Integer square root.
#pragma once

#include <cstdint>

// The largest r with r * r <= n; 0 for n <= 0.
int isqrt(int n);
int64_t isqrt(int64_t n);
