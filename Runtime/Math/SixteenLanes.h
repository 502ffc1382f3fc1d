#pragma once
#include "Runtime/Math/EightLanes.h"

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

// Whether the sixteen-lane forms that also convert between 64-bit integers and doubles
// (AVX-512 doubleword and quadword instructions) run here, asked once.
inline bool ProcessorHasSixteenLaneQuadwords()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool supported = ProcessorHasSixteenLanes() && __builtin_cpu_supports("avx512dq");
    return supported;
#else
    return false;
#endif
}

// The lane widths one family of kernels may take: the widest forms this processor runs,
// narrowed by the family's own switches, which tests turn off to run every width and
// compare the results.
struct LaneWidthSwitches
{
    bool eightLanesAllowed = true;
    bool sixteenLanesAllowed = true;

    bool UseEightLanes() const { return eightLanesAllowed && ProcessorHasEightLanes(); }
    bool UseSixteenLanes() const { return UseEightLanes() && sixteenLanesAllowed && ProcessorHasSixteenLanes(); }
};
