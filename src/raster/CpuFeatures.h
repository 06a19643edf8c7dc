// Which optional instruction sets the kernels may use on this processor.
// Internal to the raster engine.
#pragma once

namespace rastercpu {

// Whether the processor runs AVX2 code; tests may switch it off to check the
// baseline forms on the same machine.
inline bool& HasAvx2()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static bool has = __builtin_cpu_supports("avx2");
#else
    static bool has = false;
#endif
    return has;
}

// Whether it also runs AVX-512 code, on 512-bit vectors and on 256-bit ones
// (VL), with the byte and word instructions; tests may switch it off to
// check the AVX2 forms.
inline bool& HasAvx512()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    static bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")
                      && __builtin_cpu_supports("avx512bw");
#else
    static bool has = false;
#endif
    return has;
}

}  // namespace rastercpu
