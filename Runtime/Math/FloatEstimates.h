#pragma once
// Reciprocal and inverse square root estimates with a defined result on every machine.
// Vector units offer estimate instructions whose low bits differ between processors;
// these compute a fixed estimate of about nine bits (a bit-level first guess and one
// Newton step) that callers refine exactly as they would refine the hardware value.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

inline float ReciprocalEstimate(float d)
{
    if (d == 0.0f)
        return std::signbit(d) ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    uint32_t bits;
    std::memcpy(&bits, &d, 4);
    uint32_t guessBits = 0x7EF311C7u - (bits & 0x7FFFFFFFu);
    float guess;
    std::memcpy(&guess, &guessBits, 4);
    float magnitude = d < 0.0f ? -d : d;
    guess = guess * (2.0f - magnitude * guess);
    return d < 0.0f ? -guess : guess;
}

// r <- r * (2 - d * r), twice. An infinite estimate (d = 0) is kept as it is.
inline float ReciprocalRefined(float d)
{
    float r = ReciprocalEstimate(d);
    if (d == 0.0f)
        return r;
    r = r * (2.0f - d * r);
    r = r * (2.0f - d * r);
    return r;
}

// The estimate of 1/sqrt(d) for d > 0; +infinity for d = 0.
inline float InvSqrtEstimate(float d)
{
    if (d == 0.0f)
        return std::numeric_limits<float>::infinity();
    uint32_t bits;
    std::memcpy(&bits, &d, 4);
    uint32_t guessBits = 0x5F375A86u - (bits >> 1);
    float guess;
    std::memcpy(&guess, &guessBits, 4);
    guess = guess * (1.5f - 0.5f * d * guess * guess);
    return guess;
}

// r <- r * (3 - d * r * r) / 2, twice. An infinite estimate (d = 0) is kept as it is.
inline float InvSqrtRefined(float d)
{
    float r = InvSqrtEstimate(d);
    if (d == 0.0f)
        return r;
    r = r * (3.0f - d * r * r) * 0.5f;
    r = r * (3.0f - d * r * r) * 0.5f;
    return r;
}
