#include "platform/framework/Random.h"

#include <cstdint>

namespace {
uint32_t g_randState = 1;
}

int CrtRand()
{
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void CrtSrand(unsigned int seed)
{
    g_randState = seed;
}
