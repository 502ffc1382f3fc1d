#pragma once
// A shader's compiled programs for one shader compiler platform: the decompressed blob of
// that platform's entry. All words little-endian uint32, offsets from the blob start:
//
//   N | (offset, length) of entry 0 | ... | (offset, length) of entry N-1 | entries
//
// Each entry is one sub-program in its binary form (SubProgramBlobEntry.h).

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class IDecompressor;

// The shader compiler platform of a renderer id; kNoShaderCompilerPlatform when it has none.
inline constexpr uint32_t kNoShaderCompilerPlatform = 21;
uint32_t ShaderCompilerPlatformForRenderer(int renderer);

// The index of the renderer's platform in the stored platform list. The null device takes
// entry 0 silently; a platform missing from the list is logged and entry 0 taken.
uint32_t FindShaderBlobPlatform(const dynamic_array<uint32_t>& platforms, int renderer);

// Decodes one platform's entry of the compressed data into the blob. Zero lengths or an
// offset outside the compressed data do nothing; a range past its end, a stated length
// the compressed bytes cannot expand to, or a decode that fails or yields other than the
// stated length is logged and leaves the blob empty. True when the blob holds the entry.
bool DecompressShaderBlob(IDecompressor& decompressor, const dynamic_array<uint8_t>& compressedBlob, dynamic_array<uint8_t>& programBlob,
                          uint32_t decompressedLength, uint32_t compressedLength, uint32_t offset);

// The byte range of entry index. False, with null and 0, when the blob is empty, the index
// is not below the entry count or the table or the entry does not lie inside the blob.
bool GetProgramBlobEntry(const dynamic_array<uint8_t>& programBlob, uint32_t index, const uint8_t** entry, uint32_t* length);
