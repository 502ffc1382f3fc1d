#pragma once
// The fade value a renderer of a LOD group draws with, from its own LOD mask r (bit i:
// it belongs to level i), the group's active mask a and the group's fade f. Range fades
// reach the renderer as negative values; while two levels cross-fade the farther level
// gets 1 minus the clamped fade.

#include <bit>
#include <cstdint>

inline float ComputeLODFade(uint8_t rendererMask, uint8_t activeMask, float fade)
{
    const int activeBits = std::popcount(static_cast<unsigned>(activeMask));
    if (activeBits == 1)
        return fade >= 0.0f ? -fade : 0.0f;
    if ((activeMask & rendererMask) == activeMask || activeBits >= 3)
        return 0.0f;
    const float clamped = fade <= 0.5f ? (fade < 0.001f ? 0.001f : (fade > 0.499f ? 0.499f : fade))
                                       : (fade < 0.501f ? 0.501f : (fade > 0.999f ? 0.999f : fade));
    const bool farther = (rendererMask & static_cast<uint8_t>(activeMask << 1)) != 0;
    return farther ? 1.0f - clamped : clamped;
}
