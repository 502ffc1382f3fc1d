#pragma once
// The binary form of one compiled sub-program, an entry of a shader's program blob. All
// numbers are little-endian 32-bit words; a blob string is a word holding the byte length,
// the bytes, and zero bytes up to the next multiple of 4.
//
//   version | program type | four words not read | keyword count, keyword strings |
//   code length, code, pad | source map | binding count, (source, target) word pairs |
//   block count, blocks | binding-entry count, binding entries
//
//   block:         name | byte size | uniform count, uniforms |
//                  (versions after 201703279) struct count, structs
//   uniform:       name | data type | rows | columns | matrix flag | array size | index
//   struct:        name | index | array size | element size | member count, uniforms
//   binding entry: name | kind | a | b | (kind 0, versions after 201708219) x
//
// Block 0 holds the uniforms outside constant buffers; every later block is a constant
// buffer. Binding kinds: 0 texture, 1 constant-buffer binding, 2 buffer, 3 random-access
// buffer, 4 sampler; other kinds are skipped.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

struct SerializedSubProgram;

enum : uint32_t
{
    // Entries written before this version are refused.
    kSubProgramBlobEntryOldestVersion = 201609010,
    // Blocks carry structs in versions after this one.
    kSubProgramBlobEntryStructsAfter = 201703279,
    // Texture entries carry a fourth word (multisampled) in versions after this one.
    kSubProgramBlobEntryTextureFlagsAfter = 201708219,
    // Texture entries keep the sampler in its own word and pack dimension and
    // multisampling into the fourth word in versions after this one.
    kSubProgramBlobEntrySeparateSamplerAfter = 201802149,
};

// The GPU program type of an entry; 0 when the entry is shorter than two words or older
// than the oldest version read.
uint32_t GetSubProgramBlobEntryType(const uint8_t* begin, const uint8_t* end);

// Parses an entry into a new sub-program the caller owns; null when the entry is too old or
// any count, length or string runs past its end. codeOffset receives the position of the
// program code counted from the entry start.
SerializedSubProgram* ReadSubProgramBlobEntry(const uint8_t* begin, const uint8_t* end, size_t* codeOffset);

// Reads one blob string and moves the cursor past its padding. False, with the cursor just
// after the length word, when the padded string would pass the end.
bool ReadBlobEntryString(const uint8_t*& cursor, const uint8_t* end, core::string& text);
