#pragma once
// Whether this processor runs the eight-lane (AVX2) forms of the engine's kernels, asked
// once. Those forms are compiled for that target alone and chosen at run time, so the build
// itself stays portable.
inline bool ProcessorHasEightLanes()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
#else
    return false;
#endif
}

// Whether this processor has the fused multiply-adds that a few eight-lane forms also use,
// asked once. The forms that use them are taken only where they give the bits of the
// separate multiply and add.
inline bool ProcessorHasFusedMultiplyAdd()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports("fma");
    return supported;
#else
    return false;
#endif
}
