#pragma once
// The class library's System.Guid: 16 bytes, read from and written as 32 hexadecimal
// digits in groups of 8-4-4-4-12 separated by hyphens ("D"), or without them ("N").
// NewGuid draws from libuuid's random generator.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace System
{
struct Guid
{
    uint8_t m_Bytes[16] = {};

    // Raises System.FormatException for a text of neither form; a null text raises
    // System.ArgumentNullException.
    static Guid Parse(const String* text);
    static Guid Parse(std::string_view text);
    // Whether the text is one of the two forms; the value in *result when it is.
    static bool TryParse(std::string_view text, Guid* result);
    static Guid Empty() { return Guid(); }
    // A random (version 4) identifier from the system's generator.
    static Guid NewGuid();

    bool IsEmpty() const;
    // The "D" form in lower case.
    std::string ToText() const;
    Ref<String> ToString() const { return String::New(ToText()); }
    bool operator==(const Guid& other) const;
};
} // namespace System
