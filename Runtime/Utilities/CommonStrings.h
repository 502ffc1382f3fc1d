#pragma once
// The built-in block of common type and field names. Serialized type trees refer to
// these names by their byte offset in the block, so content and order are part of
// the file format. 107 zero-terminated names take 1,152 bytes; a final zero byte
// follows, which reads as one more, empty, text.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

inline constexpr size_t kCommonStringsNameBytes = 1152;
inline constexpr size_t kCommonStringsBlockBytes = kCommonStringsNameBytes + 1;
inline constexpr int kCommonStringsNameCount = 107;

extern const char TypeTreeCommonStrings[kCommonStringsBlockBytes];

inline bool IsCommonStringPointer(const char* text)
{
    return text >= TypeTreeCommonStrings && text < TypeTreeCommonStrings + kCommonStringsBlockBytes;
}

// The final empty text of the block.
inline const char* GetCommonEmptyString()
{
    return TypeTreeCommonStrings + kCommonStringsNameBytes;
}

// A small hash table over the block that finds the pooled copy of a text.
class CommonStringRegistry
{
public:
    static constexpr uint32_t kBucketCount = 21;

    explicit CommonStringRegistry(MemLabelId label);
    // The text itself when it points into the block, else the pooled text equal to it,
    // else null.
    const char* Find(const char* text) const;
    // The offset of a pooled name in the block, or -1.
    int32_t FindOffset(const char* text) const;

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

void CreateCommonStringRegistry();
void DestroyCommonStringRegistry();
// Created on first use when the start-up has not created it yet.
const CommonStringRegistry& GetCommonStringRegistry();
