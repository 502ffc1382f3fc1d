#pragma once
// Shader property names as 32-bit ids. -1 is no name ("<noninit>"); 0 to 0x3FFFFFFF are
// dynamic ids handed out in order of first use (0 is the empty name); ids with the top
// bits 01, 10 and 11 name built-in vectors, matrices and textures.
//
// This registry hands out dynamic ids only; the built-in tables, which belong with the
// device's built-in parameter storage, are not filled in yet, so built-in names get
// dynamic ids for now.

#include <cstddef>
#include <cstdint>

namespace FastPropertyName
{
inline constexpr int32_t kNone = -1;
inline constexpr uint32_t kBuiltinVectorBits = 0x40000000u;
inline constexpr uint32_t kBuiltinMatrixBits = 0x80000000u;
inline constexpr uint32_t kBuiltinTextureBits = 0xC0000000u;

void Init(int32_t& id, const char* name);
// Never null: "<noninit>" for -1 and for ids not handed out.
const char* GetName(int32_t id);
// Frees every name; the next dynamic id starts at 0 again. Tests reset with it.
void CleanupRegistry();
}

// The id of a name, interning it when new.
int32_t GetPropertyNameID(const char* name);

// The id of a script string's text (UTF-16 units), interning it when new; -1 for a
// null string.
int32_t PropertyToIDFromScriptString(const uint16_t* units, size_t count);
