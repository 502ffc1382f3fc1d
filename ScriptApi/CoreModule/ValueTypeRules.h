#pragma once
// The text forms of the core module's value types: their members boxed and formatted
// with the engine's string formatting. (Equality and hashes are those of Vector4.)

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine::ValueTypeRules
{
// NuvroString.Format of the values, each boxed as a float (or a byte).
ScriptRuntime::Ref<System::String> FormatFloats(const char* format, const float* values, int32_t count);
ScriptRuntime::Ref<System::String> FormatBytes(const char* format, const uint8_t* values, int32_t count);
} // namespace NuvroEngine::ValueTypeRules
