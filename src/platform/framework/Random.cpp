#include "platform/framework/Random.h"

#include <cstdint>

namespace {
uint32_t g_randState = 1;

constexpr uint32_t kMul = 214013u;
constexpr uint32_t kAdd = 2531011u;
constexpr int kLanes = 16;

// The multiplier is odd, so it has an inverse modulo 2^32 (Newton's
// iteration doubles the correct low bits each round).
constexpr uint32_t InverseOf(uint32_t a)
{
    uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}
constexpr uint32_t kMulInverse = InverseOf(kMul);
static_assert(kMul * kMulInverse == 1u);

// x(n + k) = A_k * x(n) + C_k (mod 2^32): k steps of the generator as one.
struct Jump {
    uint32_t mul, add;
};

constexpr Jump JumpOf(int k)
{
    Jump j{1u, 0u};
    for (int i = 0; i < k; ++i)
        j = {j.mul * kMul, j.add * kMul + kAdd};
    return j;
}

constexpr Jump kLaneJump = JumpOf(kLanes);

// Lane i holds the state of draw i + 1; every round all lanes move kLanes
// draws on. The lanes are independent, so the loop runs in vector registers.
__attribute__((target_clones("avx2", "default")))
void FillLanes(int* out, size_t rounds, uint32_t* lanes)
{
    uint32_t s[kLanes];
    for (int i = 0; i < kLanes; ++i)
        s[i] = lanes[i];
    for (size_t r = 0; r < rounds; ++r) {
        for (int i = 0; i < kLanes; ++i) {
            out[r * kLanes + size_t(i)] = int((s[i] >> 16) & 0x7FFF);
            s[i] = s[i] * kLaneJump.mul + kLaneJump.add;
        }
    }
    for (int i = 0; i < kLanes; ++i)
        lanes[i] = s[i];
}
}  // namespace

int CrtRand()
{
    g_randState = g_randState * kMul + kAdd;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void CrtSrand(unsigned int seed)
{
    g_randState = seed;
}

void CrtRandFill(int* out, size_t n)
{
    const size_t rounds = n / kLanes;
    if (rounds > 0) {
        uint32_t lanes[kLanes];
        uint32_t x = g_randState;
        for (int i = 0; i < kLanes; ++i)
            lanes[i] = x = x * kMul + kAdd;
        FillLanes(out, rounds, lanes);
        // Lane 0 now holds the state of the draw after the last one made:
        // one step back is where the generator stands.
        g_randState = (lanes[0] - kAdd) * kMulInverse;
    }
    for (size_t i = rounds * kLanes; i < n; ++i)
        out[i] = CrtRand();
}
