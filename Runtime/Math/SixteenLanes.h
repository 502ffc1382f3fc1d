#pragma once
// Whether this processor runs the sixteen-lane (AVX-512 foundation) forms of the engine's
// kernels, asked once. As with the eight-lane forms, those are compiled for that target
// alone and chosen at run time, so the build itself stays portable.
inline bool ProcessorHasSixteenLanes()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = __builtin_cpu_supports("avx512f");
    return supported;
#else
    return false;
#endif
}

// Whether the sixteen-lane forms that also pick and move bytes and words (AVX-512 byte and
// word instructions) run here, asked once.
inline bool ProcessorHasSixteenLaneBytes()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = ProcessorHasSixteenLanes() && __builtin_cpu_supports("avx512bw");
    return supported;
#else
    return false;
#endif
}
