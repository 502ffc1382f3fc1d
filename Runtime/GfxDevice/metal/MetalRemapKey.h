#pragma once
// Remap keys of Metal fragment functions: which colour attachment each fragment output
// writes and which attachment each framebuffer input reads, as the XLT_REMAP defines a
// function is compiled with.

#include <cstdint>

inline constexpr uint64_t kMetalIdentityRemapKey = 0x0123456701234567ull;
// A remap key holds the input remap in its low half and the output remap in its high half;
// each half lists slots 0 to 7 from its most significant nibble down, so that the identity
// key reads as every slot mapping to itself.
inline int MetalRemapEntry(uint64_t remapKey, bool output, int slot)
{
    return int((remapKey >> ((output ? 32 : 0) + 4 * (7 - slot))) & 0xF);
}
inline uint64_t WithMetalRemapEntry(uint64_t remapKey, bool output, int slot, int value)
{
    const int shift = (output ? 32 : 0) + 4 * (7 - slot);
    return (remapKey & ~(uint64_t(0xF) << shift)) | (uint64_t(value & 0xF) << shift);
}
