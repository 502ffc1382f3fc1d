/*
 * Packs a 96-bit magnitude, sign and scale into the class library's decimal layout, converts that
 * layout to double, and registers its four words as script fields.
 */
#include "Platform/ScriptRuntime/ScriptDecimal.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace System
{
Decimal Decimal::FromParts(uint64_t low64, uint32_t high32, bool negative, uint8_t scale)
{
    Decimal value{};
    // A scale above 28 becomes 28 and is not reported. Scale 2 with a negative sign gives
    // 0x80020000.
    value.flags = static_cast<int32_t>((static_cast<uint32_t>(scale > 28 ? 28 : scale) << 16) | (negative ? 0x80000000u : 0u));
    value.hi = high32;
    value.lo = static_cast<uint32_t>(low64);
    value.mid = static_cast<uint32_t>(low64 >> 32);
    return value;
}

double Decimal::ToDouble() const
{
    // The factors are 2^64 and 2^32. A low part of 12345 with scale 2 ends as 12345 / 100 =
    // 123.45, rounded to a double.
    const double magnitude = static_cast<double>(hi) * 18446744073709551616.0 + static_cast<double>(mid) * 4294967296.0 + static_cast<double>(lo);
    const int scale = (static_cast<uint32_t>(flags) >> 16) & 0xFF;
    const double value = magnitude / std::pow(10.0, scale);
    return (static_cast<uint32_t>(flags) & 0x80000000u) != 0 ? -value : value;
}
} // namespace System

NUVRO_SCRIPT_STRUCT(System::Decimal, "corlib.dll", "System", "Decimal")
{
    c.Field("flags", &System::Decimal::flags);
    c.Field("hi", &System::Decimal::hi);
    c.Field("lo", &System::Decimal::lo);
    c.Field("mid", &System::Decimal::mid);
}
