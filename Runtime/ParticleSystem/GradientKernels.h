#pragma once
// Four-particle lookups in packed gradient tables (OptimizedGradient): blended between
// keys on bytes, or stepped to the first key above the time; and the two-table blend
// that random-between-two-gradients values use.

#include <cstdint>

#include "Runtime/Math/Gradient.h"

// Lanes the search never reaches, and every lane of a table of fewer than two keys, stay white.
void LookupOptimizedGradientBlend4(const OptimizedGradient& table, const float times[4], uint32_t out[4]);
// An empty table gives white.
void LookupOptimizedGradientFixed4(const OptimizedGradient& table, const float times[4], uint32_t out[4]);

// tables[0] is the max gradient's, tables[1] the min gradient's; per byte
// min + floor((w (max - min) + 128) / 256) with w = trunc(r * 255).
void EvaluateTwoOptimizedGradients(const OptimizedGradient tables[2], const float times[4], const float random[4], uint32_t out[4]);
void EvaluateTwoOptimizedGradientsMaxFixed(const OptimizedGradient tables[2], const float times[4], const float random[4],
                                           uint32_t out[4]);
void EvaluateTwoOptimizedGradientsMinFixed(const OptimizedGradient tables[2], const float times[4], const float random[4],
                                           uint32_t out[4]);
void EvaluateTwoOptimizedGradientsBothFixed(const OptimizedGradient tables[2], const float times[4], const float random[4],
                                            uint32_t out[4]);
