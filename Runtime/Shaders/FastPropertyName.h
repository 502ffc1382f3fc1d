#pragma once
// Shader property names as 32-bit ids. -1 is no name ("<noninit>"); 0 to 0x3FFFFFFF are
// dynamic ids handed out in order of first use (0 is the empty name); ids with the top
// bits 01, 10 and 11 name built-in vectors, matrices and textures.
// The built-in names, with their aliases and array names, are the device's built-in
// vector, camera-matrix and texture parameter tables; a built-in id's low bits are the
// index in its table.

#include <cstddef>
#include <cstdint>

namespace FastPropertyName
{
inline constexpr int32_t kNone = -1;
inline constexpr uint32_t kBuiltinVectorBits = 0x40000000u;
inline constexpr uint32_t kBuiltinMatrixBits = 0x80000000u;
inline constexpr uint32_t kBuiltinTextureBits = 0xC0000000u;

void Init(int32_t& id, const char* name);
// Never null: "<noninit>" for -1, for a built-in index beyond its table and for a
// dynamic id not handed out.
const char* GetName(int32_t id);
// The id of an interned name whose ComputePropertyNameCRC is crc (its low 28 bits);
// the last such name in name order when several match, -1 when none.
int32_t FindByCRC(uint32_t crc);
// Frees every name; the next dynamic id starts at 0 again. Tests reset with it.
void CleanupRegistry();
}

// zlib's CRC-32 of the name's bytes, kept to its low 28 bits (animation bindings keep
// their own flags in the top four).
uint32_t ComputePropertyNameCRC(const char* name);

// The id of a name, interning it when new.
int32_t GetPropertyNameID(const char* name);

// The id of a script string's text (UTF-16 units), interning it when new; -1 for a
// null string.
int32_t PropertyToIDFromScriptString(const uint16_t* units, size_t count);
