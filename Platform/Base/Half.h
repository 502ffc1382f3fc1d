#pragma once
// IEEE 754 binary16 halves (1 sign bit, 5 exponent bits with bias 15, 10 mantissa bits).
// Float to half goes through a 256-entry table indexed by the float's exponent field;
// half to float is plain bit arithmetic.

#include <cstdint>
#include <cstring>

// Bits 0-15 of an entry: the half's base bits doubled (the extra low bit decides the
// rounding); bits 16-23: the mantissa shift minus one.
extern uint32_t g_FloatToHalfTable[256];
void InitFloatToHalfTable();

inline uint16_t FloatToHalf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    uint32_t v = g_FloatToHalfTable[(b >> 23) & 0xFF];
    v = v | ((b & 0x7FFFFF) >> ((v >> 16) & 0x1F));
    uint32_t magnitude;
    if ((b & 0x7FFFFFFF) > 0x7F800000)
        magnitude = ((v >> 1) & 0x7FFF) | 0x100; // a NaN stays a NaN
    else
        magnitude = ((v & 0xFFFF) + 1) >> 1; // the first dropped bit rounds up
    return static_cast<uint16_t>(((b >> 16) & 0x8000) | magnitude);
}

inline float HalfToFloat(uint16_t h)
{
    uint32_t magnitude = h & 0x7FFFu;
    uint32_t m = magnitude << 13;
    uint32_t exponent = magnitude >> 10;
    float result;
    if (magnitude == 0)
    {
        result = 0.0f;
    }
    else if (exponent == 31)
    {
        uint32_t bits = m + 0x70000000u;
        std::memcpy(&result, &bits, 4);
    }
    else if (exponent != 0)
    {
        uint32_t bits = m + 0x38000000u;
        std::memcpy(&result, &bits, 4);
    }
    else
    {
        // A subnormal: 2^-14 * (1 + mantissa / 1024) less 2^-14, exactly.
        uint32_t bits = m + 0x38800000u;
        std::memcpy(&result, &bits, 4);
        result -= 6.10351562e-05f;
    }
    uint32_t bits;
    std::memcpy(&bits, &result, 4);
    bits |= static_cast<uint32_t>(h >> 15) << 31;
    std::memcpy(&result, &bits, 4);
    return result;
}
